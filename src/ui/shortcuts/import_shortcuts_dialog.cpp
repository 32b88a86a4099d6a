/*
 * A dialog with a monospace editor for pasting JSON, plus Cancel and Import buttons. Import
 * accepts and Cancel rejects; afterward the caller reads text() for what was pasted. The editor's
 * height is fixed to fit visibleLines lines, and the editor is set as the dialog's focus widget.
 */
#include "ui/shortcuts/import_shortcuts_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

ImportShortcutsDialog::ImportShortcutsDialog(QWidget &host)
    : OverlayDialog(host, Placement::centered)
    , m_editor(new QPlainTextEdit(panel()))
    , m_import(new QPushButton(QStringLiteral("Import"), panel()))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("importShortcuts"));
    setCardWidth(520);
    auto *title = new DialogTitle(QStringLiteral("Import Shortcuts"), panel());
    m_editor->setObjectName(QStringLiteral("importText"));
    m_editor->setAccessibleName(QStringLiteral("Shortcuts as JSON"));
    m_editor->setPlaceholderText(QStringLiteral("Paste the exported JSON here"));
    m_editor->setFont(AppTheme::monoFont(12));
    // Tab moves focus on to the buttons instead of typing a tab character into the text.
    m_editor->setTabChangesFocus(true);
    const int lines = QFontMetrics(m_editor->font()).lineSpacing() * visibleLines;
    // The fixed height is the text height plus 10 pixels plus the document margin on each side.
    // With a line spacing of 16 and a margin of 4, that is 160 + 10 + 8 = 178.
    m_editor->setFixedHeight(lines + 2 * (4 + 1) + 2 * int(m_editor->document()->documentMargin()));
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setProperty("kind", QStringLiteral("primary"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_import);
    panelLayout()->addWidget(title);
    panelLayout()->addWidget(m_editor);
    panelLayout()->addLayout(buttons);
    setFocusWidget(m_editor);
    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString ImportShortcutsDialog::text() const
{
    return m_editor->toPlainText();
}

} // namespace corvane::ui
