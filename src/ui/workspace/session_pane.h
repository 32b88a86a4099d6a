#pragma once

#include "core/app/service_registry.h"
#include "ui/app/app_routes.h"

#include <QVariant>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace corvane::core {
class Dialogs;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class Router;

// One session of the workspace: a terminal, the files, the metrics or a database of one server,
// with whatever pages it pushes on top. It has a page stack and a registry of its own, so two
// sessions of the same kind never share a controller or a connection; everything else is found
// in the window's registry. Closing the pane closes its pages and ends the session.
class SessionPane final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionPane)

public:
    struct Sources
    {
        core::ServiceRegistry &registry;
        const AppRoutes &routes;
        core::Toaster &toaster;
        core::Dialogs &dialogs;
    };

    // The parent must already sit in the window: the page stack waits for the window's frames.
    SessionPane(const Sources &sources, QWidget *parent);
    ~SessionPane() override;

    // Enters the session's route; its first page stays until the pane closes.
    void open(const QString &route, const QVariant &argument);

    // "web-1 — Terminal": what the tab, the switcher and assistive technology call the pane.
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // A bar shown over the session's pages, owned by the pane.
    void setBanner(QWidget *banner);

    Router &router() const { return *m_router; }
    core::ServiceRegistry &registry() { return m_registry; }
    QString route() const { return m_route; }
    QVariant argument() const { return m_argument; }
    // The server the session works on.
    QString serverId() const;
    static QString serverIdOf(const QString &route, const QVariant &argument);

Q_SIGNALS:
    // The session's first page asked to close (its back button, or its controller leaving).
    void closeRequested(SessionPane *pane);
    // A widget inside the pane took the keyboard focus.
    void focused(SessionPane *pane);

private:
    core::ServiceRegistry m_registry;
    QStackedWidget *m_pages;
    std::unique_ptr<Router> m_router;
    QString m_title;
    QString m_route;
    QVariant m_argument;
};

} // namespace corvane::ui
