/*
 * Mirrors input between the terminal panes of one tab. Each key, typed text and paste in a watched
 * view is replayed into the view of every other pane the tab lists as a receiver, but only when
 * the source pane is itself a receiver. Watching runs at construction and again each time the
 * tab's panes change, and a property on each view keeps it from being watched twice. A multi-line
 * paste that reaches other panes first asks for confirmation through the dialogs service.
 */
#include "ui/workspace/broadcast_relay.h"

#include "core/app/dialogs.h"
#include "ui/terminal/terminal_view.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"

#include <QPointer>

namespace corvane::ui {

namespace {

SessionPane *paneOf(const QObject *object)
{
    // Starts at the parent, so the object itself is never returned; the nearest SessionPane up the
    // chain wins.
    for (QObject *up = object ? object->parent() : nullptr; up; up = up->parent()) {
        if (auto *pane = qobject_cast<SessionPane *>(up))
            return pane;
    }
    return nullptr;
}

} // namespace

BroadcastRelay::BroadcastRelay(SessionTab &tab, core::Dialogs &dialogs)
    : QObject(&tab)
    , m_tab(tab)
    , m_dialogs(dialogs)
{
    connect(&tab, &SessionTab::panesChanged, this, &BroadcastRelay::watchPanes);
    watchPanes();
}

void BroadcastRelay::watchPanes()
{
    for (SessionPane *pane : m_tab.panes()) {
        auto *view = pane->findChild<TerminalView *>();
        // Views already marked are skipped, so each view gets its replay connections once however
        // often panes change.
        if (!view || view->property("broadcastWatched").toBool())
            continue;
        view->setProperty("broadcastWatched", true);
        watch(view);
    }
}

void BroadcastRelay::watch(TerminalView *view)
{
    connect(view,
            &TerminalView::keyTyped,
            this,
            [this, view](int key, Qt::KeyboardModifiers modifiers, const QString &text) {
                for (TerminalView *other : othersOf(view))
                    other->replayKey(key, modifiers, text);
            });
    connect(view, &TerminalView::textTyped, this, [this, view](const QString &text) {
        for (TerminalView *other : othersOf(view))
            other->replayText(text);
    });
    connect(view, &TerminalView::pasted, this, [this, view](const QString &text) {
        for (TerminalView *other : othersOf(view))
            other->replayPaste(text);
    });
    // The view gets allowPaste as its paste guard, a task that resolves to whether the paste goes
    // ahead.
    view->setPasteGuard([this, view](QString text) { return allowPaste(view, std::move(text)); });
}

QList<TerminalView *> BroadcastRelay::othersOf(const TerminalView *view) const
{
    QList<TerminalView *> others;
    const QList<SessionPane *> receivers = m_tab.receivers();
    SessionPane *source = paneOf(view);
    // A source pane that is not receiving sends nothing, so its input stays local.
    if (!receivers.contains(source))
        return others;
    for (SessionPane *pane : receivers) {
        if (pane == source)
            continue;
        // Only the first TerminalView found in each pane receives.
        if (auto *other = pane->findChild<TerminalView *>())
            others << other;
    }
    return others;
}

QCoro::Task<bool> BroadcastRelay::allowPaste(const TerminalView *view, QString text)
{
    const int others = int(othersOf(view).size());
    const QString trimmed = text.trimmed();
    // Single-line pastes, and pastes with no other receiver, go through without asking; trimming
    // first means a trailing newline alone doesn't count, so "ls" followed by a newline pastes at
    // once, while "a", "b" and "c" on three lines count as 3 lines.
    if (others == 0 || !trimmed.contains(QLatin1Char('\n')))
        co_return true;
    const int lines = int(trimmed.count(QLatin1Char('\n'))) + 1;
    // The relay may be destroyed while the dialog is open; the pointer becomes null then.
    QPointer<BroadcastRelay> self(this);
    auto asking = m_dialogs.confirm(
        QStringLiteral("Paste into %1 panes?").arg(others + 1),
        QStringLiteral("Broadcast is on: these %1 lines go to every receiving pane, where each "
                       "line may run as a command.")
            .arg(lines),
        QStringLiteral("Paste"),
        QStringLiteral("Cancel"));
    const bool paste = co_await asking;
    // Pastes only when confirmed and the relay still exists.
    co_return paste &&self;
}

} // namespace corvane::ui
