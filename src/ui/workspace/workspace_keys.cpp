/*
 * Builds the workspace's fixed table of commands, each with its key sequences, help-sheet text
 * and, for goToTab, a tab number. The other two functions read only that table. sequences()
 * flattens it into the list of keys the terminal lets through, and keysText() turns one row's keys
 * into display text.
 */
#include "ui/workspace/workspace_keys.h"

#include <QStringList>

namespace corvane::ui {

const std::vector<WorkspaceKeys::Binding> &WorkspaceKeys::bindings()
{
    using C = Command;
    // The lambda runs once, on the first call. The returned reference, and pointers to its rows,
    // stay valid for the rest of the program because the vector is never changed afterwards.
    static const std::vector<Binding> table = [] {
        std::vector<Binding> rows{
            {C::newTerminalTab,
             {QKeySequence(QStringLiteral("Ctrl+Shift+T"))},
             QStringLiteral("New terminal tab for the selected server")},
            {C::closeTab,
             {QKeySequence(QStringLiteral("Ctrl+Shift+W"))},
             QStringLiteral("Close tab")},
            {C::nextTab,
             {QKeySequence(QStringLiteral("Ctrl+PgDown")),
              QKeySequence(QStringLiteral("Ctrl+Tab"))},
             QStringLiteral("Next tab")},
            {C::previousTab,
             {QKeySequence(QStringLiteral("Ctrl+PgUp")),
              QKeySequence(QStringLiteral("Ctrl+Shift+Tab"))},
             QStringLiteral("Previous tab")},
            {C::home, {QKeySequence(QStringLiteral("Ctrl+Shift+H"))}, QStringLiteral("Home")},
        };
        // Adds nine goToTab rows, one per tab from 1 to 9. For tab 3 the row has "Ctrl+Alt+3", the
        // text "Go to tab 3" and tab set to 3.
        for (int tab = 1; tab <= 9; ++tab) {
            rows.push_back({C::goToTab,
                            {QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(tab))},
                            QStringLiteral("Go to tab %1").arg(tab),
                            tab});
        }
        // These rows are appended after the loop, so the table order is the five tab and home
        // rows, then the nine goToTab rows, then these eight: 22 bindings in all.
        const Binding rest[] = {
            {C::splitRight,
             {QKeySequence(QStringLiteral("Ctrl+Shift+E"))},
             QStringLiteral("Split right")},
            {C::splitDown,
             {QKeySequence(QStringLiteral("Ctrl+Shift+O"))},
             QStringLiteral("Split down")},
            {C::focusLeft,
             {QKeySequence(QStringLiteral("Ctrl+Shift+Left"))},
             QStringLiteral("Pane on the left")},
            {C::focusRight,
             {QKeySequence(QStringLiteral("Ctrl+Shift+Right"))},
             QStringLiteral("Pane on the right")},
            {C::focusUp,
             {QKeySequence(QStringLiteral("Ctrl+Shift+Up"))},
             QStringLiteral("Pane above")},
            {C::focusDown,
             {QKeySequence(QStringLiteral("Ctrl+Shift+Down"))},
             QStringLiteral("Pane below")},
            {C::toggleBroadcast,
             {QKeySequence(QStringLiteral("Ctrl+Shift+B"))},
             QStringLiteral("Broadcast input on or off")},
            {C::showKeys,
             {QKeySequence(QStringLiteral("Ctrl+Shift+K"))},
             QStringLiteral("Keyboard shortcuts")},
        };
        rows.insert(rows.end(), std::begin(rest), std::end(rest));
        return rows;
    }();
    return table;
}

// nextTab and previousTab each contribute two sequences, so the result holds 24 sequences for the
// 22 bindings.
QList<QKeySequence> WorkspaceKeys::sequences()
{
    QList<QKeySequence> all;
    for (const Binding &binding : bindings())
        all << binding.keys;
    return all;
}

// Joins each sequence's platform-native text with " or ", so the nextTab row reads as its PgDown
// sequence, " or ", then its Tab sequence.
QString WorkspaceKeys::keysText(const Binding &binding)
{
    QStringList texts;
    for (const QKeySequence &keys : binding.keys)
        texts << keys.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(" or "));
}

} // namespace corvane::ui
