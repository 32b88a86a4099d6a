#pragma once

#include "core/app/route_names.h"
#include "ui/app/app_routes.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QStackedWidget;

namespace corvane::core {
class Navigator;
class ServiceRegistry;
} // namespace corvane::core

namespace corvane::ui {

class AssistantOverlay;
class Router;
class StatusToaster;
class WidgetDialogs;

// The application window: the page stack, the assistant layer floating above every page and the
// status toasts above both. It can be built before the services so that they can be handed its
// navigator, toaster and dialogs; start() then shows the first route.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    MainWindow(core::ServiceRegistry &registry, AppRoutes routes, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString titleText();

    Router &router() const { return *m_router; }
    StatusToaster &toaster() const { return *m_toaster; }
    WidgetDialogs &dialogs() const { return *m_dialogs; }
    AssistantOverlay &assistantOverlay() const { return *m_assistant; }
    QStackedWidget &pages() const { return *m_pages; }

    // Enters the initial route.
    void start(const QString &initialRoute = core::routes::splash);

    // Puts a body that holds pages() (the workspace) in the pages' place, under the assistant.
    void setBody(QWidget *body);
    // What back steps (the Back key, the mouse's back button) apply to; the router by default.
    void setBackTarget(std::function<core::Navigator &()> target)
    {
        m_backTarget = std::move(target);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void addBackShortcuts();
    void stepBack();

    QStackedWidget *m_pages;
    AssistantOverlay *m_assistant;
    // Declared in the order they depend on each other; the router goes first.
    std::unique_ptr<StatusToaster> m_toaster;
    std::unique_ptr<WidgetDialogs> m_dialogs;
    std::unique_ptr<Router> m_router;
    std::function<core::Navigator &()> m_backTarget;
};

} // namespace corvane::ui
