#include "app/application.h"

#include "app/app_screens.h"
#include "app/app_workspace.h"
#include "app/startup_report.h"
#include "core/account/auth_service.h"
#include "core/account/google_sign_in_service.h"
#include "core/app/command_line.h"
#include "core/app/failure.h"
#include "core/app/route_names.h"
#include "core/assistant/ai_api_service.h"
#include "core/assistant/ai_chat_controller.h"
#include "core/assistant/ai_service.h"
#include "core/records/storage_service.h"
#include "core/scripts/script_storage_service.h"
#include "core/servers/page_opener.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/storage/encryption_service.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/storage/secret_keys.h"
#include "core/storage/secrets_mover.h"
#include "core/storage/secure_store_chooser.h"
#include "core/storage/vault_file.h"
#include "core/storage/vault_file_secure_store.h"
#include "core/sync/backend_client.h"
#include "ui/app/assistant_overlay.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/system_browser.h"
#include "ui/app/system_clipboard.h"
#include "ui/app/widget_dialogs.h"
#include "ui/assistant/ai_chat_widget.h"
#include "ui/splash/splash_screen.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>

#include <array>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcStartup, "corvane.startup")

namespace corvane::app {

using namespace corvane::core;

namespace {

constexpr std::chrono::milliseconds firstFrameWait(250);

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

} // namespace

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
    // the services that use the backend client; the registry's factories call into the screens'
    // plugs, which go after it.
    m_pageOpener.reset();
    m_workspace.reset();
    m_window.reset();
    m_registry.reset();
    m_screens.reset();
    m_backend.reset();
}

ui::Workspace &Application::workspace()
{
    return m_workspace->workspace();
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
        secretKeys << secretkeys::ofServer(serverId);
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
    const QPointer<StartupReport> report = StartupReport::watch(window);
    // The look is set before the first frame; the dark-mode preference follows once the
    // settings are read.
    m_themeApplier = std::make_unique<ui::ThemeApplier>(m_app);
    showSplash();
    // The rest (the keyring's answer above all) waits until the splash is on screen; a window
    // that is never exposed, such as one started minimised, waits a moment at most.
    if (report && !report->framed()) {
        auto drawing = qCoro(report.data(), &StartupReport::firstFrameDrawn, firstFrameWait);
        co_await drawing;
    }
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
        !problem.isEmpty()) {
        // A refused address is the user's mistake to hear about; a missing one is a normal
        // set-up without the online assistant, worth a line in the log only.
        if (m_config.aiEndpointUrl.isEmpty())
            qCWarning(lcStartup).noquote() << problem;
        else
            m_problems << problem;
    }
    m_registry->put(std::make_unique<AuthService>(*m_secureStore, storage, backendClient()));
    registerSignIn();
    // A clipboard of its own: the shared one is registered with the screens, after the fixed
    // start-up order.
    m_assistantClipboard = std::make_unique<ui::SystemClipboard>();
    auto &assistant = m_registry->put(
        std::make_unique<AiChatController>(ai, window.toaster(), *m_assistantClipboard));
    buildChatPanelWhenOpened(assistant);
    auto &settings
        = m_registry->put(std::make_unique<SettingsController>(storage, window.toaster()));

    // The root of the interface: the theme follows the dark-mode preference from here on.
    auto &theme = m_registry->put(std::make_unique<ThemeController>(settings));
    m_themeApplier->follow(theme);

    m_screens = std::make_unique<AppScreens>(AppScreens::Sources{*m_registry,
                                                                 window,
                                                                 *m_secureStore,
                                                                 m_paths,
                                                                 m_config.backendBaseUrl,
                                                                 m_storeChooser.get()});
    m_screens->plug();
    m_workspace = std::make_unique<AppWorkspace>(
        *m_registry, window, m_paths.dataDir + QStringLiteral("/sessions.json"));
    m_started = true;
    tellAboutProblems();
    if (m_splashElapsed)
        m_screens->passStartUpGate();
}

void Application::showSplash()
{
    m_window->router().routes().setScreen(routes::splash, [this](const ui::RouteContext &) {
        return new ui::SplashScreen([this] {
            m_splashElapsed = true;
            if (m_started)
                m_screens->passStartUpGate();
        });
    });
    m_window->show();
    m_window->start(routes::splash);
}

void Application::buildChatPanelWhenOpened(AiChatController &assistant)
{
    // Most runs never open the assistant: its panel is built the first time it opens, from the
    // overlay's button or from the controller, and not at start-up.
    // Once built, the panel follows both by itself.
    auto &overlay = m_window->assistantOverlay();
    auto watches = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    const auto build = [&overlay, &assistant, watches] {
        for (const QMetaObject::Connection &watch : *watches)
            disconnect(watch);
        new ui::AiChatWidget(overlay, assistant);
    };
    (*watches)[0]
        = connect(&overlay, &ui::AssistantOverlay::panelToggled, this, [&assistant](bool open) {
              if (!open)
                  return;
              // Opened from the button: the controller learns it first, so that the new panel
              // shows open (and builds it).
              assistant.setPanelOpen(true);
          });
    (*watches)[1]
        = connect(&assistant, &AiChatController::isPanelOpenChanged, this, [build](bool open) {
              if (open)
                  build();
          });
    if (assistant.isPanelOpen())
        build();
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
