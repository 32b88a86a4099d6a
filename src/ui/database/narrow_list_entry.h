#pragma once

#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <optional>

namespace corvane::ui {

// One tappable entry of the narrow browser's lists: an icon, a name, an optional second line and
// a mark at the right end (a check for the chosen entry, an arrow for the others). As a card it
// has a border and more room.
class NarrowListEntry final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NarrowListEntry)

public:
    NarrowListEntry(MaterialIcon glyph,
                    const QString &name,
                    bool card = false,
                    QWidget *parent = nullptr);

    QString name() const { return text(); }
    void setSubtitle(const QString &subtitle);
    QString subtitle() const { return m_subtitle; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The mark drawn at the right end when the entry is not selected.
    void setTrailing(std::optional<MaterialIcon> glyph);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void describe();

    MaterialIcon m_glyph;
    bool m_card;
    QString m_subtitle;
    bool m_selected = false;
    bool m_hovered = false;
    std::optional<MaterialIcon> m_trailing;
};

} // namespace corvane::ui
