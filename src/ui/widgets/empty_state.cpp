/*
 * Builds a centred column holding a badge icon, a title, an optional message and buttons, inside
 * margins and stretches that keep it in the middle of the widget. The badge is a pixmap that
 * refreshIcon paints from the theme's primary colour. It is painted once at construction and again
 * on every theme change, so it follows light and dark themes. Buttons are appended to the same
 * column layout, below whatever it already holds.
 */
#include "ui/widgets/empty_state.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
// The badge circle and the glyph on it are in logical pixels; columnWidth is the widest the text
// column may grow.
constexpr int stateBadgeSize = 88;
constexpr int stateGlyphSize = 44;
constexpr int columnWidth = 440;

// Returns a word-wrapped, centred, mouse-selectable label; the role is stored as a string property
// for style rules to match.
QLabel *centredLabel(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QString::fromLatin1(role));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

EmptyState::EmptyState(MaterialIcon glyph,
                       const QString &title,
                       const QString &message,
                       QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_icon(new QLabel(this))
    , m_title(centredLabel(title, "title", this))
    , m_message(centredLabel(message, "muted", this))
{
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    // An empty message is hidden so its row adds no spacing below the title.
    m_message->setVisible(!message.isEmpty());

    // The texts take the column's full width so that wrapped lines are measured against it; the
    // column itself stays narrow enough to read.
    auto *column = new QWidget(this);
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(Spacing::s);
    m_column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_column->addSpacing(Spacing::m);
    m_column->addWidget(m_title);
    m_column->addWidget(m_message);

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    rows->addStretch(1);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // The outer stretches weigh 1 against the column's 100, so the column takes nearly all the
    // width until it reaches its 440 maximum. The rest goes to the stretches and centres it, and
    // the vertical stretches centre it the same way.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    rows->addLayout(centre);
    rows->addStretch(1);
    refreshIcon();
}

void EmptyState::setAction(MaterialIcon glyph, const QString &label)
{
    // Only the first call creates and connects the button; later calls just relabel it, so
    // actionTriggered fires once per click however often this runs.
    if (m_action) {
        m_action->setGlyph(glyph);
        m_action->setText(label);
        return;
    }
    m_action = new ActionButton(glyph, label, ActionButton::Kind::primary, this);
    m_column->addSpacing(Spacing::l);
    m_column->addWidget(m_action, 0, Qt::AlignHCenter);
    connect(m_action, &QPushButton::clicked, this, &EmptyState::actionTriggered);
}

ActionButton *EmptyState::addSecondaryAction(MaterialIcon glyph, const QString &label)
{
    // Buttons stack in call order, so one added before setAction ends up above the primary button.
    auto *button = new ActionButton(glyph, label, ActionButton::Kind::outlined, this);
    m_column->addSpacing(Spacing::s);
    m_column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

QString EmptyState::title() const
{
    return m_title->text();
}

QString EmptyState::message() const
{
    return m_message->text();
}

void EmptyState::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

bool EmptyState::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The base class handles the event first; the badge is then repainted because its colours are
    // baked into the pixmap.
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void EmptyState::refreshIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const qreal ratio = devicePixelRatioF();
    // The buffer is allocated in device pixels and tagged with the ratio, so the painting below
    // uses logical coordinates. At ratio 2 the buffer is 176 by 176 while the circle is drawn at
    // 88.
    QPixmap badge(QSize(stateBadgeSize, stateBadgeSize) * ratio);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);

    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The tint is stronger on dark themes.
    painter.setBrush(withAlpha(colors.primary, colors.dark ? 0.18 : 0.10));
    painter.drawEllipse(QRectF(0, 0, stateBadgeSize, stateBadgeSize));
    // (88 - 44) / 2 = 22 centres the glyph in the circle.
    const int offset = (stateBadgeSize - stateGlyphSize) / 2;
    painter.drawPixmap(
        offset, offset, Icons::pixmap(m_glyph, colors.primary, stateGlyphSize, ratio));
    painter.end();
    m_icon->setPixmap(badge);
}

} // namespace corvane::ui
