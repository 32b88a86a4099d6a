#pragma once

#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QColor>

namespace corvane::ui {

// One tappable entry with an icon and a label, painted in the theme's colours:
//   row    a sidebar or menu entry, icon left of the label; checked entries are tinted
//   column a bottom-navigation entry, icon above a small label, with a pill behind the
//          icon when checked
//   tile   a quick action of the options sheet: a filled square with the icon in its accent
class NavItem final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavItem)

public:
    enum class Shape { row, column, tile };

    NavItem(MaterialIcon glyph, const QString &label, Shape shape, QWidget *parent = nullptr);

    // Paints icon and label in the theme's error colour.
    void setDanger(bool danger);
    bool isDanger() const { return m_danger; }
    // The icon colour of a tile; the theme's primary colour when not set.
    void setAccent(const QColor &accent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintRow(QPainter &painter);
    void paintColumn(QPainter &painter);
    void paintTile(QPainter &painter);
    QFont labelFont() const;

    MaterialIcon m_glyph;
    Shape m_shape;
    bool m_danger = false;
    bool m_hovered = false;
    QColor m_accent;
};

} // namespace corvane::ui
