/*
 * Shows a dimmed layer over a whole page with a centred rounded card holding a progress ring and a
 * heading label. The overlay is a child of the page and filters the page's events, so every page
 * resize resets its geometry to the page's rect. It starts hidden, and setBusy(true) sizes it,
 * raises it and takes focus.
 */
#include "ui/servers/busy_overlay.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/progress_ring.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

class OverlayCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset puts the 1px border on whole pixels instead of smearing it across two.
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

BusyOverlay::BusyOverlay(QWidget &page)
    : QWidget(&page)
    , m_card(new OverlayCard(this))
    , m_text(new QLabel(QStringLiteral("Please wait..."), m_card))
{
    setObjectName(QStringLiteral("busyOverlay"));
    m_text->setObjectName(QStringLiteral("busyText"));
    m_text->setProperty("role", QStringLiteral("heading"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(Spacing::xxl, Spacing::xl, Spacing::xxl, Spacing::xl);
    column->setSpacing(Spacing::l);
    column->addWidget(new ProgressRing(40, m_card), 0, Qt::AlignHCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);

    auto *centre = new QVBoxLayout(this);
    centre->addWidget(m_card, 0, Qt::AlignCenter);
    page.installEventFilter(this);
    hide();
}

void BusyOverlay::setBusy(bool busy)
{
    if (busy) {
        // The overlay is sized to the page before showing, and raise() lifts it above any sibling
        // widgets the page created after it.
        setGeometry(parentWidget()->rect());
        show();
        raise();
        // Typing must not reach the form underneath while it is being saved.
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
    }
}

QString BusyOverlay::text() const
{
    return m_text->text();
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The dark theme gets a heavier veil: alpha 140 of 255, about 55%, against 90, about 35%, in
    // the light theme.
    painter.fillRect(rect(), QColor(0, 0, 0, ThemeColors::of(*this).dark ? 140 : 90));
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only the page's resizes matter here; the base result is returned, so the page still receives
    // every event.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane::ui
