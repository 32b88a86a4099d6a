#pragma once

#include "core/app/navigator.h"
#include "ui/app/app_routes.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <vector>

class QDialog;
class QStackedWidget;
class QWidget;

namespace corvane::core {
class Dialogs;
class ServiceRegistry;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

// The page stack. Each entered route gets a key of its own; the registry is told which key is
// current while the route's binding and screen run, so controllers first looked up there belong
// to that page and are closed when it leaves the stack. Ready hooks run after the next frame.
//
// In the window's workspace, the home stack and every session pane have a router of their own.
// A session route entered on a stack that already shows a page goes to the tab opener instead.
class Router final : public QObject, public core::Navigator
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Router)

public:
    Router(core::ServiceRegistry &registry,
           AppRoutes routes,
           QStackedWidget &pages,
           core::Toaster &toaster,
           core::Dialogs &dialogs,
           QObject *parent = nullptr);
    ~Router() override;

    AppRoutes &routes() { return m_routes; }
    const AppRoutes &routes() const { return m_routes; }

    using TabOpener = std::function<void(const QString &route, const QVariant &argument)>;
    // Where session routes go once this stack shows a page; without one they are pushed here.
    void setTabOpener(TabOpener opener) { m_tabOpener = std::move(opener); }

    // Pushes the route. The same route with the same argument on top is not pushed again.
    void toNamed(const QString &route, const QVariant &argument = {}) override;
    // Replaces the top page: the old page and what it owns are closed before the new one is built,
    // so the new screen never picks up a controller that is about to go.
    void offNamed(const QString &route, const QVariant &argument = {}) override;
    // Dismisses a showing toast, else closes the topmost dialog, else pops the top page. The last
    // page stays.
    void back(const QVariant &result = {}) override;
    // Pops the top page. The last page stays and closeRequested is emitted instead: a session
    // pane closes itself then, the home stack stays as it is.
    void closePage(const QVariant &result = {}) override;
    QString currentRoute() const override;
    QVariant currentArgument() const override;

    int depth() const { return static_cast<int>(m_stack.size()); }
    QWidget *currentPage() const;
    // Paths from the bottom of the stack to the top.
    QStringList stack() const;

    // Closes every page, top first.
    void closeAll();
    // Makes sure a frame follows, after which the registry's ready hooks run.
    void scheduleReadyHooks();

Q_SIGNALS:
    void routeChanged(const QString &route);
    void popped(const QString &route, const QVariant &result);
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page
    {
        QString route;
        QVariant argument;
        int key = 0;
        QPointer<QWidget> widget;
    };

    bool opensTab(const QString &route) const;
    bool push(const QString &route, const QVariant &argument);
    void retire(Page page);
    void showTop();
    void queueReadyHooks();
    void fadeOutCurrent();
    QDialog *topDialog() const;

    core::ServiceRegistry &m_registry;
    AppRoutes m_routes;
    QPointer<QStackedWidget> m_pages;
    core::Toaster &m_toaster;
    core::Dialogs &m_dialogs;
    TabOpener m_tabOpener;
    std::vector<Page> m_stack;
    int m_nextKey = 1;
    bool m_readyQueued = false;
};

} // namespace corvane::ui
