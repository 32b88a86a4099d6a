/*
 * Shows the history controller's filtered records as a scrollable column of cards, with a search
 * field and a server combo box that write their values back into the controller. The controller's
 * change signals drive the redraws: render rebuilds the whole card list or shows loading or the
 * empty text, and renderServers refills the combo box. A change in the server list triggers both,
 * because the cards also print server names. Cards report taps and long presses back here, which
 * open a details dialog or ask the controller to copy the command. The clear action asks for
 * confirmation before the controller clears anything.
 */
#include "ui/history/history_screen.h"

#include "core/app/navigator.h"
#include "core/app/system_clock.h"
#include "core/history/history_controller.h"
#include "core/history/relative_time.h"
#include "core/servers/server_controller.h"
#include "ui/history/command_card.h"
#include "ui/history/command_details_dialog.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/search_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr auto sweepGlyph = static_cast<MaterialIcon>(0xe16c); // "delete_sweep"
} // namespace

HistoryScreen::HistoryScreen(core::HistoryController &controller,
                             core::ServerController &servers,
                             core::Navigator &navigator,
                             std::shared_ptr<const core::Clock> clock,
                             QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_servers(servers)
    , m_navigator(navigator)
    , m_clock(core::SystemClock::orDefault(std::move(clock)))
{
    setObjectName(QStringLiteral("historyScreen"));
    m_empty = new QLabel(QStringLiteral("No commands found"));
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setProperty("role", QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The empty label is handed to ListBody, which switches between it, a loading state and
    // whatever list widget is passed to showList.
    m_body = new ListBody(m_empty, this);
    m_body->setObjectName(QStringLiteral("historyBody"));
    m_body->scrollArea()->setObjectName(QStringLiteral("historyScroll"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildFilters creates m_search and m_filter, so it has to run before the connections and the
    // seeding below use them.
    column->addWidget(buildAppBar());
    column->addWidget(buildFilters());
    column->addWidget(m_body, 1);

    using Controller = core::HistoryController;
    connect(&m_controller, &Controller::filteredCommandsChanged, this, &HistoryScreen::render);
    connect(&m_controller, &Controller::isLoadingChanged, this, &HistoryScreen::render);
    connect(
        &m_controller, &Controller::selectedServerIdChanged, this, &HistoryScreen::renderServers);
    // The comparison stops an echo: setText emits textChanged, which calls setSearchQuery with the
    // same text. It also leaves the field and its cursor untouched when the field already holds
    // the query.
    connect(&m_controller, &Controller::searchQueryChanged, this, [this](const QString &query) {
        if (m_search->text() != query)
            m_search->setText(query);
    });
    // Server names may change under the list: the cards show them too.
    connect(&m_servers, &core::ServerController::serversChanged, this, [this] {
        renderServers();
        render();
    });
    // Seeding the field emits textChanged, so the controller receives its own query back once. The
    // two render calls draw the initial state instead of waiting for a change signal.
    m_search->setText(m_controller.searchQuery());
    renderServers();
    render();
}

HistoryScreen::~HistoryScreen() = default;

QWidget *HistoryScreen::buildAppBar()
{
    auto *bar = new PageHeader(QStringLiteral("Command History"), PageHeader::Back::shown, this);
    // Back closes the page through the navigator rather than hiding this widget.
    connect(bar, &PageHeader::backClicked, this, [this] { m_navigator.closePage(); });
    m_clear = bar->addGlyphAction(sweepGlyph, QStringLiteral("Clear History"), "clearButton");
    connect(m_clear, &QToolButton::clicked, this, &HistoryScreen::askClear);
    return bar;
}

QWidget *HistoryScreen::buildFilters()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("filters"));
    m_search = new SearchField(box);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search commands..."));
    m_search->setAccessibleName(QStringLiteral("Search commands"));
    m_search->setMinimumHeight(40);
    // Every keystroke goes straight to the controller; the cards follow through
    // filteredCommandsChanged, not from here.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller.setSearchQuery(text);
    });

    auto *icon = new GlyphButton(MaterialIcon::filterList,
                                 QStringLiteral("Filter by Server"),
                                 18,
                                 GlyphButton::Tone::muted,
                                 box);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    auto *label = new QLabel(QStringLiteral("Filter by Server"), box);
    label->setObjectName(QStringLiteral("serverFilterLabel"));
    m_filter = new QComboBox(box);
    m_filter->setObjectName(QStringLiteral("serverFilter"));
    m_filter->setAccessibleName(QStringLiteral("Filter by Server"));
    m_filter->setMinimumHeight(40);
    label->setBuddy(m_filter);
    // activated fires only on a user choice, so the index changes made in renderServers never
    // reach the controller. Item data holds the server id; "All Servers" holds an empty string,
    // which renderServers maps back to index 0.
    connect(m_filter, &QComboBox::activated, this, [this](int index) {
        m_controller.setSelectedServerId(m_filter->itemData(index).toString());
    });

    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(Spacing::xs);
    filterRow->addWidget(icon);
    filterRow->addWidget(label);
    filterRow->addWidget(m_filter, 1);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(Spacing::l, Spacing::m, Spacing::l, Spacing::s);
    column->setSpacing(Spacing::s);
    column->addWidget(m_search);
    column->addLayout(filterRow);
    return box;
}

void HistoryScreen::renderServers()
{
    // Signals are blocked while the box is cleared and refilled, so the rebuild emits no
    // index-change signals.
    const QSignalBlocker quiet(m_filter);
    m_filter->clear();
    m_filter->addItem(QStringLiteral("All Servers"), QString());
    for (const core::ServerModel &server : m_servers.servers())
        m_filter->addItem(server.name, server.id);
    // findData returns -1 when the selected id is no longer among the servers, for example after
    // that server was deleted. qMax turns this into 0, so the box shows "All Servers" while the
    // controller still holds the old id.
    const int chosen = m_controller.selectedServerId().isEmpty()
                           ? 0
                           : m_filter->findData(m_controller.selectedServerId());
    m_filter->setCurrentIndex(qMax(0, chosen));
}

// Does a linear scan on each call, and is called once per card from render. An id not found among
// the current servers shows as "Unknown".
QString HistoryScreen::serverName(const QString &id) const
{
    for (const core::ServerModel &server : m_servers.servers()) {
        if (server.id == id)
            return server.name;
    }
    return QStringLiteral("Unknown");
}

HistoryScreen::Body HistoryScreen::body() const
{
    return m_body->state();
}

QList<CommandCard *> HistoryScreen::cards() const
{
    // The result is empty while loading, while the empty text shows, and before the first list is
    // built. findChildren searches the list widget recursively.
    if (body() != Body::list || !m_list)
        return {};
    return m_list->findChildren<CommandCard *>();
}

void HistoryScreen::render()
{
    // Loading takes precedence over the records, so a stale list is not shown while the controller
    // refreshes.
    if (m_controller.isLoading()) {
        m_body->showLoading();
        return;
    }
    const QList<core::CommandModel> &records = m_controller.filteredCommands();
    if (records.isEmpty()) {
        m_body->showEmpty();
        return;
    }
    // Each call builds a new list widget rather than patching the old one. ListBody::showList
    // takes it, and m_list is then pointed at it for cards().
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("commandList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(Spacing::l, Spacing::s, Spacing::l, Spacing::xl);
    column->setSpacing(Spacing::s);
    // now is read once for the whole pass, so every card's relative time is measured against the
    // same instant.
    const QDateTime now = m_clock->now();
    for (const core::CommandModel &record : records) {
        auto *card = new CommandCard(record,
                                     serverName(record.serverId),
                                     core::relativeTime(record.executedAt.dateTime(), now),
                                     list);
        connect(card, &CommandCard::detailsRequested, this, &HistoryScreen::openDetails);
        connect(card, &CommandCard::copyRequested, this, [this](const QString &command) {
            m_controller.copyCommand(command);
        });
        column->addWidget(card);
    }
    // The trailing stretch keeps a short list at the top of the scroll area.
    column->addStretch(1);
    m_body->showList(list);
    m_list = list;
}

void HistoryScreen::openDetails(const core::CommandModel &record)
{
    auto *details = new CommandDetailsDialog(*this, record);
    // The dialog deletes itself once finished, and nothing here keeps a pointer to it, so repeated
    // taps do not pile up dialogs.
    connect(details, &QDialog::finished, details, &QObject::deleteLater);
    details->present();
}

void HistoryScreen::askClear()
{
    auto *prompt = new DestructivePrompt(
        *this,
        QStringLiteral("Clear History"),
        QStringLiteral("Are you sure you want to clear all command history?"),
        QStringLiteral("Clear"),
        QStringLiteral("Cancel"));
    prompt->setObjectName(QStringLiteral("clearPrompt"));
    connect(prompt, &QDialog::finished, prompt, &QObject::deleteLater);
    // Only acceptance clears the history; cancelling just finishes the prompt, which then deletes
    // itself.
    connect(prompt, &QDialog::accepted, this, [this] { m_controller.clearHistory(); });
    prompt->present();
}

} // namespace corvane::ui
