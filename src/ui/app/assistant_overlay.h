#pragma once

#include <QWidget>

class QToolButton;

namespace corvane::ui {

// The layer above every page that holds the assistant: a floating button in the bottom-right
// corner and, once plugged in, the panel it opens. Its mask follows what it shows, so
// everywhere else clicks and hovering go straight to the page underneath.
class AssistantOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssistantOverlay)

public:
    explicit AssistantOverlay(QWidget *parent = nullptr);

    // Shown above the button while open; the overlay takes ownership.
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }
    QToolButton *toggleButton() const { return m_button; }

    bool isPanelOpen() const;
    // The panel is 420 wide, or the window's width less the margins in a narrow window.
    static int panelWidthFor(int windowWidth);
    void setPanelOpen(bool open);

Q_SIGNALS:
    void panelToggled(bool open);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void updateMask();
    void refreshButtonIcon();

    QToolButton *m_button;
    QWidget *m_panel = nullptr;
};

} // namespace corvane::ui
