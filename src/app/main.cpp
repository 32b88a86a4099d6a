#include "app/application.h"

#include "core/app/failure.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLocale>

#include <cstdio>

namespace {

QCoro::Task<> startOrQuit(corvane::app::Application &application)
{
    try {
        co_await application.start();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Corvane could not start: %s\n",
                     qPrintable(corvane::core::failureText(error)));
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    // The interface has no translations: numbers and dates are always written the US way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    using corvane::core::AppConfig;
    corvane::app::Application application(app,
                                          AppConfig::load(AppConfig::defaultConfigFilePath()),
                                          corvane::app::AppPaths::standard());
    startOrQuit(application);
    return QApplication::exec();
}
