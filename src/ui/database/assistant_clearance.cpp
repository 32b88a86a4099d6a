/*
 * Works out how much of a bar the window's assistant button covers, and works it out again
 * whenever the bar or the button moves, resizes, shows, hides or changes parent. The callback runs
 * only when the result differs from the last one.
 */
#include "ui/database/assistant_clearance.h"

#include "ui/app/assistant_room.h"
#include "ui/theme/spacing.h"

#include <QEvent>
#include <QWidget>

namespace corvane::ui {

AssistantClearance::AssistantClearance(QWidget &bar, Apply apply, Edge edge)
    : QObject(&bar)
    , m_bar(bar)
    , m_apply(std::move(apply))
    , m_edge(edge)
{
    m_bar.installEventFilter(this);
    update();
}

bool AssistantClearance::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (watched == &m_bar || watched == m_button)
            update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void AssistantClearance::update()
{
    // The bar may be built before it is placed in the window, so the button is looked up again.
    QWidget *button = AssistantRoom::button(m_bar);
    if (button != m_button) {
        if (m_button)
            m_button->removeEventFilter(this);
        m_button = button;
        if (button)
            button->installEventFilter(this);
    }
    // The button is measured in the bar's own rectangle. For the right edge, a bar 400 wide with
    // the button starting at x 360 needs 400 - 360 + Spacing::xs. If the button misses the bar,
    // the result is 0.
    const QRect covered = AssistantRoom::buttonIn(m_bar);
    int room = 0;
    if (covered.isValid() && covered.intersects(m_bar.rect())) {
        room = m_edge == Edge::right ? m_bar.width() - covered.left() + Spacing::xs
                                     : m_bar.height() - covered.top() + Spacing::xs;
    }
    if (room == m_room)
        return;
    // m_room starts at -1, so the first update always calls m_apply, even when the result is 0.
    m_room = room;
    m_apply(room);
}

} // namespace corvane::ui
