#pragma once

#include "ui/widgets/material_icon.h"

#include <QToolButton>

namespace corvane::ui {

// A borderless icon button whose glyph follows the theme: back arrows, "more" buttons, the
// password eye.
class GlyphButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlyphButton)

public:
    enum class Tone { heading, muted, primary };

    GlyphButton(MaterialIcon glyph,
                const QString &toolTip,
                int iconSize = 20,
                Tone tone = Tone::muted,
                QWidget *parent = nullptr);

    void setGlyph(MaterialIcon glyph);
    MaterialIcon glyph() const { return m_glyph; }

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    MaterialIcon m_glyph;
    Tone m_tone;
};

} // namespace corvane::ui
