/*
 * Lays out the sign-in page as two equally stretched, transparent scroll areas, one for the
 * feature panel and one for the centred sign-in card, over a diagonal gradient painted by this
 * widget. applyWidth runs at construction and on each resize. It hides the features when the width
 * is 800 or less, tells the card which mode it is in and sets the card's minimum width. A busy
 * overlay follows the auth controller's loading state.
 */
#include "ui/account/login_screen.h"

#include "core/account/auth_controller.h"
#include "ui/account/login_features.h"
#include "ui/account/sign_in_card.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/busy_overlay.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

// A scroll area that lets the page's gradient show through.
QScrollArea *clearScrollArea(QWidget *content, QWidget *parent)
{
    // Resizable content follows the area's width, and with the horizontal bar off only vertical
    // scrolling remains.
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // With no background filled by the viewport, the content or the area's style, the gradient
    // from paintEvent shows through.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return area;
}

} // namespace

LoginScreen::LoginScreen(core::AuthController &auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_featuresArea(clearScrollArea(new LoginFeatures, this))
    , m_card(new SignInCard(auth, nullptr))
    , m_veil(new BusyOverlay(*this))
{
    setObjectName(QStringLiteral("loginScreen"));
    m_featuresArea->setObjectName(QStringLiteral("loginFeaturesArea"));

    auto *cardHolder = new QWidget;
    auto *centred = new QVBoxLayout(cardHolder);
    // Stretches above and below centre the card vertically, and AlignHCenter centres it across.
    centred->setContentsMargins(Spacing::l, Spacing::xl, Spacing::l, Spacing::xl);
    centred->addStretch(1);
    centred->addWidget(m_card, 0, Qt::AlignHCenter);
    centred->addStretch(1);
    auto *cardArea = clearScrollArea(cardHolder, this);
    cardArea->setObjectName(QStringLiteral("signInCardArea"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch gives each half the same width. When the features are hidden, the card area
    // takes all of it.
    layout->addWidget(m_featuresArea, 1);
    layout->addWidget(cardArea, 1);

    // The signal only reports changes, so the overlay is also set once from the current state just
    // below.
    connect(&m_auth, &core::AuthController::isLoadingChanged, this, [this](bool loading) {
        m_veil->setBusy(loading);
    });
    m_veil->setBusy(m_auth.isLoading());
    // The width here may not be the final one; resizeEvent applies the real width once the widget
    // is laid out.
    applyWidth(width());
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void LoginScreen::applyWidth(int width)
{
    // The comparison is strict, so a width of exactly 800 counts as narrow.
    m_desktop = width > desktopAbove;
    m_featuresArea->setVisible(m_desktop);
    m_card->setDesktop(m_desktop);
    // The card fills the width less a margin on each side, capped at maximumCardWidth. A width
    // under 2 * Spacing::l clamps to 0.
    m_card->setMinimumWidth(
        std::min(SignInCard::maximumCardWidth, std::max(0, width - 2 * Spacing::l)));
}

void LoginScreen::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    // The gradient runs from top-left to bottom-right, with one colour pair for a dark theme and
    // another for a light one.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    if (colors.dark) {
        gradient.setColorAt(0.0, QColor::fromRgba(0xFF0B0F0C));
        gradient.setColorAt(1.0, QColor::fromRgba(0xFF0A2F0A));
    } else {
        gradient.setColorAt(0.0, QColor::fromRgba(0xFFF4F8F4));
        gradient.setColorAt(1.0, QColor::fromRgba(0xFFDCEFDC));
    }
    painter.fillRect(rect(), gradient);
}

} // namespace corvane::ui
