/*
 * Paints a toast as a rounded card with a drawn shadow, inside a translucent child of the host.
 * The title and message labels are each hidden when empty. setToast() stores the position and
 * role, recolours the labels and places the widget. A filter on the host places it again on resize
 * while it is visible, and theme changes recolour it. The colours come from the theme for each
 * role, and Neutral uses the inverse surface colours. A mouse press on the overlay emits clicked.
 */
#include "ui/app/toast_overlay.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int shadow = 10;    // room around the card for its shadow
constexpr int hostMargin = 6; // between the shadow and the host's edge
// Widest the card may be; the widget adds the shadow band on both sides.
constexpr int maxWidth = 560;

QLabel *wrappedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

ToastOverlay::ToastOverlay(QWidget &host)
    : QWidget(&host)
    , m_host(host)
    , m_title(wrappedLabel(this))
    , m_message(wrappedLabel(this))
{
    setObjectName(QStringLiteral("toast"));
    // The area outside the card stays see-through, so the shadow blends over the host.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_title->setObjectName(QStringLiteral("toastTitle"));
    m_message->setObjectName(QStringLiteral("toastMessage"));
    m_title->setFont(AppTheme::headingFont(15, QFont::Bold));

    auto *layout = new QVBoxLayout(this);
    // The margins include the shadow band, so the labels sit inside the painted card.
    layout->setContentsMargins(
        shadow + Spacing::l, shadow + Spacing::m, shadow + Spacing::l, shadow + Spacing::m);
    layout->setSpacing(Spacing::xs);
    layout->addWidget(m_title);
    layout->addWidget(m_message);

    host.installEventFilter(this);
    hide();
}

void ToastOverlay::setToast(const core::Toast &toast)
{
    m_title->setText(toast.title);
    m_title->setVisible(!toast.title.isEmpty());
    m_message->setText(toast.message);
    m_message->setVisible(!toast.message.isEmpty());
    m_position = toast.position;
    m_role = toast.role;
    applyColors();
    // Placed after the texts are set, because the height depends on how they wrap at the chosen
    // width.
    reposition();
}

QString ToastOverlay::title() const
{
    return m_title->text();
}

QString ToastOverlay::message() const
{
    return m_message->text();
}

QColor ToastOverlay::backgroundColor() const
{
    const ThemeColors colors = ThemeColors::of(*this);
    switch (m_role) {
    case core::Toast::Role::Success:
        return colors.success;
    case core::Toast::Role::Error:
        return colors.error;
    case core::Toast::Role::Warning:
        return colors.warning;
    case core::Toast::Role::Info:
        return colors.primary;
    case core::Toast::Role::Neutral:
        // Neutral falls through to the inverse surface colour returned after the switch.
        break;
    }
    return colors.inverseSurface;
}

QColor ToastOverlay::foregroundColor() const
{
    const ThemeColors colors = ThemeColors::of(*this);
    switch (m_role) {
    case core::Toast::Role::Success:
    case core::Toast::Role::Info:
        return colors.onPrimary;
    case core::Toast::Role::Error:
        return Qt::white;
    case core::Toast::Role::Warning:
        return Qt::black;
    case core::Toast::Role::Neutral:
        break;
    }
    return colors.onInverse;
}

void ToastOverlay::reposition()
{
    // Capped at 560 plus the shadow on both sides, which is 580. On a host 400 wide it becomes 400
    // - 12 = 388, centred at x = 6.
    const int width = qMin(maxWidth + 2 * shadow, m_host.width() - 2 * hostMargin);
    // The height is the layout's height for that width, so a long message makes the toast taller.
    const int height = layout()->totalHeightForWidth(width);
    const int x = (m_host.width() - width) / 2;
    // A Top toast sits 6 pixels below the host's top; every other position sits 6 above its
    // bottom.
    const int y = m_position == core::Toast::Position::Top ? hostMargin
                                                           : m_host.height() - height - hostMargin;
    setGeometry(x, y, width, height);
}

void ToastOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);

    // A soft shadow from a few widening translucent outlines, darker near the card.
    painter.setPen(Qt::NoPen);
    // Steps 10, 8, 6, 4 and 2 give alphas 10, 14, 18, 22 and 26. The fills overlap, so the shadow
    // darkens towards the card. The larger bottom offsets make it fall below the card.
    for (int step = shadow; step > 0; step -= 2) {
        painter.setBrush(QColor(0, 0, 0, 10 + (shadow - step) * 2));
        painter.drawRoundedRect(card.adjusted(-step / 2.0, -step / 4.0, step / 2.0, step / 1.5),
                                Spacing::radiusLarge + step / 2.0,
                                Spacing::radiusLarge + step / 2.0);
    }
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(card, Spacing::radiusLarge, Spacing::radiusLarge);
}

void ToastOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press is not passed on to the widgets underneath.
    event->accept();
    Q_EMIT clicked();
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only while visible; a hidden toast is placed again by setToast() before it shows.
    if (watched == &m_host && event->type() == QEvent::Resize && isVisible())
        reposition();
    return QWidget::eventFilter(watched, event);
}

bool ToastOverlay::event(QEvent *event)
{
    // The base class handles the event first, and the labels are then recoloured if isThemeChange
    // accepts it.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        applyColors();
    return handled;
}

void ToastOverlay::applyColors()
{
    const QColor foreground = foregroundColor();
    for (QLabel *label : {m_title, m_message}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, foreground);
        label->setPalette(palette);
    }
    // update() repaints the card, whose background colour also depends on the role.
    update();
}

} // namespace corvane::ui
