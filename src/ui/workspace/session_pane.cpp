#include "ui/workspace/session_pane.h"

#include "core/app/route_names.h"
#include "ui/app/router.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

SessionPane::SessionPane(const Sources &sources, QWidget *parent)
    : QWidget(parent)
    , m_registry(&sources.registry)
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("sessionPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages);
    m_router = std::make_unique<Router>(
        m_registry, sources.routes, *m_pages, sources.toaster, sources.dialogs);
    connect(m_router.get(), &Router::closeRequested, this, [this] { Q_EMIT closeRequested(this); });
    // Focus moving into any page of the pane makes it the tab's focused pane.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            Q_EMIT focused(this);
    });
}

SessionPane::~SessionPane()
{
    // Pages and the controllers they own go before the registry does.
    m_router->closeAll();
    m_router.reset();
}

void SessionPane::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(title);
}

void SessionPane::setBanner(QWidget *banner)
{
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, banner);
}

void SessionPane::open(const QString &route, const QVariant &argument)
{
    m_route = route;
    m_argument = argument;
    m_router->toNamed(route, argument);
}

QString SessionPane::serverId() const
{
    return serverIdOf(m_route, m_argument);
}

QString SessionPane::serverIdOf(const QString &route, const QVariant &argument)
{
    // The database route carries the host and the server together.
    if (route == core::routes::database)
        return argument.toMap().value(QStringLiteral("serverId")).toString();
    return argument.toString();
}

} // namespace corvane::ui
