#pragma once

#include "app/app_paths.h"
#include "core/app/app_config.h"
#include "core/app/open_request.h"
#include "core/app/service_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class QApplication;

namespace corvane::core {
class AiChatController;
class Clipboard;
class PageOpener;
class BackendClient;
class Browser;
class PreferenceStore;
class SecureStore;
class SecureStoreChooser;
class VaultFile;
} // namespace corvane::core

namespace corvane::ui {
class MainWindow;
class Workspace;
class ThemeApplier;
} // namespace corvane::ui

namespace corvane::app {

class AppScreens;
class AppWorkspace;

// Brings the program up in its fixed order: the preference store, then the long-lived
// services in the registry, then the window on the splash route. It owns everything it builds,
// and releases it in the reverse order.
class Application final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    Application(QApplication &app,
                core::AppConfig config,
                AppPaths paths,
                QObject *parent = nullptr);
    ~Application() override;

    // Fails when a service cannot be built; the program does not start then.
    QCoro::Task<> start();

    core::ServiceRegistry &registry() { return *m_registry; }
    ui::MainWindow &window() { return *m_window; }
    // The window's tabs; there once start() has built the services.
    ui::Workspace &workspace();
    // Raises and activates the window, for a second copy of the program that was started.
    void bringToFront();
    // Opens the page once the user is through the start; call after start() has begun.
    void openPage(const core::OpenRequest &request);
    // A later copy was started with these arguments (without the program name): comes to the
    // front and follows them.
    void followLaterCopy(const QStringList &arguments);
    // Where the sign-in opens the provider's page instead of the system browser; set before
    // start().
    void useBrowser(core::Browser &browser) { m_browser = &browser; }

private:
    // Picks the keyring, or the vault file where no keyring answers, for the rest of the run.
    QCoro::Task<> chooseSecureStore();
    // Secrets in the vault file while the keyring answers: offered to move them there.
    QCoro::Task<> offerKeyring(const core::SecureStoreChooser &chooser);
    // A vault file beside secrets kept in the keyring.
    QCoro::Task<> offerLeftOverVault(const core::SecureStoreChooser &chooser);
    // The secrets of the keyring move to the vault file, as asked for in the settings.
    QCoro::Task<> moveSecretsToVault();
    QCoro::Task<QString> scramblerKey();
    void registerSignIn();
    void buildChatPanelWhenOpened(core::AiChatController &assistant);
    void tellAboutProblems();
    // Shows the window with the splash screen before anything slow runs; the gate behind the
    // splash waits until the services and screens exist.
    void showSplash();
    void leaveSplashWhenStarted();
    // The account backend's client, or null in local mode (also when the configured address
    // is refused, which is one of the problems reported at start).
    core::BackendClient *backendClient();

    QApplication &m_app;
    core::AppConfig m_config;
    AppPaths m_paths;
    QStringList m_problems;
    // Good news of the start, shown with the problems.
    QStringList m_notes;

    std::unique_ptr<core::SecureStoreChooser> m_storeChooser;
    bool m_moveToVault = false;
    std::unique_ptr<core::PreferenceStore> m_store;
    std::unique_ptr<core::VaultFile> m_vault;
    std::unique_ptr<core::SecureStore> m_secureStore;
    std::unique_ptr<core::SecureStore> m_settingsStore;
    std::unique_ptr<core::Clipboard> m_assistantClipboard;
    std::unique_ptr<core::BackendClient> m_backend;
    std::unique_ptr<core::Browser> m_systemBrowser;
    core::Browser *m_browser = nullptr;
    std::unique_ptr<core::ServiceRegistry> m_registry;
    std::unique_ptr<AppScreens> m_screens;
    std::unique_ptr<AppWorkspace> m_workspace;
    std::unique_ptr<ui::ThemeApplier> m_themeApplier;
    std::unique_ptr<ui::MainWindow> m_window;
    std::unique_ptr<core::PageOpener> m_pageOpener;
    bool m_started = false;
    bool m_splashElapsed = false;
};

} // namespace corvane::app
