/*
 * Places the assistant's floating button and its optional panel inside a transparent layer.
 * relayout positions both from the overlay's rectangle and then calls updateMask, and the event
 * filter on the panel recomputes the mask whenever the panel shows, hides, moves or resizes.
 * setPanelOpen keeps the button's checked state and the panel's visibility equal, swaps the icon
 * and emits panelToggled.
 */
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
constexpr int edgeMargin = Spacing::l;
constexpr int panelGap = Spacing::m;
constexpr int shadowRoom = 12; // kept inside the mask so the button's and panel's shadows show
constexpr int panelWidth = 420;
constexpr int panelHeight = 450;
constexpr int compactBelow = 680;
// The chat-bubble outline, which the icon names do not list.
constexpr char32_t chatBubbleOutline = 0xe0cb;
} // namespace

// From a window 680 wide the panel is 420; a window 600 wide gives 600 less twice the edge margin.
// relayout clamps the result at 0 for very narrow windows.
int AssistantOverlay::panelWidthFor(int windowWidth)
{
    return windowWidth >= compactBelow ? panelWidth : windowWidth - 2 * edgeMargin;
}

AssistantOverlay::AssistantOverlay(QWidget *parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
{
    setObjectName(QStringLiteral("assistantOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_button->setObjectName(QStringLiteral("aiChatButton"));
    m_button->setToolTip(QStringLiteral("AI Assistant"));
    m_button->setAccessibleName(QStringLiteral("AI Assistant"));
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
    // Setting the same panel again does nothing; otherwise the old panel is deleted, since the
    // overlay owns it.
    if (m_panel == panel)
        return;
    delete m_panel;
    m_panel = panel;
    if (m_panel) {
        m_panel->setParent(this);
        m_panel->installEventFilter(this);
        auto *shadow = new QGraphicsDropShadowEffect(m_panel);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 60));
        m_panel->setGraphicsEffect(shadow);
        // A new panel opens or stays closed to match the button's current checked state.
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
    // Without the blocker, a direct call would make setChecked emit toggled and enter setPanelOpen
    // a second time.
    const QSignalBlocker blocker(m_button);
    m_button->setChecked(open);
    if (m_panel) {
        m_panel->setVisible(open);
        if (open)
            m_panel->raise();
    }
    relayout();
    refreshButtonIcon();
    // Emitted on every call, whether or not a panel is plugged in.
    Q_EMIT panelToggled(open);
}

void AssistantOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool AssistantOverlay::event(QEvent *event)
{
    // The base handler runs first; on a theme change the icon is redrawn in the new onPrimary
    // colour.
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
    // QRect::right() is left + width − 1, hence the + 1: in an overlay 800 wide, right() is 799
    // and the button's left edge lands at 800 − margin − 52.
    m_button->move(area.right() - edgeMargin - buttonSize + 1,
                   area.bottom() - edgeMargin - buttonSize + 1);
    if (m_panel) {
        const int width = qMax(panelWidthFor(area.width()), 0);
        // Lower only in a window too short for it, never above the window's top.
        const int height = qMax(qMin(panelHeight, m_button->y() - panelGap - edgeMargin), 0);
        m_panel->setGeometry(area.right() - edgeMargin - width + 1,
                             m_button->y() - panelGap - height,
                             width,
                             height);
    }
    updateMask();
}

void AssistantOverlay::updateMask()
{
    const QRect button
        = m_button->geometry().adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom);
    // The button's ellipse and, while the panel is visible, the panel's rectangle are each grown
    // by 12 px on every side for their shadows.
    QRegion region(button, QRegion::Ellipse);
    if (m_panel && m_panel->isVisible())
        region += m_panel->geometry().adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom);
    setMask(region);
}

void AssistantOverlay::refreshButtonIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    // The close glyph shows while the button is checked, the chat bubble otherwise.
    m_button->setIcon(m_button->isChecked() ? Icons::icon(MaterialIcon::close, colors.onPrimary)
                                            : Icons::icon(chatBubbleOutline, colors.onPrimary));
}

} // namespace corvane::ui
