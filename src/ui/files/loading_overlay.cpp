#include "ui/files/loading_overlay.h"

#include "ui/widgets/progress_ring.h"

#include <QPainter>

namespace corvane::ui {

namespace {
constexpr double greyOpacity = 0.3;
}

LoadingOverlay::LoadingOverlay(QWidget *parent)
    : QWidget(parent)
    , m_ring(new ProgressRing(44, this))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    // Input under the overlay is blocked: it is opaque to the mouse and holds the focus.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor grey(Qt::gray);
    grey.setAlphaF(greyOpacity);
    painter.fillRect(rect(), grey);
}

void LoadingOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_ring->move(rect().center() - m_ring->rect().center());
}

} // namespace corvane::ui
