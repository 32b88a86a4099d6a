/*
 * Builds one snippet card: an elided title, the command in a monospaced, selectable, word-wrapped
 * label, and a copy button at the bottom right. Pressing the button emits copyRequested with the
 * snippet's command instead of copying anything here. The copy icon takes the theme's primary
 * colour and is redrawn whenever the palette or style changes.
 */
#include "ui/assistant/snippet_card.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::ui {

SnippetCard::SnippetCard(const core::AiSnippet &snippet, QWidget *parent)
    : QFrame(parent)
    , m_snippet(snippet)
    , m_title(new ElidedLabel(snippet.title, this))
    , m_command(new QLabel(this))
    , m_copy(new QToolButton(this))
{
    setObjectName(QStringLiteral("snippetCard"));
    setAccessibleName(snippet.title);
    setAccessibleDescription(snippet.command);

    m_title->setObjectName(QStringLiteral("snippetTitle"));
    // Starts from the label's own font, so only the weight and pixel size change.
    QFont bold = m_title->font();
    bold.setWeight(QFont::DemiBold);
    bold.setPixelSize(13);
    m_title->setFont(bold);

    // Shown as plain text, whatever it holds; selectable so a part of it can be taken too.
    m_command->setObjectName(QStringLiteral("snippetCommand"));
    m_command->setTextFormat(Qt::PlainText);
    m_command->setText(snippet.command);
    m_command->setWordWrap(true);
    m_command->setFont(AppTheme::monoFont(12));
    // Mouse selection only, unlike the chat bubbles, which also allow keyboard selection.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_command->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_command->setToolTip(snippet.command);

    m_copy->setObjectName(QStringLiteral("copySnippetButton"));
    m_copy->setAccessibleName(QStringLiteral("Copy ") + snippet.title);
    m_copy->setToolTip(QStringLiteral("Copy command"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setIconSize(QSize(18, 18));
    connect(
        m_copy, &QToolButton::clicked, this, [this] { Q_EMIT copyRequested(m_snippet.command); });

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    bottom->addWidget(m_copy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::m, Spacing::s, Spacing::xs, Spacing::xs);
    column->setSpacing(Spacing::xs);
    column->addWidget(m_title);
    column->addWidget(m_command, 1);
    column->addLayout(bottom);
    // Sets the first icon; later ones come from event() as the theme changes.
    refreshIcon();
}

bool SnippetCard::event(QEvent *event)
{
    // Base handling first, so ThemeColors::of reads the new palette.
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcon();
    return handled;
}

void SnippetCard::refreshIcon()
{
    m_copy->setIcon(Icons::icon(MaterialIcon::contentCopy, ThemeColors::of(*this).primary));
}

} // namespace corvane::ui
