/*
 * Builds a centered overlay card that lists the workspace key bindings, each as a description on
 * the left and its keys on the right, and ends with a single Close button that rejects the dialog
 * and takes the first focus.
 */
#include "ui/workspace/keyboard_sheet.h"

#include "ui/theme/spacing.h"
#include "ui/workspace/workspace_keys.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

KeyboardSheet::KeyboardSheet(QWidget &host)
    : OverlayDialog(host, Placement::centered)
{
    setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    addTitle(QStringLiteral("Keyboard shortcuts"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(Spacing::xl);
    grid->setVerticalSpacing(Spacing::xs);
    int row = 0;
    // Rows follow the order of WorkspaceKeys::bindings(), and each kept binding takes the next
    // grid row.
    for (const WorkspaceKeys::Binding &binding : WorkspaceKeys::bindings()) {
        // The nine tab numbers take one line.
        if (binding.command == WorkspaceKeys::Command::goToTab && binding.tab != 1)
            continue;
        QString description = binding.description;
        QString keys = WorkspaceKeys::keysText(binding);
        // The tab-1 binding stands in for all nine, so its own description and keys are replaced
        // by one combined row.
        if (binding.command == WorkspaceKeys::Command::goToTab) {
            description = QStringLiteral("Go to tab 1 to 9");
            // NativeText gives the platform's own key names, so the row reads the way the other
            // rows' keys do on that system.
            keys = QKeySequence(QStringLiteral("Ctrl+Alt+1")).toString(QKeySequence::NativeText)
                   + QStringLiteral(" … 9");
        }
        auto *what = new QLabel(description);
        auto *how = new QLabel(keys);
        how->setObjectName(QStringLiteral("shortcutKeys"));
        // Screen readers get the description and the keys together, since the keys label alone
        // would not say what it does.
        how->setAccessibleName(QStringLiteral("%1: %2").arg(description, keys));
        grid->addWidget(what, row, 0);
        grid->addWidget(how, row, 1, Qt::AlignRight);
        ++row;
    }
    panelLayout()->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    // Close rejects the dialog rather than accepting it; nothing is chosen here.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    panelLayout()->addWidget(buttons);
    setFocusWidget(buttons->button(QDialogButtonBox::Close));
    setCardWidth(460);
}

} // namespace corvane::ui
