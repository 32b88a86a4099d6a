#pragma once

#include <QObject>

namespace corvane::ui {
class MainWindow;
}

namespace corvane::app {

// Says when the window's first frame has been drawn, so that the slow part of the start can
// wait until something is on screen. As info messages of the "corvane.startup.timing" category
// (off unless the logging rules turn them on) it also tells that moment and when drawing the
// home screen begins: the moments the start-up benchmark times and reads memory at from outside.
class StartupReport final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupReport)

public:
    // Watches the window until its first frame (or, with the timing messages on, its home
    // frame); owned by the window.
    static StartupReport *watch(ui::MainWindow &window);

    ~StartupReport() override;

    bool framed() const { return m_framed; }

Q_SIGNALS:
    void firstFrameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit StartupReport(ui::MainWindow &window);

    ui::MainWindow &m_window;
    bool m_painted = false; // during the first frame
    bool m_framed = false;
    bool m_home = false;
    bool m_timed = false;
};

} // namespace corvane::app
