#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

namespace corvane::core {
class Dialogs;
}

namespace corvane::ui {

class SessionPane;
class SessionTab;
class TerminalView;

// Carries what is typed into one receiving pane of a broadcasting tab to every other receiving
// pane: keys (Ctrl+C, arrows and Tab among them), committed text and pastes, each replayed by the
// receiving terminal in its own program's modes. A paste of more than one line asks first.
class BroadcastRelay final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BroadcastRelay)

public:
    BroadcastRelay(SessionTab &tab, core::Dialogs &dialogs);

private:
    void watchPanes();
    void watch(TerminalView *view);
    // The other receivers' terminals when the view's pane is a receiver, else none.
    QList<TerminalView *> othersOf(const TerminalView *view) const;
    QCoro::Task<bool> allowPaste(const TerminalView *view, QString text);

    SessionTab &m_tab;
    core::Dialogs &m_dialogs;
};

} // namespace corvane::ui
