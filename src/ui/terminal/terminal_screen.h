#pragma once

#include <QWidget>

class QToolButton;

namespace corvane::core {
class Navigator;
class TerminalController;
} // namespace corvane::core

namespace corvane::ui {

class ProgressRing;
class ReconnectBanner;
class TerminalView;

// The terminal page: a dark title bar with back, reconnect and clear, and the terminal view
// filling the rest. It takes the keyboard focus once it has been drawn. While the connection
// is down, a banner under the title bar says so and offers to reconnect at once or stop.
class TerminalScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalScreen)

public:
    TerminalScreen(core::TerminalController &controller,
                   core::Navigator &navigator,
                   QWidget *parent = nullptr);

    TerminalView *view() const { return m_view; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *clearButton() const { return m_clear; }
    ReconnectBanner *reconnectBanner() const { return m_banner; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTitleBar(core::Navigator &navigator);
    void render();

    core::TerminalController &m_controller;
    TerminalView *m_view = nullptr;
    ProgressRing *m_progress = nullptr;
    ReconnectBanner *m_banner = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_clear = nullptr;
    bool m_focusRequested = false;
};

} // namespace corvane::ui
