/*
 * Builds a centred, read-only preview of a generated script. It has a header with a
 * non-interactive code glyph and a title, a monospace text view that does not wrap, and Close and
 * Copy Script buttons. Close rejects the dialog and Copy Script accepts it; the copying itself is
 * left to whoever opened the dialog.
 */
#include "ui/scripts/script_preview_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/glyph_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane::ui {

ScriptPreviewDialog::ScriptPreviewDialog(QWidget &host, const QString &script)
    : OverlayDialog(host, Placement::centered)
    , m_view(new QPlainTextEdit(panel()))
    , m_close(new QPushButton(QStringLiteral("Close"), panel()))
    , m_copy(new ActionButton(MaterialIcon::contentCopy,
                              QStringLiteral("Copy Script"),
                              ActionButton::Kind::primary,
                              panel()))
{
    setObjectName(QStringLiteral("scriptPreviewDialog"));
    setCardSize(QSize(width, height));
    auto *icon = new GlyphButton(
        MaterialIcon::code, QStringLiteral("Script"), 22, GlyphButton::Tone::primary, panel());
    // The glyph is decoration only: it ignores the mouse and never takes focus.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    auto *title = new DialogTitle(QStringLiteral("Script Preview"), panel());
    auto *head = new QHBoxLayout;
    head->setSpacing(Spacing::s);
    head->addWidget(icon);
    head->addWidget(title, 1);

    m_view->setObjectName(QStringLiteral("scriptView"));
    m_view->setAccessibleName(QStringLiteral("Generated script"));
    m_view->setReadOnly(true);
    // Editing is off but selection is still allowed, so part of the text can be copied by hand.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping, each script line stays on one row and long lines scroll sideways.
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(AppTheme::monoFont(12));
    m_view->setPlainText(script);

    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setProperty("kind", QStringLiteral("text"));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_copy);

    panelLayout()->setSpacing(Spacing::m);
    panelLayout()->addLayout(head);
    panelLayout()->addWidget(m_view, 1);
    panelLayout()->addLayout(buttons);
    setFocusWidget(m_copy);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_copy, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace corvane::ui
