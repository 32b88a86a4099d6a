#include "app/application.h"

#include "core/app/failure.h"
#include "core/app/single_instance.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLocale>

#include <cstdio>

namespace {

QCoro::Task<> startOrQuit(corvane::app::Application &application)
{
    try {
        auto starting = application.start();
        co_await starting;
    } catch (const std::exception &error) {
        std::fprintf(
            stderr, "Corvane could not start: %s\n", qPrintable(corvane::core::failureText(error)));
        QCoreApplication::exit(1);
    }
}

// A later copy only asks the running one to come to the front, then ends.
QCoro::Task<> activateAndQuit(corvane::core::SingleInstance &instance)
{
    auto activating = instance.activateRunning();
    co_await activating;
    // Queued: the whole exchange may finish before the event loop has even started.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    // The interface has no translations: numbers and dates are always written the US way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    // A second copy on the same data folder only brings the first one forward, before it has
    // touched the store.
    const auto paths = corvane::app::AppPaths::standard();
    corvane::core::SingleInstance instance(paths.dataDir);
    if (instance.acquire() == corvane::core::SingleInstance::Outcome::alreadyRunning) {
        activateAndQuit(instance);
        return QApplication::exec();
    }

    using corvane::core::AppConfig;
    corvane::app::Application application(
        app, AppConfig::load(AppConfig::defaultConfigFilePath()), paths);
    QObject::connect(&instance,
                     &corvane::core::SingleInstance::activationRequested,
                     &application,
                     &corvane::app::Application::bringToFront);
    startOrQuit(application);
    return QApplication::exec();
}
