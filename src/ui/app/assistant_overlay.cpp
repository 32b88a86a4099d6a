#include "ui/app/assistant_overlay.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QToolButton>

namespace corvane::ui {

namespace {
constexpr int buttonSize = 52;
constexpr int edgeMargin = Spacing::xl;
constexpr int shadowRoom = 12; // kept inside the mask so the button's shadow is drawn
constexpr QSize panelSize{400, 560};
} // namespace

AssistantOverlay::AssistantOverlay(QWidget *parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
{
    setObjectName(QStringLiteral("assistantOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_button->setObjectName(QStringLiteral("assistantButton"));
    m_button->setToolTip(QStringLiteral("Assistant"));
    m_button->setAccessibleName(QStringLiteral("Assistant"));
    m_button->setCheckable(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFixedSize(buttonSize, buttonSize);
    m_button->setIconSize(QSize(26, 26));
    auto *shadow = new QGraphicsDropShadowEffect(m_button);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_button->setGraphicsEffect(shadow);
    connect(m_button, &QToolButton::toggled, this, &AssistantOverlay::setPanelOpen);

    refreshButtonIcon();
    relayout();
}

void AssistantOverlay::setPanel(QWidget *panel)
{
    if (m_panel == panel)
        return;
    delete m_panel;
    m_panel = panel;
    if (m_panel) {
        m_panel->setParent(this);
        m_panel->installEventFilter(this);
        m_panel->setVisible(m_button->isChecked());
    }
    relayout();
}

bool AssistantOverlay::isPanelOpen() const
{
    return m_panel && m_panel->isVisible();
}

void AssistantOverlay::setPanelOpen(bool open)
{
    const QSignalBlocker blocker(m_button);
    m_button->setChecked(open);
    if (m_panel) {
        m_panel->setVisible(open);
        if (open)
            m_panel->raise();
    }
    relayout();
    Q_EMIT panelToggled(open);
}

void AssistantOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool AssistantOverlay::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshButtonIcon();
    return handled;
}

bool AssistantOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
        case QEvent::Move:
            updateMask();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AssistantOverlay::relayout()
{
    const QRect area = rect();
    m_button->move(area.right() - edgeMargin - buttonSize + 1,
                   area.bottom() - edgeMargin - buttonSize + 1);
    if (m_panel) {
        const int width = qMin(panelSize.width(), area.width() - 2 * edgeMargin);
        const int height
            = qMin(panelSize.height(), area.height() - 2 * edgeMargin - buttonSize - Spacing::m);
        m_panel->setGeometry(area.right() - edgeMargin - width + 1,
                             m_button->y() - Spacing::m - height,
                             width,
                             qMax(height, 0));
    }
    updateMask();
}

void AssistantOverlay::updateMask()
{
    const QRect button
        = m_button->geometry().adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom);
    QRegion region(button, QRegion::Ellipse);
    if (m_panel && m_panel->isVisible())
        region += m_panel->geometry();
    setMask(region);
}

void AssistantOverlay::refreshButtonIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    m_button->setIcon(Icons::icon(MaterialIcon::smartToy, colors.onPrimary));
}

} // namespace corvane::ui
