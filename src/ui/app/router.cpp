/*
 * Keeps a stack of pages, each holding its route, its argument, a fresh integer key and its built
 * widget. Pushing makes the key the registry's current route before the route's binding and screen
 * run, and a removed page's key is reported as closed. Each change of the top fades the old page,
 * switches the QStackedWidget and emits routeChanged. After the window's next update request, the
 * registry's ready hooks run once through a queued call. Session routes entered on a non-empty
 * stack go to the tab opener instead.
 */
#include "ui/app/router.h"

#include "core/app/failure.h"
#include "core/app/service_registry.h"
#include "core/app/toaster.h"
#include "ui/app/fade_transition.h"
#include "ui/app/placeholder_screen.h"

#include <QDialog>
#include <QEvent>
#include <QLoggingCategory>
#include <QStackedWidget>

#include <algorithm>

namespace corvane::ui {

namespace {
Q_LOGGING_CATEGORY(lcRouter, "corvane.ui.router")
}

Router::Router(core::ServiceRegistry &registry,
               AppRoutes routes,
               QStackedWidget &pages,
               core::Toaster &toaster,
               core::Dialogs &dialogs,
               QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_routes(std::move(routes))
    , m_pages(&pages)
    , m_toaster(toaster)
    , m_dialogs(dialogs)
{
    // Every frame of the window ends with an update request; ready hooks run right after it.
    pages.window()->installEventFilter(this);
}

Router::~Router()
{
    // Retires any pages still on the stack. After an earlier closeAll() the stack is empty, and
    // only the current route is cleared.
    closeAll();
}

void Router::toNamed(const QString &route, const QVariant &argument)
{
    if (!m_routes.find(route)) {
        qCWarning(lcRouter) << "No route named" << route;
        return;
    }
    if (opensTab(route)) {
        m_tabOpener(route, argument);
        return;
    }
    // Entering the page already on top adds no copy of it.
    if (!m_stack.empty() && m_stack.back().route == route && m_stack.back().argument == argument)
        return;
    fadeOutCurrent();
    push(route, argument);
    showTop();
}

void Router::offNamed(const QString &route, const QVariant &argument)
{
    if (!m_routes.find(route)) {
        qCWarning(lcRouter) << "No route named" << route;
        return;
    }
    if (opensTab(route)) {
        m_tabOpener(route, argument);
        return;
    }
    fadeOutCurrent();
    // On an empty stack nothing is retired, and this acts as a plain push.
    if (!m_stack.empty()) {
        Page old = std::move(m_stack.back());
        m_stack.pop_back();
        retire(std::move(old));
    }
    push(route, argument);
    showTop();
}

void Router::back(const QVariant &result)
{
    // Each back step undoes only the topmost layer. With a toast showing over an open dialog, the
    // first back dismisses the toast and the second rejects the dialog.
    if (m_toaster.isShowing()) {
        m_toaster.dismiss();
        return;
    }
    if (QDialog *dialog = topDialog()) {
        dialog->reject();
        return;
    }
    closePage(result);
}

void Router::closePage(const QVariant &result)
{
    // With one page left nothing is popped; with none, not even closeRequested is emitted.
    if (m_stack.size() < 2) {
        if (!m_stack.empty())
            Q_EMIT closeRequested();
        return;
    }
    fadeOutCurrent();
    Page old = std::move(m_stack.back());
    m_stack.pop_back();
    // The route is copied before retire() takes the page, so the popped signal can carry it after
    // the new top is shown.
    const QString route = old.route;
    retire(std::move(old));
    showTop();
    Q_EMIT popped(route, result);
}

void Router::fadeOutCurrent()
{
    // Only a page on screen fades out: the first page appears at once, so the window's first
    // frame already shows it and not a blank cover.
    if (!m_stack.empty())
        FadeTransition::start(*m_pages);
}

QString Router::currentRoute() const
{
    return m_stack.empty() ? QString() : m_stack.back().route;
}

QVariant Router::currentArgument() const
{
    return m_stack.empty() ? QVariant() : m_stack.back().argument;
}

QWidget *Router::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().widget.data();
}

QStringList Router::stack() const
{
    QStringList paths;
    for (const Page &page : m_stack)
        paths << page.route;
    return paths;
}

void Router::closeAll()
{
    while (!m_stack.empty()) {
        Page page = std::move(m_stack.back());
        m_stack.pop_back();
        retire(std::move(page));
    }
    m_registry.setCurrentRoute(std::nullopt);
}

void Router::scheduleReadyHooks()
{
    // m_pages is a QPointer and may already be gone. A visible window repaints, and its update
    // request reaches eventFilter; a hidden window gets no frame, so the hooks are queued
    // directly.
    QWidget *window = m_pages ? m_pages->window() : nullptr;
    if (window && window->isVisible())
        window->update();
    else
        queueReadyHooks();
}

bool Router::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest)
        queueReadyHooks();
    return QObject::eventFilter(watched, event);
}

bool Router::opensTab(const QString &route) const
{
    const AppRoutes::Route *target = m_routes.find(route);
    // All four must hold. Because the stack must be non-empty, the first page of a stack is always
    // pushed here.
    return m_tabOpener && target && target->session && !m_stack.empty();
}

bool Router::push(const QString &route, const QVariant &argument)
{
    const AppRoutes::Route *target = m_routes.find(route);
    // Keys start at 1 and only grow, so no key is reused within one router.
    const int key = m_nextKey++;
    // On the stack before the screen is built: controllers read the argument in their onInit.
    m_stack.push_back({route, argument, key, nullptr});
    m_registry.setCurrentRoute(key);

    QWidget *widget = nullptr;
    // If the binding or screen throws, the entry is removed by its key rather than its position,
    // since the code that ran may have changed the stack. The key is reported closed, and the
    // caller's showTop() shows whatever is left on top.
    try {
        const RouteContext context{route, argument, m_registry, *this, m_toaster, m_dialogs};
        if (target->binding)
            target->binding(context);
        if (target->screen)
            widget = target->screen(context);
    } catch (const std::exception &error) {
        qCWarning(lcRouter).noquote()
            << "Could not open" << route << "-" << core::failureText(error);
        const auto it = std::find_if(
            m_stack.begin(), m_stack.end(), [key](const Page &page) { return page.key == key; });
        if (it != m_stack.end())
            m_stack.erase(it);
        m_registry.routeClosed(key);
        return false;
    }
    // A route with no screen factory, or one whose factory returned null, gets a placeholder
    // naming the route.
    if (!widget)
        widget = new PlaceholderScreen(route);

    // The entry is looked up by key again, because the binding or screen may have pushed or popped
    // pages.
    const auto it = std::find_if(
        m_stack.begin(), m_stack.end(), [key](const Page &page) { return page.key == key; });
    if (it == m_stack.end()) {
        // The screen navigated away while it was being built.
        delete widget;
        return false;
    }
    it->widget = widget;
    m_pages->addWidget(widget);
    return true;
}

void Router::retire(Page page)
{
    // The widget is null if the page never got one or if it has already been destroyed.
    if (page.widget) {
        if (m_pages)
            m_pages->removeWidget(page.widget);
        page.widget->hide();
        // Deferred: back() is often called from a slot of the very page that goes.
        page.widget->deleteLater();
    }
    m_registry.routeClosed(page.key);
}

void Router::showTop()
{
    if (m_stack.empty()) {
        m_registry.setCurrentRoute(std::nullopt);
        return;
    }
    const Page &top = m_stack.back();
    m_registry.setCurrentRoute(top.key);
    if (top.widget)
        m_pages->setCurrentWidget(top.widget);
    Q_EMIT routeChanged(top.route);
    scheduleReadyHooks();
}

void Router::queueReadyHooks()
{
    // Many requests before the queued call runs become one run of the hooks. The flag is cleared
    // before the hooks run, so a hook can schedule another run.
    if (m_readyQueued)
        return;
    m_readyQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readyQueued = false;
            m_registry.runReadyHooks();
        },
        Qt::QueuedConnection);
}

QDialog *Router::topDialog() const
{
    if (!m_pages)
        return nullptr;
    // Looks at dialogs anywhere under the window and treats the last visible one, in findChildren
    // order, as the topmost.
    const auto dialogs = m_pages->window()->findChildren<QDialog *>();
    const auto it = std::find_if(dialogs.crbegin(), dialogs.crend(), [](const QDialog *dialog) {
        return dialog->isVisible();
    });
    return it == dialogs.crend() ? nullptr : *it;
}

} // namespace corvane::ui
