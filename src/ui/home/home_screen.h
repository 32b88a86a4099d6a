#pragma once

#include "core/records/server_model.h"
#include "core/sshconfig/ssh_config_reader.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

namespace corvane::core {
class AuthController;
class Navigator;
class ServerController;
class ServerFilterModel;
class ServerListModel;
} // namespace corvane::core

namespace corvane::ui {

class ActionButton;
class EmptyState;
class HomeNarrowView;
class HomeSidebar;
class SearchField;
class ServerDashboard;
class ServerOptionsSheet;
class SshImportDialog;

// The page of the home route: the user's servers with a search box, and the way to every
// per-server feature. Windows wider than `wideAbove` get a sidebar and the dashboard of the
// selected server; narrower ones a list over a bottom navigation bar. Both layouts show the
// same page and search query, which live here; the servers live in the controller.
class HomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreen)

public:
    static constexpr int wideAbove = 900;
    // Builds the page of the Settings or the Profile tab; each layout asks for one of its own.
    using PageFactory = std::function<QWidget *()>;

    HomeScreen(core::ServerController &controller,
               core::Navigator &navigator,
               const core::AuthController *auth = nullptr,
               PageFactory settingsPage = {},
               PageFactory profilePage = {},
               QWidget *parent = nullptr);
    ~HomeScreen() override;

    bool isWide() const;
    int page() const { return m_page; }
    void setPage(int page);
    const QString &query() const { return m_query; }
    // The controller's servers whose name or host contains the query, ignoring case.
    QList<core::ServerModel> filteredServers() const;
    // The rows both layouts' lists show: the controller's servers, and those the query passes.
    core::ServerListModel *serverModel() const { return m_servers; }
    core::ServerFilterModel *filteredModel() const { return m_filtered; }

    HomeSidebar *sidebar() const { return m_sidebar; }
    HomeNarrowView *narrowView() const { return m_narrow; }
    ServerDashboard *dashboard() const { return m_dashboard; }
    EmptyState *wideEmptyState() const { return m_wideEmpty; }
    // The options sheet while it is open.
    ServerOptionsSheet *optionsSheet() const;

    // Where "Import from SSH config" reads; the user's own ~/.ssh/config unless set.
    void setSshConfigOptions(core::SshConfigReader::Options options);
    // Reads the configuration off the UI thread, shows what it offers and imports what the
    // user picks through the controller. One import dialog at a time.
    QCoro::Task<> importFromSshConfig();
    // The import dialog while it is open.
    SshImportDialog *importDialog() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildWide(const PageFactory &settingsPage);
    void connectSearch(SearchField *field);
    void setQuery(const QString &query);
    void chooseLayout();
    void renderServers();
    void renderSelection();
    void renderWideMain();
    void openAddServer();
    void editServer(const QString &id);
    void askDelete(const QString &id);
    void openOptions(const QString &id);

    core::ServerController &m_controller;
    core::Navigator &m_navigator;
    const core::AuthController *m_auth;
    PageFactory m_profilePage;
    core::ServerListModel *m_servers;
    core::ServerFilterModel *m_filtered;
    int m_page = 0;
    QString m_query;

    QStackedWidget *m_layouts;
    QWidget *m_wide = nullptr;
    HomeSidebar *m_sidebar = nullptr;
    QStackedWidget *m_widePages = nullptr;
    QStackedWidget *m_wideDashboardArea = nullptr;
    EmptyState *m_wideEmpty = nullptr;
    ActionButton *m_wideImport = nullptr;
    ServerDashboard *m_dashboard = nullptr;
    HomeNarrowView *m_narrow = nullptr;
    QPointer<ServerOptionsSheet> m_sheet;
    core::SshConfigReader::Options m_sshConfig;
    bool m_importing = false;
    QPointer<SshImportDialog> m_importDialog;
};

} // namespace corvane::ui
