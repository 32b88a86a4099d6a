/*
 * Hosts two home layouts in one stack and shows one of them depending on the width: a wide layout
 * with a sidebar and a main area, and the narrow view. Both lists read the same filter proxy over
 * a list model of the server controller, and both search fields feed one query, so switching
 * layouts keeps the list and the search. The controller's serversChanged and
 * selectedServerIdChanged signals drive renderServers and renderWideMain. User actions lead to
 * named routes, the delete prompt, the narrow layout's options sheet, or an SSH config import run
 * as a coroutine.
 */
#include "ui/home/home_screen.h"

#include "core/app/navigator.h"
#include "core/app/route_names.h"
#include "core/servers/server_controller.h"
#include "core/servers/server_filter_model.h"
#include "core/servers/server_list_model.h"
#include "ui/app/dialog_finished.h"
#include "ui/app/owned_dialog.h"
#include "ui/home/home_narrow_view.h"
#include "ui/home/home_placeholders.h"
#include "ui/home/home_sidebar.h"
#include "ui/home/page_nav.h"
#include "ui/servers/delete_server_prompt.h"
#include "ui/servers/server_dashboard.h"
#include "ui/servers/server_list.h"
#include "ui/servers/server_options_sheet.h"
#include "ui/servers/ssh_import_dialog.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/search_field.h"
#include "ui/widgets/status_pill.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

HomeScreen::HomeScreen(core::ServerController &controller,
                       core::Navigator &navigator,
                       const core::AuthController *auth,
                       PageFactory settingsPage,
                       PageFactory profilePage,
                       QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_navigator(navigator)
    , m_auth(auth)
    , m_profilePage(std::move(profilePage))
    , m_servers(new core::ServerListModel(controller, this))
    , m_filtered(new core::ServerFilterModel(this))
    , m_layouts(new QStackedWidget(this))
    , m_sshConfig(core::SshConfigReader::forCurrentUser())
{
    setObjectName(QStringLiteral("homeScreen"));
    // Without a factory, the built-in placeholder is used. The factory is called once per layout,
    // since each layout needs its own page widget.
    if (!settingsPage)
        settingsPage = [&navigator] { return HomePlaceholders::settingsPage(navigator, nullptr); };
    // buildWide must run first, because it creates m_sidebar, m_wideEmpty and m_wideImport, which
    // the connections below use. As the first widget added, the wide layout stays current until
    // chooseLayout switches it.
    m_layouts->addWidget(buildWide(settingsPage));
    m_narrow = new HomeNarrowView(settingsPage(),
                                  m_profilePage ? m_profilePage()
                                                : HomePlaceholders::profilePage(auth, nullptr),
                                  m_layouts);
    m_layouts->addWidget(m_narrow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_layouts);

    connectSearch(m_sidebar->search());
    connectSearch(m_narrow->search());
    connect(m_sidebar->nav(), &PageNav::pageChosen, this, &HomeScreen::setPage);
    connect(m_narrow->nav(), &PageNav::pageChosen, this, &HomeScreen::setPage);
    connect(m_sidebar->addButton(), &QPushButton::clicked, this, &HomeScreen::openAddServer);
    connect(m_wideEmpty, &EmptyState::actionTriggered, this, &HomeScreen::openAddServer);
    connect(m_narrow, &HomeNarrowView::addRequested, this, &HomeScreen::openAddServer);
    // One lambda serves all three import triggers. The task returned by importFromSshConfig is not
    // kept; the coroutine goes on by itself.
    const auto startImport = [this] { importFromSshConfig(); };
    connect(m_sidebar->importButton(), &QPushButton::clicked, this, startImport);
    connect(m_wideImport, &QPushButton::clicked, this, startImport);
    connect(m_narrow, &HomeNarrowView::importRequested, this, startImport);

    // The proxy gets its source before either list takes it as its model.
    m_filtered->setSourceModel(m_servers);
    ServerList *wideList = m_sidebar->list();
    wideList->setModel(m_filtered);
    // In the wide layout, a tap selects the server, and the dashboard follows through
    // selectedServerIdChanged.
    connect(wideList, &ServerList::cardTapped, this, [this](const QString &id) {
        m_controller.selectServer(id);
    });
    ServerList *narrowList = m_narrow->list();
    narrowList->setModel(m_filtered);
    // The narrow list never marks a card: a tap there opens the options sheet instead.
    narrowList->setMarksSelection(false);
    connect(narrowList, &ServerList::cardTapped, this, &HomeScreen::openOptions);
    for (ServerList *list : {wideList, narrowList}) {
        connect(list, &ServerList::editRequested, this, &HomeScreen::editServer);
        connect(list, &ServerList::deleteRequested, this, &HomeScreen::askDelete);
    }

    using Controller = core::ServerController;
    connect(&m_controller, &Controller::serversChanged, this, &HomeScreen::renderServers);
    connect(
        &m_controller, &Controller::selectedServerIdChanged, this, &HomeScreen::renderSelection);
    // These calls run last, once every widget and connection exists. renderServers can already
    // select the first server here, because the wide layout is still current at this point.
    setPage(PageNav::dashboard);
    renderServers();
    chooseLayout();
}

HomeScreen::~HomeScreen() = default;

QWidget *HomeScreen::buildWide(const PageFactory &settingsPage)
{
    m_wide = new QWidget;
    m_wide->setObjectName(QStringLiteral("homeWide"));
    m_sidebar = new HomeSidebar(m_wide);

    m_wideDashboardArea = new QStackedWidget;
    m_wideEmpty = new EmptyState(MaterialIcon::dns,
                                 QStringLiteral("No Servers Configured"),
                                 QStringLiteral("Get started by adding your first server"));
    m_wideEmpty->setObjectName(QStringLiteral("wideEmptyState"));
    m_wideEmpty->setAction(MaterialIcon::add, QStringLiteral("Add Server"));
    m_wideImport = m_wideEmpty->addSecondaryAction(MaterialIcon::download,
                                                   QStringLiteral("Import from SSH config"));
    m_wideImport->setObjectName(QStringLiteral("emptyImportButton"));
    m_dashboard = new ServerDashboard(m_navigator);
    m_wideDashboardArea->addWidget(m_wideEmpty);
    m_wideDashboardArea->addWidget(m_dashboard);

    m_widePages = new QStackedWidget(m_wide);
    m_widePages->setObjectName(QStringLiteral("wideMain"));
    m_widePages->addWidget(m_wideDashboardArea);
    m_widePages->addWidget(settingsPage());
    m_widePages->addWidget(m_profilePage ? m_profilePage()
                                         : HomePlaceholders::profilePage(m_auth, nullptr));
    // The main area is watched so that a press on it can take focus away from the search field;
    // see eventFilter.
    m_widePages->installEventFilter(this);

    auto *row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_widePages, 1);
    return m_wide;
}

void HomeScreen::connectSearch(SearchField *field)
{
    connect(field, &QLineEdit::textChanged, this, &HomeScreen::setQuery);
}

void HomeScreen::setQuery(const QString &query)
{
    // The guard ends the echo: setting the other field's text below emits textChanged, which calls
    // setQuery again with the same query and returns here.
    if (query == m_query)
        return;
    m_query = query;
    m_filtered->setQuery(query);
    // The other layout's field follows, so switching layouts keeps the search.
    for (SearchField *field : {m_sidebar->search(), m_narrow->search()}) {
        if (field->text() != query)
            field->setText(query);
    }
    // renderServers runs after the proxy has the new query, so the counts and the "no match" state
    // reflect the new filter.
    renderServers();
}

ServerOptionsSheet *HomeScreen::optionsSheet() const
{
    // Returns null once the sheet is hidden or gone, not only when none was ever opened.
    return m_sheet && m_sheet->isVisible() ? m_sheet.data() : nullptr;
}

bool HomeScreen::isWide() const
{
    return m_layouts->currentWidget() == m_wide;
}

// All three navigations are set together, so the sidebar, the wide pages and the narrow view agree
// on the page whichever layout is showing.
void HomeScreen::setPage(int page)
{
    m_page = page;
    m_sidebar->nav()->setCurrent(page);
    m_widePages->setCurrentIndex(page);
    m_narrow->setPage(page);
}

// Applies the same ServerFilterModel::matches test directly to the controller's list, without
// going through the proxy. An empty query returns every server.
QList<core::ServerModel> HomeScreen::filteredServers() const
{
    const QList<core::ServerModel> &all = m_controller.servers();
    if (m_query.isEmpty())
        return all;
    QList<core::ServerModel> found;
    for (const core::ServerModel &server : all) {
        if (core::ServerFilterModel::matches(server, m_query))
            found << server;
    }
    return found;
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the main area ends typing in the search box.
    if (watched == m_widePages && event->type() == QEvent::MouseButtonPress) {
        // Only a widget inside this screen loses focus. The press is not consumed, so the main
        // area still handles it.
        if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::chooseLayout()
{
    // The test is strict, so a width equal to wideAbove stays narrow. When the side does not
    // change, the call returns early and ordinary resizes skip the work below.
    const bool wide = width() > wideAbove;
    if (wide == isWide())
        return;
    m_layouts->setCurrentWidget(wide ? m_wide : static_cast<QWidget *>(m_narrow));
    if (wide) {
        // The options sheet belongs to the narrow layout, so it is dismissed when switching to
        // wide. renderWideMain then makes sure the wide dashboard has a server to show.
        if (m_sheet)
            m_sheet->dismiss();
        renderWideMain();
    }
}

void HomeScreen::renderServers()
{
    // The lists follow the models by themselves; what is left are the counts and which of
    // list, empty state or "no match" line shows.
    const int shown = m_filtered->rowCount();
    // For example, five servers and a query that matches none give shown 0 and total 5. Both
    // layouts then show "no match", the sidebar badge reads 0 and the narrow header says "5
    // server(s) configured".
    const int total = int(m_controller.servers().size());

    m_sidebar->countBadge()->setText(QString::number(shown));
    m_sidebar->setListState(total == 0   ? HomeSidebar::ListState::noServers
                            : shown == 0 ? HomeSidebar::ListState::noMatch
                                         : HomeSidebar::ListState::servers);

    m_narrow->setServerCount(total);
    m_narrow->setListState(total == 0   ? HomeNarrowView::ListState::noServers
                           : shown == 0 ? HomeNarrowView::ListState::noMatch
                                        : HomeNarrowView::ListState::servers);
    renderWideMain();
}

void HomeScreen::renderSelection()
{
    renderWideMain();
}

void HomeScreen::renderWideMain()
{
    const QList<core::ServerModel> &all = m_controller.servers();
    if (all.isEmpty()) {
        m_wideDashboardArea->setCurrentWidget(m_wideEmpty);
        return;
    }
    const std::optional<core::ServerModel> selected = m_controller.selectedServer();
    // Auto-selection happens only in the wide layout; in the narrow one, the dashboard area is
    // left as it was.
    if (!selected) {
        // Selecting comes back here through the controller's change signal.
        if (isWide())
            m_controller.selectServer(all.first().id);
        return;
    }
    m_dashboard->setServer(*selected);
    m_wideDashboardArea->setCurrentWidget(m_dashboard);
}

void HomeScreen::setSshConfigOptions(core::SshConfigReader::Options options)
{
    // The new options take effect for imports started afterwards.
    m_sshConfig = std::move(options);
}

SshImportDialog *HomeScreen::importDialog() const
{
    // Like optionsSheet, this returns null once the dialog is hidden or destroyed.
    return m_importDialog && m_importDialog->isVisible() ? m_importDialog.data() : nullptr;
}

QCoro::Task<> HomeScreen::importFromSshConfig()
{
    // m_importing stops a second import from starting while the config is being read or the dialog
    // is open.
    if (m_importing)
        co_return;
    // The screen can be destroyed while the coroutine is suspended, so self is checked after each
    // co_await before any member is touched.
    QPointer<HomeScreen> self(this);
    m_importing = true;
    auto reading = core::SshConfigReader::readLater(m_sshConfig);
    const core::SshConfigScan scan = co_await reading;
    if (!self)
        co_return;
    // The dialog is parented to the window and made window-modal, so the rest of the window is
    // blocked while the user picks servers.
    const OwnedDialog<SshImportDialog> dialog(new SshImportDialog(scan, m_controller, window()));
    dialog->setWindowModality(Qt::WindowModal);
    m_importDialog = dialog.get();
    dialog->open();
    DialogFinished finished(dialog.get());
    // Waits for the dialog to finish by suspending the coroutine instead of running a nested event
    // loop as exec() would.
    const int result = co_await finished;
    if (!self)
        co_return;
    // The flag is cleared before the import itself runs, so another import can be opened while
    // importServers is still working.
    m_importing = false;
    // Any result other than acceptance, or a dialog that no longer exists, ends here without
    // importing.
    if (result != QDialog::Accepted || !dialog.get())
        co_return;
    // picked, passphrases and copiedKeys are read from the dialog when the call is made, before
    // the await.
    auto importing
        = m_controller.importServers(dialog->picked(), dialog->passphrases(), dialog->copiedKeys());
    co_await importing;
}

void HomeScreen::openAddServer()
{
    m_navigator.toNamed(core::routes::addServer);
}

void HomeScreen::editServer(const QString &id)
{
    // Editing reuses the add-server route and passes the server's id.
    m_navigator.toNamed(core::routes::addServer, id);
}

void HomeScreen::askDelete(const QString &id)
{
    // An id that no longer matches a server is ignored.
    if (const auto server = m_controller.getServerById(id))
        DeleteServerPrompt::ask(*this, m_controller, *server);
}

void HomeScreen::openOptions(const QString &id)
{
    const auto server = m_controller.getServerById(id);
    if (!server)
        return;
    // Only one sheet exists at a time: an open one is dismissed before a new one replaces m_sheet.
    if (m_sheet)
        m_sheet->dismiss();
    m_sheet = new ServerOptionsSheet(*server, *this);
    // The handler captures id and host by value because server is a local that ends with this
    // call. Each action maps to a route or to the edit and delete handlers.
    connect(m_sheet,
            &ServerOptionsSheet::actionChosen,
            this,
            [this, id, host = server->host](ServerOptionsSheet::Action action) {
                namespace r = core::routes;
                using Action = ServerOptionsSheet::Action;
                switch (action) {
                case Action::terminal:
                    m_navigator.toNamed(r::terminal, id);
                    break;
                case Action::files:
                    m_navigator.toNamed(r::fileManager, id);
                    break;
                case Action::database:
                    // The database route takes a map with host and serverId instead of a bare id.
                    m_navigator.toNamed(r::database,
                                        QVariantMap{{QStringLiteral("host"), host},
                                                    {QStringLiteral("serverId"), id}});
                    break;
                case Action::metrics:
                    m_navigator.toNamed(r::monitoring, id);
                    break;
                case Action::edit:
                    editServer(id);
                    break;
                case Action::remove:
                    askDelete(id);
                    break;
                }
            });
    m_sheet->open();
}

} // namespace corvane::ui
