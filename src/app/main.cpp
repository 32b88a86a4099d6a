#include "app/application.h"

#include "core/app/command_line.h"
#include "core/app/core_dumps.h"
#include "core/app/failure.h"
#include "core/app/single_instance.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLocale>

#include <cstdio>

namespace {

using corvane::core::CommandLine;

// What a shell or a launcher needs back: 0 after --help and --version, 2 for arguments that
// cannot be followed.
constexpr int usageError = 2;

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

// A later copy only hands its arguments to the running one, which comes to the front, then
// ends.
QCoro::Task<> activateAndQuit(corvane::core::SingleInstance &instance, QStringList arguments)
{
    auto activating = instance.activateRunning(std::move(arguments));
    const bool reached = co_await activating;
    if (!reached)
        std::fprintf(stderr, "Corvane is running but did not answer.\n");
    // Queued: the whole exchange may finish before the event loop has even started.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [reached] { QCoreApplication::exit(reached ? 0 : 1); },
        Qt::QueuedConnection);
}

void describeProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
}

// --help and --version are answered before any window system is touched, so they work on a
// console without a display.
std::optional<int> answerWithoutWindow(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    if (!line.wantsHelp() && !line.wantsVersion())
        return std::nullopt;
    QCoreApplication console(argc, argv);
    describeProgram();
    const QString text = line.wantsHelp() ? CommandLine::helpText()
                                          : CommandLine::versionText() + QLatin1Char('\n');
    std::fputs(qPrintable(text), stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything can load a password, a key or the sign-in token into memory.
    if (!corvane::core::disableCoreDumps())
        std::fprintf(stderr, "corvane: core dumps could not be switched off\n");

    if (const std::optional<int> exitCode = answerWithoutWindow(argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    describeProgram();
    // The interface has no translations: numbers and dates are always written the US way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Parsed after the toolkit has taken its own options (-platform and the like) out.
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    if (!line.error().isEmpty()) {
        std::fprintf(stderr,
                     "corvane: %s\nTry 'corvane --help' for more information.\n",
                     qPrintable(line.error()));
        return usageError;
    }

    // A second copy on the same data folder only brings the first one forward, before it has
    // touched the store.
    const auto paths = corvane::app::AppPaths::standard();
    corvane::core::SingleInstance instance(paths.dataDir);
    if (instance.acquire() == corvane::core::SingleInstance::Outcome::alreadyRunning) {
        activateAndQuit(instance, QCoreApplication::arguments().mid(1));
        return QApplication::exec();
    }

    using corvane::core::AppConfig;
    corvane::app::Application application(
        app, AppConfig::load(AppConfig::defaultConfigFilePath()), paths);
    QObject::connect(&instance,
                     &corvane::core::SingleInstance::activationRequested,
                     &application,
                     &corvane::app::Application::followLaterCopy);
    startOrQuit(application);
    if (line.openRequest())
        application.openPage(*line.openRequest());
    return QApplication::exec();
}
