/*
 * Lays out the transfer card and limits how often it redraws through a single-shot timer of
 * frameMs. show() stores the latest direction and progress as pending. A hidden card applies them
 * at once and appears, while a visible card starts the timer only if it is idle, so many reports
 * inside one frame end in one showPending with the latest values. showPending copies the pending
 * values into the shown state and redraws the icon only when the direction turned. Cancel reports
 * the direction currently shown.
 */
#include "ui/files/transfer_card.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::ui {

namespace {
constexpr int iconBox = 40;
constexpr int barSteps = 1000;
} // namespace

TransferCard::TransferCard(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_percent(new QLabel(this))
    , m_cancel(new QToolButton(this))
    , m_frame(new QTimer(this))
{
    // Single-shot: each frame is started by a show() call, so the timer goes quiet when the
    // reports stop.
    m_frame->setSingleShot(true);
    m_frame->setInterval(frameMs);
    connect(m_frame, &QTimer::timeout, this, &TransferCard::showPending);
    setObjectName(QStringLiteral("transferCard"));
    setProperty("card", true);
    m_icon->setObjectName(QStringLiteral("transferIcon"));
    m_icon->setFixedSize(iconBox, iconBox);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("transferTitle"));
    m_title->setProperty("role", QStringLiteral("heading"));
    m_bar->setObjectName(QStringLiteral("transferBar"));
    // 1000 steps give the bar a resolution of 0.1 percent.
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_percent->setObjectName(QStringLiteral("transferPercent"));
    m_percent->setProperty("role", QStringLiteral("heading"));
    m_cancel->setObjectName(QStringLiteral("cancelTransfer"));
    m_cancel->setToolTip(QStringLiteral("Cancel transfer"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel transfer"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    // Emits the shown direction, which can trail a pending one by up to one frame.
    connect(m_cancel, &QToolButton::clicked, this, [this] { Q_EMIT cancelRequested(m_direction); });

    auto *text = new QVBoxLayout;
    text->setSpacing(Spacing::s);
    text->addWidget(m_title);
    text->addWidget(m_bar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::l, Spacing::m, Spacing::m, Spacing::m);
    row->setSpacing(Spacing::m);
    row->addWidget(m_icon);
    row->addLayout(text, 1);
    row->addWidget(m_percent);
    row->addWidget(m_cancel);
    refreshIcons();
}

void TransferCard::show(Direction direction, double progress)
{
    m_pendingDirection = direction;
    m_pendingProgress = progress;
    if (isHidden()) {
        // Any frame already scheduled is dropped, since the pending values are applied right now.
        m_frame->stop();
        showPending();
        QFrame::show();
    } else if (!m_frame->isActive()) {
        m_frame->start();
    }
}

void TransferCard::showPending()
{
    // Compared before m_direction is overwritten, or a turn would never be seen.
    const bool turned = m_pendingDirection != m_direction;
    m_direction = m_pendingDirection;
    m_title->setText(m_direction == Direction::upload ? QStringLiteral("Uploading")
                                                      : QStringLiteral("Downloading"));
    // Out-of-range reports are pinned: 1.3 shows a full bar and "100%". For 0.4567 the bar gets
    // lround(456.7) = 457 and the text "46%".
    const double clamped = std::clamp(m_pendingProgress, 0.0, 1.0);
    m_bar->setValue(int(std::lround(clamped * barSteps)));
    m_percent->setText(QStringLiteral("%1%").arg(std::lround(clamped * 100)));
    // Only the icon depends on the direction, so it is rebuilt just when the direction turned.
    if (turned)
        refreshIcons();
}

QString TransferCard::title() const
{
    return m_title->text();
}

QString TransferCard::percentText() const
{
    return m_percent->text();
}

int TransferCard::barValue() const
{
    return m_bar->value();
}

void TransferCard::refreshIcons()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const MaterialIcon glyph
        = m_direction == Direction::upload ? MaterialIcon::upload : MaterialIcon::download;
    m_icon->setPixmap(Icons::pixmap(glyph, colors.primary, 22, devicePixelRatioF()));
    QColor soft = colors.primary;
    // A faint tint of the primary colour behind the arrow; HexArgb keeps that alpha in the style
    // sheet.
    soft.setAlpha(36);
    m_icon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(soft.name(QColor::HexArgb)));
    m_cancel->setIcon(Icons::icon(MaterialIcon::close, colors.muted));
}

void TransferCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (isThemeChange(event))
        refreshIcons();
}

} // namespace corvane::ui
