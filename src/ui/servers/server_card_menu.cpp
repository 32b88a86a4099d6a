/*
 * A frameless popup holding two NavItem rows, "Edit" and "Delete", painted as a rounded panel
 * whose shadow is drawn inside the widget's own transparent border. popup sizes and places it
 * against an anchor in global coordinates and keeps it on the screen, while the keys move between
 * the two entries and activate them. Picking an entry closes the popup, which deletes itself on
 * close, and then emits editChosen or deleteChosen.
 */
#include "ui/servers/server_card_menu.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/nav_item.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int menuWidth = 168;
// The transparent border on each side that holds the drawn shadow; the panel and all placement are
// offset by it.
constexpr int shadow = 6;
} // namespace

ServerCardMenu::ServerCardMenu(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_edit(new NavItem(MaterialIcon::edit, QStringLiteral("Edit"), NavItem::Shape::row, this))
    , m_delete(
          new NavItem(MaterialIcon::trash, QStringLiteral("Delete"), NavItem::Shape::row, this))
{
    setObjectName(QStringLiteral("serverCardMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Each opening builds a new menu; closing it schedules its deletion, which still lets the
    // signal emitted right after close() reach its receivers.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_edit->setObjectName(QStringLiteral("editItem"));
    m_delete->setObjectName(QStringLiteral("deleteItem"));
    m_delete->setDanger(true);

    auto *layout = new QVBoxLayout(this);
    // Keeps the entries clear of the shadow border and a little inside the panel's outline.
    const int inset = shadow + Spacing::xs + 2;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(2);
    layout->addWidget(m_edit);
    layout->addWidget(m_delete);
    // The panel's 168 pixels plus the shadow on both sides: 180.
    setFixedWidth(menuWidth + 2 * shadow);

    // Closed first, so that whatever the choice opens is not stacked under a popup.
    connect(m_edit, &NavItem::clicked, this, [this] {
        close();
        Q_EMIT editChosen();
    });
    connect(m_delete, &NavItem::clicked, this, [this] {
        close();
        Q_EMIT deleteChosen();
    });
}

void ServerCardMenu::popup(const QRect &anchor, const QScreen *screen)
{
    adjustSize();
    // Puts the panel's right edge on the anchor's right edge and its top 2 pixels below the
    // anchor. For anchor (100, 50, 24×24) and width 180: x = 100 + 24 − 180 + 6 = −50 and y = 50 +
    // 24 − 6 + 2 = 70, so the panel top is at 76.
    QPoint at(anchor.left() + anchor.width() - width() + shadow,
              anchor.top() + anchor.height() - shadow + 2);
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (at.y() + height() > area.bottom())
            at.setY(anchor.top() - height() + shadow);
        // qMax keeps the upper bound at least the lower one, as qBound needs, when the screen is
        // narrower than the menu.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width())));
    }
    move(at);
    show();
    // The menu takes the keys; an entry only shows focus once the arrows reach it.
    setFocus(Qt::PopupFocusReason);
}

void ServerCardMenu::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // A soft shadow made of a few widening, fading outlines.
    for (int i = shadow; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, colors.dark ? 18 : 7));
        painter.drawRoundedRect(panel.adjusted(-i, -i + 2, i, i + 2),
                                Spacing::radiusLarge + i,
                                Spacing::radiusLarge + i);
    }
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.dark ? colors.surfaceAlt : colors.surface);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    painter.drawRoundedRect(
        panel.adjusted(0.5, 0.5, -0.5, -0.5), Spacing::radiusLarge, Spacing::radiusLarge);
}

void ServerCardMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        (m_edit->hasFocus() ? m_delete : m_edit)->setFocus(Qt::TabFocusReason);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only a focused NavItem is clicked, so Return right after opening, while the menu itself
        // has focus, does nothing.
        if (auto *item = qobject_cast<NavItem *>(focusWidget()))
            item->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace corvane::ui
