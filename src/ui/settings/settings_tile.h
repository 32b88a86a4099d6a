#pragma once

#include "ui/widgets/material_icon.h"
#include "ui/widgets/pressable_card.h"

class QLabel;

namespace corvane::ui {

// One row of the settings screen: an icon, a title and a subtitle, and either a control at the
// end (the dark-mode switch) or a chevron saying that a tap opens something.
class SettingsTile final : public PressableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTile)

public:
    enum class Tone { plain, danger };

    SettingsTile(MaterialIcon glyph,
                 const QString &title,
                 const QString &subtitle,
                 Tone tone = Tone::plain,
                 QWidget *parent = nullptr);

    // Puts the control at the end of the row in place of the chevron; a tap on the row then
    // clicks it.
    void setTrailing(QWidget *control);

    QString title() const;
    QString subtitle() const;

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcons();

    MaterialIcon m_glyph;
    Tone m_tone;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_chevron;
    QWidget *m_trailing = nullptr;
};

} // namespace corvane::ui
