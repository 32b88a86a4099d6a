#include "app/startup_report.h"

#include "core/app/route_names.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"

#include <QEvent>
#include <QLoggingCategory>

namespace corvane::app {

namespace {
Q_LOGGING_CATEGORY(lcTiming, "corvane.startup.timing", QtWarningMsg)
}

void StartupReport::watch(ui::MainWindow &window)
{
    if (lcTiming().isInfoEnabled())
        new StartupReport(window);
}

StartupReport::StartupReport(ui::MainWindow &window)
    : QObject(&window)
{
    window.installEventFilter(this);
    connect(&window.router(), &ui::Router::routeChanged, this, [this](const QString &route) {
        m_home = route == core::routes::home;
    });
}

bool StartupReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (!m_framed) {
            m_framed = true;
            qCInfo(lcTiming) << "first frame";
        }
        if (m_home) {
            qCInfo(lcTiming) << "home frame";
            watched->removeEventFilter(this);
            deleteLater();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane::app
