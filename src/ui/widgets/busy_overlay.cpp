/*
 * Covers a page with a dimmed layer while work runs. Without text it shows a bare ring; with text
 * it shows a rounded card holding a ring and a heading label. The overlay is a child of the page,
 * starts hidden, and tracks the page's size through an event filter installed on the page. While
 * shown it swallows clicks and can take keyboard focus away from the page.
 */
#include "ui/widgets/busy_overlay.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/progress_ring.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int overlayRingSize = 40;

class OverlayCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // In the dark theme the card uses surfaceAlt, because the dark surface matches the page
    // background. The half-pixel inset keeps the 1 px antialiased border inside the widget's
    // rectangle.
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors colors = ThemeColors::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.border, 1));
        painter.setBrush(colors.dark ? colors.surfaceAlt : colors.surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                Spacing::radiusDialog,
                                Spacing::radiusDialog);
    }
};

} // namespace

BusyOverlay::BusyOverlay(QWidget &page, const QString &text)
    : QWidget(&page)
    , m_focusScope(&page)
{
    setObjectName(QStringLiteral("busyOverlay"));
    // Clicks stop here rather than reaching the page, and the keys are held here while busy.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    auto *centre = new QVBoxLayout(this);
    // With empty text no card or label is made, and the ring sits alone in the middle of the
    // overlay.
    if (text.isEmpty()) {
        centre->addWidget(new ProgressRing(overlayRingSize, this), 0, Qt::AlignCenter);
    } else {
        auto *card = new OverlayCard(this);
        m_text = new QLabel(text, card);
        m_text->setObjectName(QStringLiteral("busyText"));
        m_text->setProperty("role", QStringLiteral("heading"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(Spacing::xxl, Spacing::xl, Spacing::xxl, Spacing::xl);
        column->setSpacing(Spacing::l);
        column->addWidget(new ProgressRing(overlayRingSize, card), 0, Qt::AlignHCenter);
        column->addWidget(m_text, 0, Qt::AlignHCenter);
        centre->addWidget(card, 0, Qt::AlignCenter);
    }
    // Forwards the page's events to eventFilter(), which keeps the overlay the same size as the
    // page.
    page.installEventFilter(this);
    hide();
}

void BusyOverlay::setBusy(bool busy)
{
    if (!busy) {
        hide();
        return;
    }
    // The geometry is also set here, not only on resize, so the overlay fits the page even if the
    // page's size changed before this call.
    setGeometry(parentWidget()->rect());
    show();
    // Raised so it stays above sibling widgets created after it.
    raise();
    // Typing must not reach the page underneath while it works.
    const QWidget *focused = QApplication::focusWidget();
    // Focus is taken only if nothing has focus or the focus is inside the page. Focus in another
    // window or elsewhere outside the page is left alone.
    if (!focused || m_focusScope->isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}

QString BusyOverlay::text() const
{
    return m_text ? m_text->text() : QString();
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The dimming is plain black, more opaque in the dark theme (alpha 140) than in the light one
    // (alpha 90).
    painter.fillRect(rect(), QColor(0, 0, 0, ThemeColors::of(*this).dark ? 140 : 90));
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only to the page's own resizes. The base class result is returned, so the page still
    // receives every event.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane::ui
