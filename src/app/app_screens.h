#pragma once

#include "app/app_paths.h"

#include <QUrl>
#include <QVariant>

#include <memory>

class QWidget;

namespace corvane::core {
class Dialogs;
class SecureStore;
class SecureStoreChooser;
class ServiceRegistry;
class SSHService;
} // namespace corvane::core

namespace corvane::ui {
class AppRoutes;
class MainWindow;
struct RouteContext;
} // namespace corvane::ui

namespace corvane::app {

// The screen behind every route of the window and the controllers those screens share. Each
// route has a function that builds its screen and, for a page that owns its controller, one
// that registers how the controller is built; plug() reads them from a table. It must outlive
// the window and the registry's controllers, whose factories call back into it.
class AppScreens final
{
public:
    struct Sources
    {
        core::ServiceRegistry &registry;
        ui::MainWindow &window;
        core::SecureStore &secureStore;
        AppPaths paths;
        QUrl backendUrl; // empty in local mode
        // Where the secrets are kept; the settings offer to move them from the keyring.
        core::SecureStoreChooser *storeChooser = nullptr;
    };

    explicit AppScreens(Sources sources);

    // Registers the shared controllers, then plugs every route's screen into the window but
    // the splash, which shows before any of them exist.
    void plug();
    // What the splash screen leads to once its time is up: the account controller decides
    // between the sign-in and the home screen.
    void passStartUpGate();

private:
    void registerControllers();

    QWidget *login(const ui::RouteContext &context);
    QWidget *home(const ui::RouteContext &context);
    QWidget *settings(const ui::RouteContext &context);
    QWidget *serverForm(const ui::RouteContext &context);
    QWidget *terminal(const ui::RouteContext &context);
    QWidget *monitoring(const ui::RouteContext &context);
    QWidget *fileManager(const ui::RouteContext &context);
    QWidget *shortcuts(const ui::RouteContext &context);
    QWidget *history(const ui::RouteContext &context);
    QWidget *scripts(const ui::RouteContext &context);
    QWidget *database(const ui::RouteContext &context);

    // A controller per visit of its page, built when the page's screen first looks it up.
    void bindTerminal(const ui::RouteContext &context);
    void bindMonitoring(const ui::RouteContext &context);
    void bindFileManager(const ui::RouteContext &context);
    void bindScripts(const ui::RouteContext &context);
    void bindDatabase(const ui::RouteContext &context);

    // The settings, as a page of their own (with a back button) and as the home screen's tab.
    QWidget *settingsPage(const ui::RouteContext &context, bool withBack);
    // A connection of its own, remembering host keys where every other one does.
    std::unique_ptr<core::SSHService> newSsh(core::Dialogs &dialogs) const;
    std::unique_ptr<core::SSHService> newSsh() const;
    template<class T>
    T &find() const;

    Sources m_sources;
};

} // namespace corvane::app
