#pragma once

#include <QObject>

namespace corvane::ui {
class MainWindow;
}

namespace corvane::app {

// Tells, as info messages of the "corvane.startup.timing" category (off unless the logging rules
// turn them on), when the window's first frame has been drawn and when drawing the home screen
// begins: the moments the start-up benchmark times and reads memory at from outside.
class StartupReport final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupReport)

public:
    // Does nothing while the category's info messages are off.
    static void watch(ui::MainWindow &window);

    ~StartupReport() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit StartupReport(ui::MainWindow &window);

    ui::MainWindow &m_window;
    bool m_painted = false; // during the first frame
    bool m_framed = false;
    bool m_home = false;
};

} // namespace corvane::app
