#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace corvane::ui {

// The workspace's keyboard commands. All of them take Ctrl with Shift or Alt, which shells and
// the programs in them leave alone; the terminal passes exactly these keys to the window.
class WorkspaceKeys final
{
public:
    enum class Command {
        newTerminalTab,
        closeTab,
        nextTab,
        previousTab,
        home,
        goToTab, // with Ctrl+Alt+1 ... 9
        splitRight,
        splitDown,
        focusLeft,
        focusRight,
        focusUp,
        focusDown,
        toggleBroadcast,
        showKeys,
    };

    struct Binding
    {
        Command command;
        QList<QKeySequence> keys;
        QString description; // as the help sheet lists it
        int tab = 0;         // for goToTab, 1 to 9
    };

    WorkspaceKeys() = delete;

    static const std::vector<Binding> &bindings();
    // Every key sequence above, for the terminal to let through.
    static QList<QKeySequence> sequences();
    // The help sheet's text for a binding's keys, e.g. "Ctrl+Shift+T".
    static QString keysText(const Binding &binding);
};

} // namespace corvane::ui
