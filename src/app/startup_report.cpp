#include "app/startup_report.h"

#include "core/app/route_names.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

namespace corvane::app {

namespace {
Q_LOGGING_CATEGORY(lcTiming, "corvane.startup.timing", QtWarningMsg)
}

StartupReport *StartupReport::watch(ui::MainWindow &window)
{
    return new StartupReport(window);
}

StartupReport::StartupReport(ui::MainWindow &window)
    : QObject(&window)
    , m_window(window)
    , m_timed(lcTiming().isInfoEnabled())
{
    // The native window exists only once the window is shown: its events are watched from
    // the application.
    QCoreApplication::instance()->installEventFilter(this);
    connect(&window.router(), &ui::Router::routeChanged, this, [this](const QString &route) {
        m_home = route == core::routes::home;
    });
}

StartupReport::~StartupReport()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool StartupReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == &m_window) {
        m_painted = true;
        if (m_home) {
            // Drawing the home screen has begun; what it holds is built by now.
            m_home = false;
            qCInfo(lcTiming) << "home frame";
            deleteLater();
        }
        return false;
    }
    if (m_framed || event->type() != QEvent::Expose || watched != m_window.windowHandle())
        return false;
    // The first frame is painted and flushed while the native window handles its expose event:
    // it is handled here, so that the moment told is the frame's end.
    m_painted = false;
    watched->event(event);
    if (m_painted) {
        m_framed = true;
        qCInfo(lcTiming) << "first frame";
        Q_EMIT firstFrameDrawn();
        // Every event of the program passes the filter: without the timing messages nothing is
        // left to watch for. The object itself stays, since whoever awaits the signal is resumed
        // through it.
        if (!m_timed)
            QCoreApplication::instance()->removeEventFilter(this);
    }
    return true;
}

} // namespace corvane::app
