/*
 * Builds a centred confirmation card: a title row, a word-wrapped message, optional details, and
 * cancel and confirm buttons that reject and accept. Tone chooses the confirm button's kind
 * property and which button is the default. setDetails and setTitleGlyph add to the layout after
 * construction. showEvent widens the card to fit the details before OverlayDialog places the
 * panel.
 */
#include "ui/widgets/prompt_dialog.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

PromptDialog::PromptDialog(QWidget &host,
                           const QString &title,
                           const QString &message,
                           const QString &confirmLabel,
                           const QString &cancelLabel,
                           Tone tone)
    : OverlayDialog(host, Placement::centered)
    , m_titleRow(new QHBoxLayout)
    , m_confirm(new QPushButton(confirmLabel, panel()))
    , m_cancel(new QPushButton(cancelLabel, panel()))
{
    setWindowTitle(title);
    auto *heading = new DialogTitle(title, panel());
    auto *text = new QLabel(message, panel());
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // An empty message hides its label, and the layout leaves no gap for it.
    text->setVisible(!message.isEmpty());

    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // An empty cancel label leaves a single-button notice.
    m_cancel->setVisible(!cancelLabel.isEmpty());
    for (QPushButton *button : {m_confirm, m_cancel})
        button->setCursor(Qt::PointingHandCursor);
    m_confirm->setProperty(
        "kind", tone == Tone::destructive ? QStringLiteral("danger") : QStringLiteral("primary"));
    // With no cancel button, confirm is the default even for a destructive tone. Only this branch
    // picks a focus widget; otherwise the dialog itself takes focus.
    if (tone == Tone::plain || cancelLabel.isEmpty()) {
        m_confirm->setDefault(true);
        setFocusWidget(m_confirm);
    } else {
        // Destroying something, or trusting it, takes a deliberate click, not the Enter key.
        m_cancel->setDefault(true);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    // The stretch pushes both buttons right, cancel first.
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    m_titleRow->setSpacing(Spacing::s);
    m_titleRow->addWidget(heading, 1);
    panelLayout()->addLayout(m_titleRow);
    panelLayout()->addWidget(text);
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PromptDialog::setDetails(QWidget *details)
{
    details->setParent(panel());
    // Above the spacing and the buttons.
    panelLayout()->insertWidget(panelLayout()->count() - 2, details);
    m_details = details;
}

void PromptDialog::showEvent(QShowEvent *event)
{
    // Measured only now: before the theme has polished them, the details do not know their size.
    if (m_details) {
        panel()->ensurePolished();
        m_details->ensurePolished();
        // The card's own border and padding come on top of the layout's margins.
        const QMargins layout = panelLayout()->contentsMargins();
        const QMargins frame = panel()->contentsMargins();
        const int around = layout.left() + layout.right() + frame.left() + frame.right()
                           + 2 * panel()->frameWidth();
        // Details wanting 500 px inside 20 px margins each side and no frame give a 540 px card.
        // Narrower details keep the current width, so the card never shrinks.
        setCardWidth(std::max(cardWidth(), m_details->sizeHint().width() + around));
    }
    // The base showEvent covers and places the panel, so the width must be set first.
    OverlayDialog::showEvent(event);
}

void PromptDialog::setTitleGlyph(MaterialIcon glyph, const QColor &colour)
{
    auto *icon = new QLabel(panel());
    icon->setObjectName(QStringLiteral("titleIcon"));
    icon->setPixmap(Icons::pixmap(glyph, colour, 24, devicePixelRatioF()));
    // Index 0 puts the icon left of the title; each later call inserts before the previous icon.
    m_titleRow->insertWidget(0, icon);
}

} // namespace corvane::ui
