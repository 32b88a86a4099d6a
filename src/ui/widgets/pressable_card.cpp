/*
 * Turns mouse, keyboard and context-menu input into two signals, tapped and longPressed. A left
 * press sets m_pressed and starts a single-shot hold timer. If the timer fires, that is a long
 * press, and it clears m_pressed so the later release emits nothing. A release before then stops
 * the timer and taps if the pointer is still on the card.
 */
#include "ui/widgets/pressable_card.h"

#include "ui/widgets/pressable_card_accessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace corvane::ui {

PressableCard::PressableCard(QWidget *parent)
    : QFrame(parent)
{
    // Once for the application: cards made later are found by their class name.
    static const bool accessible = [] {
        QAccessible::installFactory(&PressableCardAccessible::create);
        return true;
    }();
    Q_UNUSED(accessible);
    // StrongFocus lets both Tab and clicks give the card the keyboard that keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_hold.setSingleShot(true);
    m_hold.setInterval(longPressMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // The release that follows a long press is not a tap as well.
        m_pressed = false;
        Q_EMIT longPressed();
    });
}

void PressableCard::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QFrame; a right click arrives separately as a mouse context-menu
    // request.
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_hold.start();
    event->accept();
}

void PressableCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    m_hold.stop();
    event->accept();
    // A release dragged off the card cancels the tap.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void PressableCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT tapped();
        return;
    case Qt::Key_Menu:
        Q_EMIT longPressed();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void PressableCard::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        return; // the menu key came through keyPressEvent already
    // A mouse context-menu request: stopping the hold and clearing the press means this is the
    // only long press emitted, and the release will not tap.
    m_hold.stop();
    m_pressed = false;
    event->accept();
    Q_EMIT longPressed();
}

} // namespace corvane::ui
