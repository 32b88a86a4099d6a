/*
 * Shows the exported shortcut JSON in a selectable, scrolling monospace label with a Copy button.
 * The constructor keeps the JSON string apart from the label. Copy puts that stored string on the
 * clipboard, accepts the dialog and shows a success toast. text() reads back what the label
 * displays.
 */
#include "ui/shortcuts/export_shortcuts_dialog.h"

#include "core/app/clipboard.h"
#include "core/app/toaster.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

ExportShortcutsDialog::ExportShortcutsDialog(QWidget &host,
                                             const QString &json,
                                             core::Clipboard &clipboard,
                                             core::Toaster &toaster)
    : OverlayDialog(host, Placement::centered)
    , m_json(json)
    , m_text(new QLabel(json))
    , m_copy(new QPushButton(QStringLiteral("Copy"), panel()))
{
    setObjectName(QStringLiteral("exportShortcuts"));
    setCardWidth(520);
    auto *title = new DialogTitle(QStringLiteral("Export Shortcuts"), panel());
    m_text->setObjectName(QStringLiteral("exportText"));
    // Plain text, so the JSON is shown verbatim even where it looks like markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(AppTheme::monoFont(12));
    // Selectable by mouse and keyboard, so part of the text can also be copied by hand.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setAccessibleName(QStringLiteral("Exported shortcuts"));
    const ThemeColors colors = ThemeColors::of(host);
    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("exportScroll"));
    // With a resizable content widget, no horizontal bar and word wrap on, long lines wrap to the
    // width. Vertical scrolling starts only once the text passes 320 pixels.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_text);
    scroll->setMaximumHeight(320);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#exportScroll { background: %1; border: 1px "
                                         "solid %2; border-radius: 8px; padding: 8px; }")
                              .arg(colors.surfaceAlt.name(), colors.border.name()));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setProperty("kind", QStringLiteral("primary"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    panelLayout()->addWidget(title);
    panelLayout()->addWidget(scroll, 1);
    panelLayout()->addLayout(buttons);
    // The lambda holds clipboard and toaster by reference, so both must outlive the dialog for a
    // click to be handled.
    connect(m_copy, &QPushButton::clicked, this, [this, &clipboard, &toaster] {
        clipboard.setText(m_json);
        accept();
        toaster.showSuccess(QStringLiteral("JSON copied to clipboard"), core::Toast::Role::Success);
    });
}

QString ExportShortcutsDialog::text() const
{
    return m_text->text();
}

} // namespace corvane::ui
