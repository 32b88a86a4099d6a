/*
 * Shows the start-up page: a diagonal dark gradient behind a centred column of a round badge, the
 * title, the tagline and a progress ring. The constructor sets up a single-shot timer with the
 * given delay but does not start it. The first showEvent starts it, and when it fires the stored
 * callback runs if one was given. The badge is a pixmap drawn from the theme's primary colour, so
 * event() redraws it whenever a theme change comes in.
 */
#include "ui/splash/splash_screen.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int badgeSize = 120;
constexpr int glyphSize = 60;
constexpr int ringSize = 36;
const QColor gradientEnd = QColor::fromRgba(0xFF0A2F0A);
const QColor titleColor = QColor::fromRgba(0xFFFFFFFF);
const QColor taglineColor = QColor::fromRgba(0xFF9E9E9E);

// Builds a centred label whose text colour is set through its palette's WindowText role.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // The splash is dark in both themes, so its text keeps its own colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
} // namespace

SplashScreen::SplashScreen(std::function<void()> onElapsed,
                           std::chrono::milliseconds delay,
                           QWidget *parent)
    : QWidget(parent)
    , m_onElapsed(std::move(onElapsed))
    , m_badge(new QLabel(this))
{
    // Named and parented so that a test can find it and let the time pass at once.
    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("splashDelay"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    // An empty std::function would throw when called, so a null callback is skipped. The timer is
    // a member, so destroying the splash stops it.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_onElapsed)
            m_onElapsed();
    });

    QFont tagline = AppTheme::bodyFont();
    tagline.setPixelSize(16);
    auto *title
        = textLabel(titleText(), AppTheme::headingFont(40, QFont::ExtraBold), titleColor, this);
    auto *line = textLabel(taglineText(), tagline, taglineColor, this);
    title->setObjectName(QStringLiteral("splashTitle"));
    line->setObjectName(QStringLiteral("splashTagline"));
    m_badge->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Equal stretches above and below keep the column vertically centred at any window height.
    layout->addStretch(1);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    layout->addSpacing(Spacing::xxl);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(Spacing::s);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    layout->addSpacing(Spacing::xxl + Spacing::l);
    layout->addWidget(new ProgressRing(ringSize, this), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Drawn once here so the badge already has its pixmap at the first show.
    refreshBadge();
}

QString SplashScreen::titleText()
{
    return QStringLiteral("Corvane");
}

QString SplashScreen::taglineText()
{
    return QStringLiteral("Server Management at your fingertips");
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient runs from black at the top-left corner to gradientEnd at the bottom-right
    // corner.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0.0, Qt::black);
    gradient.setColorAt(1.0, gradientEnd);
    painter.fillRect(rect(), gradient);
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing the splash again does not restart the countdown; only the first show
    // starts it.
    if (!m_scheduled) {
        m_scheduled = true;
        m_timer.start();
    }
}

bool SplashScreen::event(QEvent *event)
{
    // The base class handles the event first, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshBadge();
    return handled;
}

void SplashScreen::refreshBadge()
{
    const QColor primary = ThemeColors::of(*this).primary;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels and tagged with the ratio: at ratio 2 it is 240×240 but
    // still lays out as 120 logical pixels, so it stays sharp.
    QPixmap badge(QSize(badgeSize, badgeSize) * ratio);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);

    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor glow = primary;
    glow.setAlphaF(0.12f);
    painter.setBrush(glow);
    painter.setPen(QPen(primary, 3));
    // Inset by half the 3-pixel pen width, so the stroke from 1.5 to 118.5 stays inside the
    // 120-pixel badge.
    painter.drawEllipse(QRectF(1.5, 1.5, badgeSize - 3, badgeSize - 3));
    // (120 − 60) / 2 = 30 centres the glyph in the circle.
    const int offset = (badgeSize - glyphSize) / 2;
    painter.drawPixmap(
        offset, offset, Icons::pixmap(MaterialIcon::terminal, primary, glyphSize, ratio));
    painter.end();
    m_badge->setPixmap(badge);
}

} // namespace corvane::ui
