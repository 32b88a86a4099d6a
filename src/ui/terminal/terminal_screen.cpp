/*
 * Shows the terminal page: a title bar with back, title, progress ring, reconnect and clear
 * buttons, then a reconnect banner, the terminal view, and a bottom strip sized by
 * AssistantClearance. The loading and connected signals from the controller both call render(),
 * which only toggles the progress ring. The reconnect button and the reconnector's reconnected
 * signal both return keyboard focus to the view. The first show gives the view focus after a
 * zero-delay timer.
 */
#include "ui/terminal/terminal_screen.h"

#include "core/app/navigator.h"
#include "core/terminal/terminal_controller.h"
#include "term/terminal_model.h"
#include "ui/database/assistant_clearance.h"
#include "ui/terminal/terminal_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/reconnect_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

Q_LOGGING_CATEGORY(lcTerminalScreen, "corvane.ui.terminal")

constexpr char32_t clearAllGlyph = 0xe0b8; // Material "clear_all"
constexpr int titleBarHeight = 48;
constexpr int barIconSize = 20;

QToolButton *titleButton(const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(barIconSize, barIconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    // With no focus policy, clicking a bar button leaves keyboard focus where it was, such as on
    // the terminal view.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TerminalScreen::TerminalScreen(core::TerminalController &controller,
                               core::Navigator &navigator,
                               QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("terminalScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This must come before the connects below, because it creates m_refresh and m_clear.
    layout->addWidget(buildTitleBar(navigator));
    m_banner = new ReconnectBanner(controller.reconnector(), this);
    layout->addWidget(m_banner);

    m_view = new TerminalView(this);
    m_view->setTerminal(controller.terminal(), controller.viewController());
    layout->addWidget(m_view, 1);
    // The window's assistant button floats at the bottom right: the terminal's cells end above
    // it, so that it never hides the prompt or the status lines of a full-screen program. The
    // strip under them keeps the terminal's colour.
    auto *clearance = new QWidget(this);
    clearance->setObjectName(QStringLiteral("terminalAssistantRoom"));
    clearance->setAttribute(Qt::WA_StyledBackground);
    // The strip takes its colour from the terminal's standard theme, so it matches the rows above
    // it.
    clearance->setStyleSheet(QStringLiteral("#terminalAssistantRoom { background: %1; }")
                                 .arg(TerminalTheme::standard().background.name()));
    // The strip stays hidden until the clearance reports some room.
    clearance->hide();
    layout->addWidget(clearance);
    new AssistantClearance(
        *this,
        [clearance](int room) {
            // A room of 0 hides the strip; for example, a room of 56 shows it at exactly 56 pixels
            // high.
            clearance->setFixedHeight(room);
            clearance->setVisible(room > 0);
        },
        AssistantClearance::Edge::bottom);

    // Both signals call render(), which reads only isLoading.
    QObject::connect(
        &controller, &core::TerminalController::isLoadingChanged, this, &TerminalScreen::render);
    QObject::connect(
        &controller, &core::TerminalController::isConnectedChanged, this, &TerminalScreen::render);
    QObject::connect(m_refresh, &QToolButton::clicked, this, [this] {
        m_controller.connect();
        // Focus goes back to the view so that typing reaches the terminal after a reconnect.
        m_view->setFocus();
    });
    // Typing goes on where it left off once the shell is back.
    QObject::connect(&controller.reconnector(),
                     &core::SessionReconnector::reconnected,
                     m_view,
                     qOverload<>(&QWidget::setFocus));
    QObject::connect(m_clear, &QToolButton::clicked, this, [this] {
        // When the controller has no terminal, the button does nothing.
        if (term::TerminalModel *terminal = m_controller.terminal())
            terminal->clearAltScreen();
    });
    render();
}

QWidget *TerminalScreen::buildTitleBar(core::Navigator &navigator)
{
    // The bar takes its colours from the terminal's standard theme rather than from the
    // application palette.
    const TerminalTheme theme = TerminalTheme::standard();
    const QColor onBar = theme.foreground;
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("terminalTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(titleBarHeight);
    // %1 is the bar colour, %2 the text colour, %3 the button corner radius and %4 the button
    // padding.
    bar->setStyleSheet(
        QStringLiteral(
            "#terminalTitleBar { background: %1; }"
            "#terminalTitleBar QLabel { color: %2; background: transparent; }"
            "#terminalTitleBar QToolButton { background: transparent; border: none; border-radius: "
            "%3px;"
            " padding: %4px; }"
            "#terminalTitleBar QToolButton:hover { background: rgba(255, 255, 255, 0.10); }"
            "#terminalTitleBar QToolButton:pressed { background: rgba(255, 255, 255, 0.18); }")
            .arg(theme.titleBar.name(), onBar.name())
            .arg(Spacing::radiusSmall)
            .arg(Spacing::s - 2));

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, 0, Spacing::s, 0);
    row->setSpacing(Spacing::xs);
    auto *back
        = titleButton(Icons::icon(MaterialIcon::arrowBack, onBar), QStringLiteral("Back"), bar);
    // The navigator is captured by reference, so it must outlive this screen.
    QObject::connect(back, &QToolButton::clicked, this, [&navigator] { navigator.back(); });
    auto *title = new QLabel(QStringLiteral("SSH Terminal"), bar);
    title->setFont(AppTheme::headingFont(18));
    m_progress = new ProgressRing(barIconSize, bar);
    m_progress->setColor(theme.cursor);
    m_refresh
        = titleButton(Icons::icon(MaterialIcon::refresh, onBar), QStringLiteral("Reconnect"), bar);
    m_clear = titleButton(Icons::icon(clearAllGlyph, onBar), QStringLiteral("Clear"), bar);

    row->addWidget(back);
    row->addSpacing(Spacing::xs);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(m_progress);
    row->addSpacing(Spacing::s);
    row->addWidget(m_refresh);
    row->addWidget(m_clear);
    return bar;
}

void TerminalScreen::render()
{
    // The ring and its tooltip appear only while the controller is loading.
    m_progress->setVisible(m_controller.isLoading());
    m_progress->setToolTip(m_controller.isLoading() ? QStringLiteral("Connecting") : QString());
}

void TerminalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show asks for focus; later shows leave focus as it is.
    if (m_focusRequested)
        return;
    m_focusRequested = true;
    // After the first frame, when the view can take the focus.
    QTimer::singleShot(0, this, [this] {
        m_view->setFocus();
        qCDebug(lcTerminalScreen) << "Focus requested for terminal";
    });
}

} // namespace corvane::ui
