/*
 * Connects each route of the router to a function that builds its screen. Some routes also get a
 * binding, which registers the controllers that their screen then finds. plug() runs
 * registerControllers() first, so the controllers shared by the whole program are in the
 * application registry before any route is filled in. Page screens reach controllers through
 * find(), which always uses that application registry; session and script screens read
 * context.registry, which their bind function filled. Each SSHService comes fresh from newSsh(),
 * and all of them are built with the same host-key settings taken from the paths.
 */
#include "app/app_screens.h"

#include "core/account/auth_controller.h"
#include "core/account/auth_service.h"
#include "core/account/avatar_fetcher.h"
#include "core/account/google_sign_in_service.h"
#include "core/account/profile_controller.h"
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/database/database_controller.h"
#include "core/database/ssh_database_session.h"
#include "core/files/file_manager_controller.h"
#include "core/files/sftp_file_session.h"
#include "core/history/history_controller.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/ssh_monitoring_session.h"
#include "core/records/storage_service.h"
#include "core/scripts/script_controller.h"
#include "core/scripts/script_storage_service.h"
#include "core/scripts/ssh_script_uploader.h"
#include "core/servers/server_controller.h"
#include "core/settings/data_reset.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/shortcuts/shortcut_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/sync/backend_client.h"
#include "core/terminal/terminal_controller.h"
#include "ui/account/login_screen.h"
#include "ui/account/profile_page.h"
#include "ui/app/app_routes.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/system_clipboard.h"
#include "ui/app/widget_dialogs.h"
#include "ui/database/database_screen.h"
#include "ui/database/query_view.h"
#include "ui/database/widget_database_dialogs.h"
#include "ui/database/widget_record_dialogs.h"
#include "ui/files/file_manager_screen.h"
#include "ui/files/widget_file_dialogs.h"
#include "ui/history/history_screen.h"
#include "ui/home/home_screen.h"
#include "ui/monitoring/monitoring_screen.h"
#include "ui/scripts/scripts_screen.h"
#include "ui/scripts/widget_script_dialogs.h"
#include "ui/servers/add_server_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/shortcuts/shortcuts_screen.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"
#include "ui/workspace/workspace_keys.h"

#include <QTimer>

namespace corvane::app {

using namespace corvane::core;
using ui::RouteContext;

namespace {

// Controllers of a page are built again on every visit.
constexpr bool perVisit = true;

} // namespace

// Every factory and binding registered below captures this, so this object must stay alive for as
// long as the registry or the route table may call them.
AppScreens::AppScreens(Sources sources)
    : m_sources(std::move(sources))
{}

// Always looks in the application registry from the sources, never in a session's; session
// controllers are looked up through context.registry instead.
template<class T>
T &AppScreens::find() const
{
    return m_sources.registry.find<T>();
}

// A route gets an empty binding when its table entry names none, and it opens as a page unless the
// entry says session.
void AppScreens::plug()
{
    registerControllers();

    using Screen = QWidget *(AppScreens::*)(const RouteContext &);
    using Binding = void (AppScreens::*)(const RouteContext &);
    // A session opens in a tab of the workspace; its controllers live in that tab's registry.
    enum class Opens { page, session };
    // Entries that give only a route and a screen take the defaults here: no binding, and opened
    // as a page.
    struct Plug
    {
        const QString &route;
        Screen screen;
        Binding binding = nullptr;
        Opens opens = Opens::page;
    };
    // addServer and editServer build the same form, which receives the route's argument. scripts
    // has a binding but opens as a page, so its controller goes into whatever registry its context
    // carries.
    const Plug table[] = {
        {routes::login, &AppScreens::login},
        {routes::home, &AppScreens::home},
        {routes::settings, &AppScreens::settings},
        {routes::addServer, &AppScreens::serverForm},
        {routes::editServer, &AppScreens::serverForm},
        {routes::terminal, &AppScreens::terminal, &AppScreens::bindTerminal, Opens::session},
        {routes::monitoring, &AppScreens::monitoring, &AppScreens::bindMonitoring, Opens::session},
        {routes::fileManager,
         &AppScreens::fileManager,
         &AppScreens::bindFileManager,
         Opens::session},
        {routes::shortcuts, &AppScreens::shortcuts},
        {routes::history, &AppScreens::history},
        {routes::scripts, &AppScreens::scripts, &AppScreens::bindScripts},
        {routes::database, &AppScreens::database, &AppScreens::bindDatabase, Opens::session},
    };
    ui::AppRoutes &routeTable = m_sources.window.router().routes();
    for (const Plug &plug : table) {
        ui::AppRoutes::Binding binding;
        // The member-function pointer is copied into the closure and called on this when the route
        // is bound.
        if (plug.binding)
            binding = [this, bind = plug.binding](const RouteContext &context) {
                (this->*bind)(context);
            };
        // The screen closure does the same for the factory, returning the widget it builds.
        routeTable.setScreen(
            plug.route,
            [this, screen = plug.screen](const RouteContext &context) {
                return (this->*screen)(context);
            },
            std::move(binding));
        // Set for every route, so page routes are marked explicitly as not being sessions.
        routeTable.setSession(plug.route, plug.opens == Opens::session);
    }
}

// Everything here goes into the application registry, not a session's.
void AppScreens::registerControllers()
{
    auto &registry = m_sources.registry;
    auto &window = m_sources.window;
    // The only lazyPut in this file that passes recreate as false and permanent as true.
    registry.lazyPut<AuthController>(
        [this] {
            auto &registry = m_sources.registry;
            // Google sign-in is optional: when no GoogleSignInService is registered, the
            // controller gets a null pointer.
            auto *google = registry.isRegistered<GoogleSignInService>()
                               ? &registry.find<GoogleSignInService>()
                               : nullptr;
            // The last argument is true exactly when the sources carry no backend URL.
            return std::make_unique<AuthController>(
                find<AuthService>(),
                google,
                AuthController::Ports{m_sources.window.router(),
                                      m_sources.window.toaster(),
                                      &m_sources.window.dialogs()},
                m_sources.backendUrl.isEmpty());
        },
        /*recreate=*/false,
        /*permanent=*/true);
    // The profile page's controller, built with the home page and gone with it.
    registry.put(std::make_unique<AvatarFetcher>());
    // perVisit is passed as the recreate argument of every lazyPut below.
    registry.lazyPut<ProfileController>(
        [this] {
            return std::make_unique<ProfileController>(find<StorageService>(),
                                                       find<AuthController>(),
                                                       m_sources.window.dialogs(),
                                                       m_sources.window.toaster());
        },
        perVisit);
    // The server list lives with the home route and is built again when that route comes back.
    registry.lazyPut<ServerController>(
        [this] {
            // Instead of one connection, the controller gets a factory that builds a new
            // SSHService on the dialogs it is given.
            return std::make_unique<ServerController>(
                find<StorageService>(),
                find<EncryptionService>(),
                m_sources.window.router(),
                m_sources.window.toaster(),
                m_sources.window.dialogs(),
                [this](Dialogs &dialogs) { return newSsh(dialogs); });
        },
        perVisit);
    // SettingsController is registered again here on purpose: the instance from start-up stays.
    registry.lazyPut<SettingsController>(
        [this] {
            return std::make_unique<SettingsController>(find<StorageService>(),
                                                        m_sources.window.toaster());
        },
        perVisit);

    // Dialogs of the pages, drawn over the window.
    registry.put(std::make_unique<ui::WidgetFileDialogs>(window));
    // Registered under the Clipboard interface, so later lookups ask for Clipboard rather than the
    // system class.
    registry.put<Clipboard>(std::make_unique<ui::SystemClipboard>());
    // Shortcuts: registered up front for anyone to find, built when first looked up and again
    // after the page that looked it up has gone; it runs commands over a connection of its own.
    registry.lazyPut<ShortcutController>(
        [this] {
            // Each time the controller is built it gets a newly made SSHService.
            return std::make_unique<ShortcutController>(m_sources.window.toaster(),
                                                        find<StorageService>(),
                                                        find<EncryptionService>(),
                                                        newSsh());
        },
        perVisit);
    // The command history, read afresh whenever its controller is built again.
    registry.lazyPut<HistoryController>(
        [this] {
            return std::make_unique<HistoryController>(
                m_sources.window.toaster(), find<Clipboard>(), find<StorageService>());
        },
        perVisit);
    // These dialog services are built at once with put, not lazily, and are parented to the
    // window.
    registry.put(std::make_unique<ui::WidgetScriptDialogs>(window));
    registry.put(std::make_unique<ui::WidgetDatabaseDialogs>(window));
    registry.put(std::make_unique<ui::WidgetRecordDialogs>(window));
}

// Building the controller through find() has to come first, so that its ready hook is registered
// before the queued call runs all the hooks.
void AppScreens::passStartUpGate()
{
    // Looking the controller up builds it; its ready hook runs the start-up gate.
    find<AuthController>();
    // Tied to the window: a program ended before its turn comes must not run it.
    QTimer::singleShot(
        0, &m_sources.window, [&registry = m_sources.registry] { registry.runReadyHooks(); });
}

// Shares the one AuthController with the home screen, since that controller is never rebuilt.
QWidget *AppScreens::login(const RouteContext &)
{
    return new ui::LoginScreen(find<AuthController>());
}

QWidget *AppScreens::home(const RouteContext &context)
{
    // The account, settings and theme controllers are looked up so that they exist while the
    // home screen is shown.
    const auto &auth = find<AuthController>();
    find<SettingsController>();
    find<ThemeController>();
    // An empty factory is what a local-mode account passes on.
    ui::HomeScreen::PageFactory profile;
    // In local mode the placeholder says that nobody is signed in.
    if (!auth.isLocalMode()) {
        profile = [this] {
            return new ui::ProfilePage(find<ProfileController>(), find<AvatarFetcher>());
        };
    }
    // The settings page built inside home captures the context by value and is built without a
    // back button.
    return new ui::HomeScreen(
        find<ServerController>(),
        context.navigator,
        &auth,
        [this, context]() -> QWidget * { return settingsPage(context, false); },
        profile);
}

// The settings route of its own shows the same page, this time with a back button.
QWidget *AppScreens::settings(const RouteContext &context)
{
    return settingsPage(context, true);
}

// The reset gathers its lists through findBuilt rather than find, which would build a lazily
// registered controller.
QWidget *AppScreens::settingsPage(const RouteContext &context, bool withBack)
{
    auto reset = std::make_shared<DataReset>(
        find<StorageService>(), find<EncryptionService>(), context.toaster, [this] {
            auto &registry = m_sources.registry;
            return DataReset::Lists{registry.findBuilt<ServerController>(),
                                    registry.findBuilt<ShortcutController>(),
                                    registry.findBuilt<HistoryController>()};
        });
    // The scripts shortcut captures the navigator by reference, so it must not be called after
    // that navigator is gone.
    return new ui::SettingsScreen(
        find<SettingsController>(),
        find<ThemeController>(),
        std::move(reset),
        ui::SettingsScreen::Ports{context.navigator, context.toaster},
        ui::SettingsScreen::Options{
            withBack,
            [&navigator = context.navigator] { navigator.toNamed(routes::scripts); },
            m_sources.storeChooser,
            &context.dialogs});
}

// The form gets the route's argument as it is, whichever of the two server routes led here.
QWidget *AppScreens::serverForm(const RouteContext &context)
{
    return new ui::AddServerScreen(find<ServerController>(),
                                   find<EncryptionService>(),
                                   context.navigator,
                                   context.toaster,
                                   context.argument);
}

// Finds the TerminalController that bindTerminal registered in this route's registry. Font size
// and window keys are applied to the view before the screen is returned.
QWidget *AppScreens::terminal(const RouteContext &context)
{
    auto *screen
        = new ui::TerminalScreen(context.registry.find<TerminalController>(), context.navigator);
    screen->view()->setFontPixelSize(find<SettingsController>().terminalFontSize());
    screen->view()->setWindowKeys(ui::WorkspaceKeys::sequences());
    return screen;
}

// Every terminal has a connection of its own, kept in its session's registry.
void AppScreens::bindTerminal(const RouteContext &context)
{
    // put hands back a reference to the stored service. The factory captures it, so each
    // TerminalController rebuilt for this session uses the same connection.
    auto &ssh = context.registry.put(newSsh());
    // The server id is copied as a string when the route is bound, not when the controller is
    // built.
    context.registry.lazyPut<TerminalController>(
        [this, &ssh, &navigator = context.navigator, serverId = context.argument.toString()] {
            return std::make_unique<TerminalController>(
                ssh, find<StorageService>(), find<EncryptionService>(), navigator, serverId);
        },
        perVisit);
}

// Monitoring samples over an SSH connection of its own.
QWidget *AppScreens::monitoring(const RouteContext &context)
{
    // Finds the MonitoringController that bindMonitoring put in this route's registry.
    return new ui::MonitoringScreen(context.registry.find<MonitoringController>(),
                                    context.navigator);
}

void AppScreens::bindMonitoring(const RouteContext &context)
{
    // Each build makes a new SSHService inside a shared session, unlike the terminal, which keeps
    // its connection across rebuilds.
    context.registry.lazyPut<MonitoringController>(
        [this, &navigator = context.navigator, serverId = context.argument.toString()] {
            auto session = std::make_shared<SshMonitoringSession>(
                newSsh(), find<StorageService>(), find<EncryptionService>());
            return std::make_unique<MonitoringController>(navigator,
                                                          m_sources.window.toaster(),
                                                          find<StorageService>(),
                                                          serverId,
                                                          std::move(session));
        },
        perVisit);
}

// The file manager works on a connection of its own.
QWidget *AppScreens::fileManager(const RouteContext &context)
{
    // Finds the FileManagerController that bindFileManager put in this route's registry.
    return new ui::FileManagerScreen(context.registry.find<FileManagerController>(),
                                     context.navigator);
}

void AppScreens::bindFileManager(const RouteContext &context)
{
    // Each build gets its own SFTP session, owned uniquely by the controller, on a new SSHService.
    context.registry.lazyPut<FileManagerController>(
        [this, &navigator = context.navigator, serverId = context.argument.toString()] {
            auto &window = m_sources.window;
            auto session = std::make_unique<SftpFileSession>(
                newSsh(), find<StorageService>(), find<EncryptionService>());
            return std::make_unique<FileManagerController>(
                FileManagerController::Ports{
                    navigator, window.toaster(), window.dialogs(), find<ui::WidgetFileDialogs>()},
                serverId,
                std::move(session));
        },
        perVisit);
}

// Building this screen also builds the shortcut and server controllers if they are not yet built.
QWidget *AppScreens::shortcuts(const RouteContext &context)
{
    return new ui::ShortcutsScreen(find<ShortcutController>(),
                                   find<ServerController>(),
                                   context.navigator,
                                   context.toaster,
                                   find<Clipboard>());
}

// Uses the application-wide ServerController, the same one the home page shows.
QWidget *AppScreens::history(const RouteContext &context)
{
    return new ui::HistoryScreen(
        find<HistoryController>(), find<ServerController>(), context.navigator);
}

// Deployment scripts: a backend client of their own and a connection of its own for every
// upload; a created shortcut goes to the shortcut controller.
QWidget *AppScreens::scripts(const RouteContext &context)
{
    // Finds the ScriptController that bindScripts put in this route's registry.
    return new ui::ScriptsScreen(
        find<ScriptController>(), find<ServerController>(), context.navigator, context.toaster);
}

void AppScreens::bindScripts(const RouteContext &context)
{
    // The storage gets a BackendClient only when a backend URL is set; otherwise it gets a null
    // pointer. The uploader gets a factory, so each upload opens a new SSHService.
    context.registry.lazyPut<ScriptController>(
        [this] {
            auto &secureStore = m_sources.secureStore;
            const QUrl &backendUrl = m_sources.backendUrl;
            auto storage = std::make_unique<ScriptStorageService>(
                m_sources.paths.documentsDir,
                secureStore,
                backendUrl.isEmpty() ? nullptr
                                     : std::make_unique<BackendClient>(secureStore, backendUrl));
            auto uploader = std::make_unique<SshScriptUploader>(
                find<EncryptionService>(), [this] { return newSsh(); }, &find<StorageService>());
            return std::make_unique<ScriptController>(
                ScriptController::Ports{
                    m_sources.window.toaster(), find<ui::WidgetScriptDialogs>(), find<Clipboard>()},
                std::move(storage),
                find<StorageService>(),
                std::move(uploader),
                [this](ShortcutModel shortcut) {
                    // The shortcut controller is looked up only when a shortcut is created, which
                    // builds it if needed.
                    find<ShortcutController>().addShortcut(std::move(shortcut));
                });
        },
        perVisit);
}

// The database browser works on a connection of its own.
QWidget *AppScreens::database(const RouteContext &context)
{
    // The route's argument is a map: host goes to the screen here, and serverId is read by
    // bindDatabase.
    return new ui::DatabaseScreen(
        context.registry.find<DatabaseController>(),
        ui::DatabaseScreen::Ports{context.navigator, context.toaster, &context.registry},
        context.argument.toMap().value(QStringLiteral("host")).toString(),
        [](DatabaseController &controller, QWidget *parent) -> QWidget * {
            return new ui::QueryView(controller, parent);
        });
}

void AppScreens::bindDatabase(const RouteContext &context)
{
    // serverId is taken from the argument map when the route is bound, and the session is shared
    // with a new SSHService.
    context.registry.lazyPut<DatabaseController>(
        [this,
         &navigator = context.navigator,
         serverId = context.argument.toMap().value(QStringLiteral("serverId")).toString()] {
            auto &window = m_sources.window;
            auto session = std::make_shared<SshDatabaseSession>(
                newSsh(), find<StorageService>(), find<EncryptionService>());
            return std::make_unique<DatabaseController>(
                DatabaseController::Ports{navigator,
                                          window.toaster(),
                                          find<ui::WidgetDatabaseDialogs>(),
                                          find<ui::WidgetRecordDialogs>()},
                serverId,
                std::move(session),
                find<EncryptionService>(),
                find<StorageService>());
        },
        perVisit);
}

// Each call makes a separate service, all remembering host keys in the same known-hosts file from
// the paths.
std::unique_ptr<SSHService> AppScreens::newSsh(Dialogs &dialogs) const
{
    return std::make_unique<SSHService>(dialogs, m_sources.paths.sshSettings());
}

// Without dialogs given, the window's dialogs answer the connection's questions.
std::unique_ptr<SSHService> AppScreens::newSsh() const
{
    return newSsh(m_sources.window.dialogs());
}

} // namespace corvane::app
