#pragma once

#include <QObject>

namespace corvane::ui {
class MainWindow;
}

namespace corvane::app {

// Tells, as info messages of the "corvane.startup.timing" category (off unless the logging rules
// turn them on), when the window is first painted and when it is first painted on the home
// route: the moments the start-up benchmark times from outside.
class StartupReport final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupReport)

public:
    // Does nothing while the category's info messages are off.
    static void watch(ui::MainWindow &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit StartupReport(ui::MainWindow &window);

    bool m_framed = false;
    bool m_home = false;
};

} // namespace corvane::app
