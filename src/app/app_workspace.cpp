/*
 * Joins the window's tabbed workspace to the server records, the settings and a layout file on
 * disk. The constructor builds the workspace, makes it the window body, and hands it three server
 * lookups plus a close check that can ask the user before closing. The check is a coroutine, so
 * closing waits on it. The layout is read at most once, on the first arrival at the home route.
 * From then on it is rewritten whenever the tabs or the reopen setting change, until closeAll
 * stops the writing.
 */
#include "app/app_workspace.h"

#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/settings/settings_controller.h"
#include "core/terminal/terminal_controller.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QStackedWidget>

namespace corvane::app {

namespace {
Q_LOGGING_CATEGORY(lcWorkspace, "corvane.workspace")
}

AppWorkspace::AppWorkspace(core::ServiceRegistry &registry,
                           ui::MainWindow &window,
                           QString layoutFile)
    : m_registry(registry)
    , m_window(window)
    , m_layoutFile(std::move(layoutFile))
{
    // The lookups use the server controller once it is built. The name lookup falls back to the
    // m_names cache read from storage, and the other two return an empty list or empty id until
    // then.
    ui::Workspace::Servers servers{
        [this](const QString &id) {
            if (auto *list = m_registry.findBuilt<core::ServerController>()) {
                if (const auto server = list->getServerById(id))
                    return server->name;
            }
            // A server stored since the names were last read.
            if (!m_names.contains(id))
                learnServerNames();
            // An id still unknown after a fresh read gives an empty name.
            return m_names.value(id);
        },
        [this] {
            QList<QPair<QString, QString>> all;
            if (auto *list = m_registry.findBuilt<core::ServerController>()) {
                for (const core::ServerModel &server : list->servers())
                    all.append({server.id, server.name});
            }
            return all;
        },
        [this] {
            auto *list = m_registry.findBuilt<core::ServerController>();
            return list && list->selectedServerId() ? *list->selectedServerId() : QString();
        }};
    m_workspace = new ui::Workspace(
        window.router(),
        window.pages(),
        ui::SessionPane::Sources{
            registry, window.router().routes(), window.toaster(), window.dialogs()},
        std::move(servers));
    m_workspace->setCloseCheck(
        [this](QList<ui::SessionPane *> panes) { return confirmClose(std::move(panes)); });
    window.setBody(m_workspace);
    // The callback captures this, so the destructor clears it.
    window.setBackTarget([this]() -> core::Navigator & { return m_workspace->activeNavigator(); });
    connect(m_workspace, &ui::Workspace::tabsChanged, this, &AppWorkspace::keepLayout);
    connect(&window.router(), &ui::Router::routeChanged, this, &AppWorkspace::reopenOnce);
    learnServerNames();
    connect(&registry.find<core::SettingsController>(),
            &core::SettingsController::reopenSessionsChanged,
            this,
            &AppWorkspace::keepLayout);
}

AppWorkspace::~AppWorkspace()
{
    // Closing comes first, with m_keeping cleared, so the tabs closing here do not overwrite the
    // saved layout with an empty one.
    closeAll();
    m_window.setBackTarget({});
}

void AppWorkspace::closeAll()
{
    // The tabs closing with the program are not the user closing them: the file keeps them.
    m_keeping = false;
    m_workspace->closeAllTabs();
}

QCoro::Task<bool> AppWorkspace::confirmClose(QList<ui::SessionPane *> panes)
{
    // Each co_await can outlive this object. A destroyed workspace answers false, and the tabs
    // stay.
    QPointer<AppWorkspace> self(this);
    QString busy;
    // Guarded from the start: a pane may go while an earlier one is being asked about.
    const QList<QPointer<ui::SessionPane>> guarded(panes.begin(), panes.end());
    for (const QPointer<ui::SessionPane> &pane : guarded) {
        if (!pane)
            continue;
        auto *terminal = pane->registry().findBuilt<core::TerminalController>();
        if (!terminal || !terminal->isConnected())
            continue;
        // Only the first connected pane found running a foreground program is named. Panes that
        // are gone, have no terminal or are disconnected are skipped.
        auto checking = terminal->runsForegroundProgram();
        const bool running = co_await checking;
        if (!self)
            co_return false;
        if (running && pane) {
            busy = pane->title();
            break;
        }
    }
    // With no busy pane, closing goes ahead without a dialog.
    if (busy.isEmpty())
        co_return true;
    auto asking = m_window.dialogs().confirm(
        QStringLiteral("Close %1?").arg(busy),
        QStringLiteral("A program is still running in %1. Closing it ends the program.").arg(busy),
        QStringLiteral("Close"),
        QStringLiteral("Cancel"));
    co_return co_await asking;
}

void AppWorkspace::learnServerNames()
{
    try {
        // A failing storage read is logged and leaves the cache as it was, so unknown ids keep
        // empty names.
        for (const core::ServerModel &server :
             m_registry.find<core::StorageService>().getAllServers())
            m_names.insert(server.id, server.name);
    } catch (const std::exception &error) {
        qCWarning(lcWorkspace) << "Could not read the server names:" << error.what();
    }
}

void AppWorkspace::reopenOnce(const QString &route)
{
    // This is decided once, on the first visit to home. If the settings controller is not built
    // then, nothing is restored in this run.
    if (m_reopenChecked || route != core::routes::home)
        return;
    m_reopenChecked = true;
    auto *settings = m_registry.findBuilt<core::SettingsController>();
    if (!settings || !settings->reopenSessions())
        return;
    QFile file(m_layoutFile);
    // A missing file means nothing to restore and is not reported.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray()) {
        qCWarning(lcWorkspace) << "The saved sessions in" << m_layoutFile << "are not readable";
        return;
    }
    // After the home screen's first frame: the sessions connect in the background.
    QMetaObject::invokeMethod(
        this,
        [this, layout = document.array().toVariantList()] { m_workspace->restore(layout); },
        Qt::QueuedConnection);
}

void AppWorkspace::keepLayout()
{
    // Until the reopen check has run, writing would replace the saved layout before it could be
    // restored.
    if (!m_keeping || !m_reopenChecked)
        return;
    auto *settings = m_registry.findBuilt<core::SettingsController>();
    if (!settings || !settings->reopenSessions()) {
        // With reopening turned off, the stale layout is deleted so a later start cannot bring it
        // back.
        QFile::remove(m_layoutFile);
        return;
    }
    // QSaveFile writes to a temporary file and only replaces the layout on commit, so a failed
    // write keeps the previous layout.
    QSaveFile file(m_layoutFile);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcWorkspace) << "Could not keep the sessions in" << m_layoutFile;
        return;
    }
    file.write(QJsonDocument(QJsonArray::fromVariantList(m_workspace->sessionLayout())).toJson());
    if (!file.commit())
        qCWarning(lcWorkspace) << "Could not keep the sessions in" << m_layoutFile;
}

} // namespace corvane::app
