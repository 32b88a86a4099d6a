#include "app/application.h"

#include "core/account/auth_controller.h"
#include "core/account/auth_service.h"
#include "core/account/avatar_fetcher.h"
#include "core/account/google_sign_in_service.h"
#include "core/account/profile_controller.h"
#include "core/app/command_line.h"
#include "core/app/failure.h"
#include "core/app/page_opener.h"
#include "core/app/route_names.h"
#include "core/assistant/ai_api_service.h"
#include "core/assistant/ai_chat_controller.h"
#include "core/assistant/ai_service.h"
#include "core/database/database_controller.h"
#include "core/database/ssh_database_session.h"
#include "core/files/file_manager_controller.h"
#include "core/files/sftp_file_session.h"
#include "core/history/history_controller.h"
#include "core/monitoring/monitoring_controller.h"
#include "core/monitoring/ssh_monitoring_session.h"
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
#include "core/storage/keychain_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/storage/secrets_mover.h"
#include "core/storage/secure_store_chooser.h"
#include "core/storage/storage_service.h"
#include "core/storage/vault_file.h"
#include "core/storage/vault_file_secure_store.h"
#include "core/sync/backend_client.h"
#include "core/terminal/terminal_controller.h"
#include "ui/account/login_screen.h"
#include "ui/account/profile_page.h"
#include "ui/app/app_routes.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/system_browser.h"
#include "ui/app/system_clipboard.h"
#include "ui/app/widget_dialogs.h"
#include "ui/assistant/ai_chat_widget.h"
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
#include "ui/splash/splash_screen.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcStartup, "corvane.startup")

namespace corvane::app {

using namespace corvane::core;

namespace {

// The scrambler's key text is a deployment setting. Without one in the environment, this
// installation makes its own once and keeps it in the keyring (apart from the credentials, so
// clearing them keeps the key that reads the stored records).
const QString scramblerKeyEntry = QStringLiteral("scrambler_key");
constexpr int generatedKeyLength = 25;

QString generatedKeyText()
{
    static const QString alphabet
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString key;
    for (int i = 0; i < generatedKeyLength; ++i)
        key += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return key;
}

// Every SSH service of the program remembers host keys in the same file.
SshSettings sshSettingsFor(const AppPaths &paths)
{
    SshSettings settings;
    settings.knownHostsFile = paths.dataDir + QStringLiteral("/known_hosts");
    return settings;
}

} // namespace

AppPaths AppPaths::standard()
{
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
}

Application::Application(QApplication &app, AppConfig config, AppPaths paths, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_config(std::move(config))
    , m_paths(std::move(paths))
    , m_registry(std::make_unique<ServiceRegistry>())
{}

Application::~Application()
{
    // Screens hold references to controllers: the window goes before the registry, which holds
    // the services that use the backend client.
    m_pageOpener.reset();
    m_window.reset();
    m_registry.reset();
    m_backend.reset();
}

void Application::openPage(const core::OpenRequest &request)
{
    if (m_pageOpener)
        m_pageOpener->open(request);
}

void Application::followLaterCopy(const QStringList &arguments)
{
    bringToFront();
    const CommandLine line = CommandLine::parse(QStringList{QString()} + arguments);
    if (line.openRequest())
        openPage(*line.openRequest());
}

void Application::bringToFront()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

QCoro::Task<> Application::chooseSecureStore()
{
    const QString vaultPath = m_paths.dataDir + QStringLiteral("/vault.bin");
    const QString &credentialsService = m_paths.keyringService;
    const QString settingsService = credentialsService + QStringLiteral(" settings");
    m_storeChooser
        = std::make_unique<SecureStoreChooser>(vaultPath,
                                               settingsService,
                                               std::chrono::seconds(10),
                                               m_paths.dataDir + QStringLiteral("/store.json"));
    const SecureStoreChooser &chooser = *m_storeChooser;
    auto choosing = chooser.choose();
    auto choice = co_await choosing;
    // The keyring holds the secrets: never a new vault in its place, whatever the wait.
    while (choice == SecureStoreChooser::Choice::keychainNotAnswering) {
        auto asking = m_window->dialogs().confirm(
            QStringLiteral("The keyring does not answer"),
            QStringLiteral("Corvane keeps your saved passwords and your sign-in in the desktop "
                           "keyring, which does not answer. Start or unlock it, then retry. "
                           "Without it, saved passwords cannot be used in this run."),
            QStringLiteral("Retry"),
            QStringLiteral("Continue without it"));
        const bool retry = co_await asking;
        if (!retry) {
            m_problems << QStringLiteral("The keyring does not answer: saved passwords cannot "
                                         "be read or saved until it does.");
            break;
        }
        auto choosingAgain = chooser.choose();
        choice = co_await choosingAgain;
    }
    if (choice != SecureStoreChooser::Choice::vaultFile) {
        m_secureStore = std::make_unique<KeychainSecureStore>(credentialsService);
        m_settingsStore = std::make_unique<KeychainSecureStore>(settingsService);
        // A vault file from before the choice was remembered: the keyring stays the truth.
        if (choice == SecureStoreChooser::Choice::keychain && QFile::exists(vaultPath)) {
            auto offering = offerLeftOverVault(chooser);
            co_await offering;
        }
        // Asked for in the settings; made once the records that name the secrets are read.
        // A keyring that does not answer keeps the request for a start where it does.
        m_moveToVault
            = choice == SecureStoreChooser::Choice::keychain && chooser.vaultMovePending();
        co_return;
    }
    // One file and one master password for both, in sections named like the keyring services.
    m_vault = std::make_unique<VaultFile>(vaultPath, m_window->dialogs());
    m_secureStore = std::make_unique<VaultFileSecureStore>(*m_vault, credentialsService);
    m_settingsStore = std::make_unique<VaultFileSecureStore>(*m_vault, settingsService);
    if (!QFile::exists(vaultPath) || chooser.keyringOfferDeclined())
        co_return;
    // A short probe: a keyring that is slow today is offered on another start.
    const SecureStoreChooser quickProbe(vaultPath, settingsService, std::chrono::seconds(3));
    auto probing = quickProbe.keychainAnswers();
    const bool keyringAnswers = co_await probing;
    if (keyringAnswers) {
        auto offering = offerKeyring(chooser);
        co_await offering;
    }
}

QCoro::Task<> Application::offerKeyring(const SecureStoreChooser &chooser)
{
    auto asking = m_window->dialogs().confirm(
        QStringLiteral("Move your secrets to the keyring?"),
        QStringLiteral("Your saved passwords and your sign-in are in Corvane's vault file, and "
                       "the desktop keyring now answers. Corvane can move them into the keyring, "
                       "check each one, and then delete the vault file. If you keep the vault "
                       "file, Corvane will not ask again."),
        QStringLiteral("Move to the keyring"),
        QStringLiteral("Keep the vault file"));
    const bool move = co_await asking;
    if (!move) {
        chooser.declineKeyringOffer();
        co_return;
    }
    const QString &credentialsService = m_paths.keyringService;
    auto keyringSecrets = std::make_unique<KeychainSecureStore>(credentialsService);
    auto keyringSettings
        = std::make_unique<KeychainSecureStore>(credentialsService + QStringLiteral(" settings"));
    SecretsMover mover(chooser, m_vault->path());
    auto moving = mover.moveToKeyring({{m_secureStore.get(), keyringSecrets.get(), {}},
                                       {m_settingsStore.get(), keyringSettings.get(), {}}},
                                      SecureStoreMigration::Existing::replace,
                                      [this, &keyringSecrets, &keyringSettings] {
                                          // The vault's stores go before the vault they point into.
                                          m_secureStore = std::move(keyringSecrets);
                                          m_settingsStore = std::move(keyringSettings);
                                          m_vault.reset();
                                      });
    try {
        const qsizetype moved = co_await moving;
        qCInfo(lcStartup) << moved << "secrets moved to the keyring";
        m_notes << QStringLiteral("Your secrets were moved to the keyring");
    } catch (const std::exception &error) {
        m_problems << QStringLiteral("Your secrets stay in the vault file: moving them to the "
                                     "keyring failed (%1).")
                          .arg(failureText(error));
    }
}

QCoro::Task<> Application::offerLeftOverVault(const SecureStoreChooser &chooser)
{
    auto asking = m_window->dialogs().confirm(
        QStringLiteral("Move the old vault file to the keyring?"),
        QStringLiteral("Your secrets are in the desktop keyring, but an older vault file of "
                       "Corvane's is still here and is not used. Corvane can copy the entries "
                       "the keyring lacks from it, check each one, and then delete the vault "
                       "file."),
        QStringLiteral("Move to the keyring"),
        QStringLiteral("Not now"));
    const bool move = co_await asking;
    if (!move)
        co_return;
    const QString &credentialsService = m_paths.keyringService;
    const QString settingsService = credentialsService + QStringLiteral(" settings");
    VaultFile vault(m_paths.dataDir + QStringLiteral("/vault.bin"), m_window->dialogs());
    VaultFileSecureStore vaultSecrets(vault, credentialsService);
    VaultFileSecureStore vaultSettings(vault, settingsService);
    SecretsMover mover(chooser, vault.path());
    auto moving = mover.moveToKeyring(
        {{&vaultSecrets, m_secureStore.get(), {}}, {&vaultSettings, m_settingsStore.get(), {}}},
        SecureStoreMigration::Existing::keep,
        {});
    try {
        const qsizetype moved = co_await moving;
        qCInfo(lcStartup) << moved << "secrets of the old vault file moved to the keyring";
        m_notes << QStringLiteral("The old vault file was moved to the keyring");
    } catch (const std::exception &error) {
        m_problems << QStringLiteral("The old vault file stays: moving it to the keyring "
                                     "failed (%1).")
                          .arg(failureText(error));
    }
}

QCoro::Task<> Application::moveSecretsToVault()
{
    m_moveToVault = false;
    // The keyring lists only the entries written since it kept a list; the records name the
    // others.
    QStringList secretKeys = {BackendClient::tokenKey, BackendClient::tokenOriginKey};
    const nlohmann::ordered_json servers = m_store->value("servers");
    for (const auto &server : servers) {
        const auto id = server.is_object() ? server.find("id") : server.end();
        if (id == server.end() || !id->is_string())
            continue;
        const QString serverId = QString::fromStdString(id->get<std::string>());
        for (const char *secret :
             {"password_%1", "private_key_%1", "passphrase_%1", "mysql_%1_password"})
            secretKeys << QString::fromLatin1(secret).arg(serverId);
    }
    ScriptStorageService scripts(
        m_paths.documentsDir, *m_secureStore, static_cast<BackendClient *>(nullptr));
    auto loadingScripts = scripts.loadTemplates();
    const QList<ScriptTemplateModel> templates = co_await loadingScripts;
    for (const ScriptTemplateModel &script : templates) {
        if (script.id)
            secretKeys << ScriptStorageService::tokenKey(*script.id);
    }
    const QStringList settingsKeys = {scramblerKeyEntry, AiApiService::tokenKey};

    const QString &credentialsService = m_paths.keyringService;
    auto vault = std::make_unique<VaultFile>(m_paths.dataDir + QStringLiteral("/vault.bin"),
                                             m_window->dialogs());
    std::unique_ptr<SecureStore> vaultSecrets
        = std::make_unique<VaultFileSecureStore>(*vault, credentialsService);
    std::unique_ptr<SecureStore> vaultSettings = std::make_unique<VaultFileSecureStore>(
        *vault, credentialsService + QStringLiteral(" settings"));
    SecretsMover mover(*m_storeChooser, vault->path());
    auto moving = mover.moveToVault({{m_secureStore.get(), vaultSecrets.get(), secretKeys},
                                     {m_settingsStore.get(), vaultSettings.get(), settingsKeys}});
    try {
        const qsizetype moved = co_await moving;
        qCInfo(lcStartup) << moved << "secrets moved to the vault file";
        m_vault = std::move(vault);
        m_secureStore = std::move(vaultSecrets);
        m_settingsStore = std::move(vaultSettings);
        m_notes << QStringLiteral("Your secrets were moved to a vault file");
    } catch (const std::exception &error) {
        m_problems << QStringLiteral("Your secrets stay in the keyring: moving them to a vault "
                                     "file failed (%1).")
                          .arg(failureText(error));
    }
}

QCoro::Task<QString> Application::scramblerKey()
{
    if (!m_config.scramblerKey.isEmpty())
        co_return m_config.scramblerKey;
    try {
        auto reading = m_settingsStore->read(scramblerKeyEntry);
        const auto stored = co_await reading;
        if (stored && !stored->isEmpty())
            co_return *stored;
        const QString key = generatedKeyText();
        auto writing = m_settingsStore->write(scramblerKeyEntry, key);
        co_await writing;
        co_return key;
    } catch (const std::exception &error) {
        // The vault cannot be opened (or was left locked): no secret can be kept in this run,
        // and saving one will say so.
        m_problems << failureText(error);
        co_return QString();
    }
}

QCoro::Task<> Application::start()
{
    m_window = std::make_unique<ui::MainWindow>(*m_registry, ui::AppRoutes());
    auto &window = *m_window;
    // Pages asked for on the command line open once the user is past the splash and sign-in.
    m_pageOpener = std::make_unique<PageOpener>(
        [this] { return m_registry->find<StorageService>().getAllServers(); },
        window.router(),
        window.toaster());
    connect(&window.router(), &ui::Router::routeChanged, this, [this](const QString &route) {
        m_pageOpener->setReady(route != routes::splash && route != routes::login);
    });
    // Chosen before anything else, so that whatever start-up reads secrets finds the store.
    auto choosing = chooseSecureStore();
    co_await choosing;

    auto opening = PreferenceStore::open(m_paths.dataDir + QStringLiteral("/store.json"));
    m_store = co_await opening;
    if (!m_store->recoveryNote().isEmpty())
        m_problems << m_store->recoveryNote();
    if (m_moveToVault) {
        auto moving = moveSecretsToVault();
        co_await moving;
    }

    auto &storage = m_registry->put(std::make_unique<StorageService>(
        *m_store, m_paths.documentsDir, backendClient(), *m_secureStore));
    auto readingKey = scramblerKey();
    const QString keyText = co_await readingKey;
    m_registry->put(std::make_unique<EncryptionService>(*m_secureStore, keyText));
    auto movingSecrets = storage.moveSecretsToVault(*m_secureStore);
    co_await movingSecrets;
    // The assistant's token: the environment's, else the one kept with the other settings.
    auto &ai = m_registry->put(std::make_unique<AiService>(std::make_unique<AiApiService>(
        m_config.aiEndpointUrl, m_config.aiToken, m_settingsStore.get())));
    if (const QString problem = AiApiService::endpointProblem(m_config.aiEndpointUrl);
        !m_config.aiEndpointUrl.isEmpty() && !problem.isEmpty())
        m_problems << problem;
    m_registry->put(std::make_unique<AuthService>(*m_secureStore, storage, backendClient()));
    registerSignIn();
    // A clipboard of its own: the shared one is registered with the screens, after the fixed
    // start-up order.
    m_assistantClipboard = std::make_unique<ui::SystemClipboard>();
    auto &assistant = m_registry->put(
        std::make_unique<AiChatController>(ai, window.toaster(), *m_assistantClipboard));
    new ui::AiChatWidget(window.assistantOverlay(), assistant);
    auto &settings
        = m_registry->put(std::make_unique<SettingsController>(storage, window.toaster()));
    m_registry->put(std::make_unique<SSHService>(window.dialogs(), sshSettingsFor(m_paths)));

    // The root of the interface: the theme follows the dark-mode preference from here on.
    auto &theme = m_registry->put(std::make_unique<ThemeController>(settings));
    m_themeApplier = std::make_unique<ui::ThemeApplier>(m_app);
    m_themeApplier->follow(theme);

    registerAppBindings();
    plugScreens();
    window.show();
    window.start(routes::splash);
    tellAboutProblems();
}

BackendClient *Application::backendClient()
{
    if (m_backend || m_config.isLocalMode())
        return m_backend.get();
    const QString refusal = BackendClient::refusalOf(m_config.backendBaseUrl);
    if (!refusal.isEmpty()) {
        m_problems << refusal + QStringLiteral("; working without the account backend.");
        m_config.backendBaseUrl.clear();
        return nullptr;
    }
    m_backend = std::make_unique<BackendClient>(*m_secureStore, m_config.backendBaseUrl);
    return m_backend.get();
}

void Application::registerSignIn()
{
    if (m_config.isLocalMode())
        return;
    SignInSettings settings;
    if (!m_config.oauthAuthorizationUrl.isEmpty())
        settings.authorizationUrl = m_config.oauthAuthorizationUrl;
    if (!m_config.oauthTokenUrl.isEmpty())
        settings.tokenUrl = m_config.oauthTokenUrl;
    if (m_config.oauthRedirectPort != 0)
        settings.redirectPort = m_config.oauthRedirectPort;
    settings.clientId = m_config.oauthClientId;
    settings.clientSecret = m_config.oauthClientSecret;
    if (!m_browser) {
        m_systemBrowser = std::make_unique<ui::SystemBrowser>();
        m_browser = m_systemBrowser.get();
    }
    m_registry->put(std::make_unique<GoogleSignInService>(settings, *m_browser));
}

void Application::registerAppBindings()
{
    auto &registry = *m_registry;
    auto &navigator = m_window->router();
    const bool localMode = m_config.isLocalMode();
    auto &toaster = m_window->toaster();
    auto &dialogs = m_window->dialogs();
    registry.lazyPut<AuthController>(
        [&registry, &navigator, &toaster, &dialogs, localMode] {
            auto *google = registry.isRegistered<GoogleSignInService>()
                               ? &registry.find<GoogleSignInService>()
                               : nullptr;
            return std::make_unique<AuthController>(
                registry.find<AuthService>(),
                google,
                AuthController::Ports{navigator, toaster, &dialogs},
                localMode);
        },
        /*recreate=*/false,
        /*permanent=*/true);
    // The profile page's controller, built with the home page and gone with it.
    auto &window = *m_window;
    registry.put(std::make_unique<AvatarFetcher>());
    registry.lazyPut<ProfileController>(
        [&registry, &window] {
            return std::make_unique<ProfileController>(registry.find<StorageService>(),
                                                       registry.find<AuthController>(),
                                                       window.dialogs(),
                                                       window.toaster());
        },
        /*recreate=*/true);
    // The server list lives with the home route and is built again when that route comes back.
    registry.lazyPut<ServerController>(
        [&registry, &window, ssh = sshSettingsFor(m_paths)] {
            return std::make_unique<ServerController>(
                registry.find<StorageService>(),
                registry.find<EncryptionService>(),
                window.router(),
                window.toaster(),
                window.dialogs(),
                [ssh](Dialogs &dialogs) { return std::make_unique<SSHService>(dialogs, ssh); });
        },
        /*recreate=*/true);
    // SettingsController is registered again here on purpose: the instance from start-up stays.
    registry.lazyPut<SettingsController>(
        [&registry, &window] {
            return std::make_unique<SettingsController>(registry.find<StorageService>(),
                                                        window.toaster());
        },
        /*recreate=*/true);
}

void Application::plugScreens()
{
    auto &registry = *m_registry;
    m_window->router().routes().setScreen(routes::splash, [&registry](const ui::RouteContext &) {
        return new ui::SplashScreen([&registry] {
            // Looking the controller up builds it; its ready hook runs the start-up gate.
            registry.find<AuthController>();
            QTimer::singleShot(0, [&registry] { registry.runReadyHooks(); });
        });
    });

    // The terminal: a controller per visit on the shared SSH service.
    m_window->router().routes().setScreen(
        routes::terminal,
        [&registry](const ui::RouteContext &context) {
            auto *screen
                = new ui::TerminalScreen(registry.find<TerminalController>(), context.navigator);
            screen->view()->setFontPixelSize(
                registry.find<SettingsController>().terminalFontSize());
            return screen;
        },
        [&window = *m_window](ServiceRegistry &routeRegistry) {
            routeRegistry.lazyPut<TerminalController>(
                [&routeRegistry, &window] {
                    return std::make_unique<TerminalController>(
                        routeRegistry.find<SSHService>(),
                        routeRegistry.find<StorageService>(),
                        routeRegistry.find<EncryptionService>(),
                        window.router());
                },
                /*recreate=*/true);
        });

    // The settings, as a page of their own and as the home screen's Settings tab.
    const auto settingsScreen = [&registry, chooser = m_storeChooser.get()](
                                    const ui::RouteContext &context, bool withBack) {
        auto reset = std::make_shared<DataReset>(registry.find<StorageService>(),
                                                 registry.find<EncryptionService>(),
                                                 context.toaster,
                                                 [&registry] {
                                                     return DataReset::Lists{
                                                         registry.findBuilt<ServerController>(),
                                                         registry.findBuilt<ShortcutController>(),
                                                         registry.findBuilt<HistoryController>()};
                                                 });
        return new ui::SettingsScreen(
            registry.find<SettingsController>(),
            registry.find<ThemeController>(),
            std::move(reset),
            ui::SettingsScreen::Ports{context.navigator, context.toaster},
            ui::SettingsScreen::Options{
                withBack,
                [&navigator = context.navigator] { navigator.toNamed(routes::scripts); },
                chooser,
                &context.dialogs});
    };
    auto &table = m_window->router().routes();
    table.setScreen(routes::login, [&registry](const ui::RouteContext &) {
        return new ui::LoginScreen(registry.find<AuthController>());
    });
    table.setScreen(routes::home, [&registry, settingsScreen](const ui::RouteContext &context) {
        // The account, settings and theme controllers are looked up so that they exist while
        // the home screen is shown.
        const auto &auth = registry.find<AuthController>();
        registry.find<SettingsController>();
        registry.find<ThemeController>();
        ui::HomeScreen::PageFactory profile;
        // In local mode the placeholder says that nobody is signed in.
        if (!auth.isLocalMode()) {
            profile = [&registry] {
                return new ui::ProfilePage(registry.find<ProfileController>(),
                                           registry.find<AvatarFetcher>());
            };
        }
        return new ui::HomeScreen(
            registry.find<ServerController>(),
            context.navigator,
            &auth,
            [context, settingsScreen]() -> QWidget * { return settingsScreen(context, false); },
            profile);
    });
    table.setScreen(routes::settings, [settingsScreen](const ui::RouteContext &context) {
        return settingsScreen(context, true);
    });
    const auto form = [&registry](const ui::RouteContext &context) -> QWidget * {
        return new ui::AddServerScreen(registry.find<ServerController>(),
                                       registry.find<EncryptionService>(),
                                       context.navigator,
                                       context.toaster,
                                       context.argument);
    };
    table.setScreen(routes::addServer, form);
    table.setScreen(routes::editServer, form);

    // Monitoring: a controller per visit, sampling over an SSH connection of its own.
    m_window->router().routes().setScreen(
        routes::monitoring,
        [&registry](const ui::RouteContext &context) {
            return new ui::MonitoringScreen(registry.find<MonitoringController>(),
                                            context.navigator);
        },
        [&window = *m_window, monitoringHosts = m_paths.dataDir + QStringLiteral("/known_hosts")](
            ServiceRegistry &routeRegistry) {
            routeRegistry.lazyPut<MonitoringController>(
                [&routeRegistry, &window, monitoringHosts] {
                    SshSettings ssh;
                    ssh.knownHostsFile = monitoringHosts;
                    auto session = std::make_shared<SshMonitoringSession>(
                        std::make_unique<SSHService>(window.dialogs(), ssh),
                        routeRegistry.find<StorageService>(),
                        routeRegistry.find<EncryptionService>());
                    return std::make_unique<MonitoringController>(
                        window.router(),
                        window.toaster(),
                        routeRegistry.find<StorageService>(),
                        std::move(session));
                },
                /*recreate=*/true);
        });

    // The file manager: a controller per visit, on a connection of its own, with dialogs drawn
    // over the window.
    auto &fileDialogs = registry.put(std::make_unique<ui::WidgetFileDialogs>(*m_window));
    m_window->router().routes().setScreen(
        routes::fileManager,
        [&registry](const ui::RouteContext &context) {
            return new ui::FileManagerScreen(registry.find<FileManagerController>(),
                                             context.navigator);
        },
        [&window = *m_window,
         &fileDialogs,
         knownHosts
         = m_paths.dataDir + QStringLiteral("/known_hosts")](ServiceRegistry &routeRegistry) {
            routeRegistry.lazyPut<FileManagerController>(
                [&routeRegistry, &window, &fileDialogs, knownHosts] {
                    SshSettings ssh;
                    ssh.knownHostsFile = knownHosts;
                    auto session = std::make_unique<SftpFileSession>(
                        std::make_unique<SSHService>(window.dialogs(), ssh),
                        routeRegistry.find<StorageService>(),
                        routeRegistry.find<EncryptionService>());
                    return std::make_unique<FileManagerController>(
                        FileManagerController::Ports{
                            window.router(), window.toaster(), window.dialogs(), fileDialogs},
                        std::move(session));
                },
                /*recreate=*/true);
        });

    // Shortcuts: registered up front for anyone to find, built when first looked up and again
    // after the page that looked it up has gone; it runs commands over a connection of its own.
    auto &clipboard = registry.put<Clipboard>(std::make_unique<ui::SystemClipboard>());
    registry.lazyPut<ShortcutController>(
        [&registry, &window = *m_window, ssh = sshSettingsFor(m_paths)] {
            return std::make_unique<ShortcutController>(
                window.toaster(),
                registry.find<StorageService>(),
                registry.find<EncryptionService>(),
                std::make_unique<SSHService>(window.dialogs(), ssh));
        },
        /*recreate=*/true);
    table.setScreen(routes::shortcuts, [&registry, &clipboard](const ui::RouteContext &context) {
        return new ui::ShortcutsScreen(registry.find<ShortcutController>(),
                                       registry.find<ServerController>(),
                                       context.navigator,
                                       context.toaster,
                                       clipboard);
    });

    // The command history, read afresh whenever its controller is built again.
    registry.lazyPut<HistoryController>(
        [&registry, &window = *m_window, &clipboard] {
            return std::make_unique<HistoryController>(
                window.toaster(), clipboard, registry.find<StorageService>());
        },
        /*recreate=*/true);
    table.setScreen(routes::history, [&registry](const ui::RouteContext &context) {
        return new ui::HistoryScreen(registry.find<HistoryController>(),
                                     registry.find<ServerController>(),
                                     context.navigator);
    });

    // Deployment scripts: a controller per visit of the page, with its own backend client and a
    // connection of its own for every upload; a created shortcut goes to the shortcut controller.
    auto &scriptDialogs = registry.put(std::make_unique<ui::WidgetScriptDialogs>(*m_window));
    m_window->router().routes().setScreen(
        routes::scripts,
        [&registry](const ui::RouteContext &context) {
            return new ui::ScriptsScreen(registry.find<ScriptController>(),
                                         registry.find<ServerController>(),
                                         context.navigator,
                                         context.toaster);
        },
        [&registry,
         &window = *m_window,
         &scriptDialogs,
         &clipboard,
         secureStore = m_secureStore.get(),
         documents = m_paths.documentsDir,
         backendUrl = m_config.backendBaseUrl,
         ssh = sshSettingsFor(m_paths)](ServiceRegistry &routeRegistry) {
            routeRegistry.lazyPut<ScriptController>(
                [&registry,
                 &routeRegistry,
                 &window,
                 &scriptDialogs,
                 &clipboard,
                 secureStore,
                 documents,
                 backendUrl,
                 ssh] {
                    auto storage = std::make_unique<ScriptStorageService>(
                        documents,
                        *secureStore,
                        backendUrl.isEmpty()
                            ? nullptr
                            : std::make_unique<BackendClient>(*secureStore, backendUrl));
                    auto uploader = std::make_unique<SshScriptUploader>(
                        routeRegistry.find<EncryptionService>(), [&window, ssh] {
                            return std::make_unique<SSHService>(window.dialogs(), ssh);
                        });
                    return std::make_unique<ScriptController>(
                        ScriptController::Ports{window.toaster(), scriptDialogs, clipboard},
                        std::move(storage),
                        routeRegistry.find<StorageService>(),
                        std::move(uploader),
                        [&registry](ShortcutModel shortcut) {
                            registry.find<ShortcutController>().addShortcut(std::move(shortcut));
                        });
                },
                /*recreate=*/true);
        });

    // The database browser: a controller per visit, on a connection of its own, with its
    // dialogs drawn over the window.
    auto &databaseDialogs = registry.put(std::make_unique<ui::WidgetDatabaseDialogs>(*m_window));
    auto &recordDialogs = registry.put(std::make_unique<ui::WidgetRecordDialogs>(*m_window));
    m_window->router().routes().setScreen(
        routes::database,
        [&registry](const ui::RouteContext &context) {
            return new ui::DatabaseScreen(
                registry.find<DatabaseController>(),
                ui::DatabaseScreen::Ports{context.navigator, context.toaster, &registry},
                context.argument.toMap().value(QStringLiteral("host")).toString(),
                [](DatabaseController &controller, QWidget *parent) -> QWidget * {
                    return new ui::QueryView(controller, parent);
                });
        },
        [&window = *m_window, &databaseDialogs, &recordDialogs, ssh = sshSettingsFor(m_paths)](
            ServiceRegistry &routeRegistry) {
            routeRegistry.lazyPut<DatabaseController>(
                [&routeRegistry, &window, &databaseDialogs, &recordDialogs, ssh] {
                    auto session = std::make_shared<SshDatabaseSession>(
                        std::make_unique<SSHService>(window.dialogs(), ssh),
                        routeRegistry.find<StorageService>(),
                        routeRegistry.find<EncryptionService>());
                    return std::make_unique<DatabaseController>(
                        DatabaseController::Ports{
                            window.router(), window.toaster(), databaseDialogs, recordDialogs},
                        std::move(session),
                        routeRegistry.find<EncryptionService>(),
                        routeRegistry.find<StorageService>());
                },
                /*recreate=*/true);
        });
}

void Application::tellAboutProblems()
{
    for (const QString &note : std::as_const(m_notes)) {
        qCInfo(lcStartup).noquote() << note;
        m_window->toaster().showSuccess(note, Toast::Role::Success);
    }
    for (const QString &problem : std::as_const(m_problems)) {
        qCWarning(lcStartup).noquote() << problem;
        m_window->toaster().show(Toast{QStringLiteral("Warning"),
                                       problem,
                                       Toast::Position::Bottom,
                                       Toast::Role::Warning,
                                       std::chrono::milliseconds(8000)});
    }
}

} // namespace corvane::app
