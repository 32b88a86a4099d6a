/*
 * Runs the Quick Commands page: an app bar of actions above a body that shows loading, an empty
 * state or the shortcuts grouped by category. render answers the controller's change and loading
 * signals, and renderList rebuilds every header and card from scratch, wiring each card's requests
 * back to this screen. Each dialog it opens is made disposable and deletes itself once finished,
 * and the screen acts only on its signals. A run goes from run to the server chooser to execute, a
 * coroutine that shows the running dialog, awaits the controller and then shows the result.
 */
#include "ui/shortcuts/shortcuts_screen.h"

#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/route_names.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/servers/server_controller.h"
#include "core/shortcuts/shortcut_controller.h"
#include "ui/shortcuts/add_shortcut_screen.h"
#include "ui/shortcuts/category_header.h"
#include "ui/shortcuts/command_result_dialog.h"
#include "ui/shortcuts/export_shortcuts_dialog.h"
#include "ui/shortcuts/import_shortcuts_dialog.h"
#include "ui/shortcuts/running_dialog.h"
#include "ui/shortcuts/shortcut_card.h"
#include "ui/shortcuts/shortcut_options.h"
#include "ui/shortcuts/shortcut_search_dialog.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace corvane::ui {

namespace {

using namespace std::chrono_literals;

// Each dialog goes once it is closed; whoever opened it keeps no pointer past that.
template<class T>
T *disposable(T *dialog)
{
    // The deletion waits for the event loop. Handlers of accepted or chosen can therefore still
    // use the dialog, as openImport's lambda does with text().
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    return dialog;
}

} // namespace

ShortcutsScreen::ShortcutsScreen(core::ShortcutController &controller,
                                 core::ServerController &servers,
                                 core::Navigator &navigator,
                                 core::Toaster &toaster,
                                 core::Clipboard &clipboard,
                                 std::shared_ptr<const core::Clock> clock,
                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_servers(servers)
    , m_navigator(navigator)
    , m_toaster(toaster)
    , m_clipboard(clipboard)
    , m_clock(core::SystemClock::orDefault(std::move(clock)))
{
    setObjectName(QStringLiteral("shortcutsScreen"));
    m_body = new ListBody(buildEmpty(), this);
    m_body->setObjectName(QStringLiteral("shortcutsBody"));
    m_body->setLoadingText(QStringLiteral("Loading shortcuts..."));
    m_body->scrollArea()->setObjectName(QStringLiteral("shortcutsScroll"));
    m_body->scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    column->addWidget(m_body, 1);

    using Controller = core::ShortcutController;
    // Both signals lead to a full render, so a finished load and a changed list each redraw the
    // body.
    connect(&m_controller, &Controller::shortcutsChanged, this, &ShortcutsScreen::render);
    connect(&m_controller, &Controller::isLoadingChanged, this, &ShortcutsScreen::render);
    // After this the flag changes only in chooseLayout, which rebuilds the list when the flag
    // flips.
    m_desktop = isDesktop();
    // Import and export sit behind the more button, which shows only in the desktop layout.
    m_more->setVisible(m_desktop);
    render();
}

ShortcutsScreen::~ShortcutsScreen() = default;

// Fills the chooser's look: the name after "Execute: ", a sheet unless on the desktop, a 400-pixel
// card and linked rows.
ServerChooser::Look ShortcutsScreen::chooserLook(const QString &shortcutName, bool desktop)
{
    ServerChooser::Look look;
    look.title = QStringLiteral("Execute: ") + shortcutName;
    look.hint = QStringLiteral("Select a server");
    look.sheet = !desktop;
    look.cardWidth = 400;
    look.linkedRows = true;
    return look;
}

QWidget *ShortcutsScreen::buildAppBar()
{
    auto *bar = new PageHeader(QStringLiteral("Quick Commands"), PageHeader::Back::shown, this);
    connect(bar, &PageHeader::backClicked, this, [this] { m_navigator.closePage(); });
    m_search = bar->addGlyphAction(
        MaterialIcon::search, QStringLiteral("Search shortcuts"), "searchButton");
    m_add = bar->addGlyphAction(MaterialIcon::add, QStringLiteral("Add shortcut"), "addButton");
    m_refresh
        = bar->addGlyphAction(MaterialIcon::refresh, QStringLiteral("Refresh"), "refreshButton");
    m_more
        = bar->addGlyphAction(MaterialIcon::moreVert, QStringLiteral("More options"), "moreButton");
    m_menu = new QMenu(m_more);
    m_menu->setObjectName(QStringLiteral("moreMenu"));
    m_import = m_menu->addAction(QStringLiteral("Import Shortcuts"));
    m_import->setData(QStringLiteral("import"));
    m_export = m_menu->addAction(QStringLiteral("Export Shortcuts"));
    m_export->setData(QStringLiteral("export"));
    m_more->setMenu(m_menu);
    m_more->setPopupMode(QToolButton::InstantPopup);
    // The button opens its menu on a plain press and hides the menu arrow, so it looks like the
    // other glyph actions.
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));

    connect(m_search, &QToolButton::clicked, this, &ShortcutsScreen::openSearch);
    connect(m_add, &QToolButton::clicked, this, &ShortcutsScreen::openAdd);
    // Refresh only asks the controller to load; the redraw comes back through its signals.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.loadShortcuts(); });
    connect(m_import, &QAction::triggered, this, &ShortcutsScreen::openImport);
    connect(m_export, &QAction::triggered, this, &ShortcutsScreen::openExport);
    return bar;
}

QWidget *ShortcutsScreen::buildEmpty()
{
    m_empty = new EmptyState(MaterialIcon::bolt,
                             QStringLiteral("No Quick Commands"),
                             QStringLiteral("Tap the + button to add your first quick command"),
                             this);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    return m_empty;
}

// Measured on the top-level window's width, not this widget's, against desktopFrom.
bool ShortcutsScreen::isDesktop() const
{
    return window()->width() >= desktopFrom;
}

ShortcutsScreen::Body ShortcutsScreen::body() const
{
    return m_body->state();
}

// Cards are looked up only while the body shows the list; any other state gives none.
QList<ShortcutCard *> ShortcutsScreen::cards() const
{
    if (body() != Body::list || !m_list)
        return {};
    return m_list->findChildren<ShortcutCard *>();
}

QList<CategoryHeader *> ShortcutsScreen::headers() const
{
    if (body() != Body::list || !m_list)
        return {};
    return m_list->findChildren<CategoryHeader *>();
}

void ShortcutsScreen::render()
{
    // Loading shows only when there is nothing to show yet, so a reload with shortcuts present
    // keeps the list on screen.
    const bool empty = m_controller.shortcuts().isEmpty();
    if (empty && m_controller.isLoading()) {
        m_body->showLoading();
    } else if (empty) {
        m_body->showEmpty();
        // The margins of the empty text depend on the layout, so they are fitted each time it is
        // shown.
        fitEmptyText();
    } else {
        renderList();
    }
    // An empty list may only not have been read yet: after every build that shows it while
    // nothing is reading, the store is read again. The controller announces only a list that
    // changed, so an empty store ends this at once.
    if (empty && !m_controller.isLoading())
        m_controller.loadShortcuts();
}

void ShortcutsScreen::renderList()
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("shortcutList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(Spacing::l, Spacing::xs, Spacing::l, Spacing::xl);
    column->setSpacing(Spacing::s);
    // Headers and cards follow the controller's grouping order, and each header gets its group's
    // count.
    for (const auto &[category, members] : m_controller.getGroupedShortcuts()) {
        column->addWidget(new CategoryHeader(category, int(members.size()), list));
        for (const core::ShortcutModel &shortcut : members) {
            // A card reads m_desktop when it is made, so a layout change must rebuild the cards to
            // add or drop their duplicate buttons.
            auto *card = new ShortcutCard(shortcut, m_desktop, list);
            connect(card, &ShortcutCard::runRequested, this, &ShortcutsScreen::run);
            connect(card, &ShortcutCard::editRequested, this, &ShortcutsScreen::openEdit);
            connect(card, &ShortcutCard::deleteRequested, this, &ShortcutsScreen::askDelete);
            connect(card, &ShortcutCard::duplicateRequested, this, &ShortcutsScreen::duplicate);
            connect(card, &ShortcutCard::optionsRequested, this, &ShortcutsScreen::openOptions);
            column->addWidget(card);
        }
    }
    column->addStretch(1);
    // The old list goes with the scroll area's widget; a card's own click may still be on the
    // stack, so it goes later rather than now.
    m_body->showList(list);
    m_list = list;
}

// The base handler runs first; then the layout flag and the empty text margins catch up with the
// new size.
void ShortcutsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
    fitEmptyText();
}

// Returns at once unless the flag flips, so ordinary resizes never rebuild the list.
void ShortcutsScreen::chooseLayout()
{
    const bool desktop = isDesktop();
    if (desktop == m_desktop)
        return;
    m_desktop = desktop;
    m_more->setVisible(desktop);
    if (body() == Body::list)
        renderList();
}

void ShortcutsScreen::fitEmptyText()
{
    // The empty state's column is a little wider than the text should run on a desktop; on a
    // narrow window the column's own margins are all the room the text needs.
    auto *message = m_empty->findChild<QLabel *>(QStringLiteral("emptyStateMessage"));
    auto *column = message ? message->parentWidget() : nullptr;
    if (!column)
        return;
    // For example, a 600-pixel column and a 400-pixel text width give 100 on each side. A text
    // wider than the column gives 0 rather than a negative margin.
    const int side = m_desktop ? qMax(0, (column->maximumWidth() - emptyTextWidth) / 2) : 0;
    message->setContentsMargins(side, 0, side, 0);
}

void ShortcutsScreen::openSearch()
{
    // The dialog's run and edit requests reach the same handlers the cards use.
    auto *search = disposable(new ShortcutSearchDialog(*this, m_controller));
    connect(search, &ShortcutSearchDialog::runRequested, this, &ShortcutsScreen::run);
    connect(search, &ShortcutSearchDialog::editRequested, this, &ShortcutsScreen::openEdit);
    search->present();
}

void ShortcutsScreen::openAdd()
{
    openEditor(std::nullopt);
}

void ShortcutsScreen::openEdit(const core::ShortcutModel &shortcut)
{
    openEditor(shortcut);
}

// openAdd passes no shortcut and openEdit passes the one to change. Only an accepted page triggers
// a reload.
void ShortcutsScreen::openEditor(std::optional<core::ShortcutModel> shortcut)
{
    auto *page = disposable(
        new AddShortcutScreen(*this, m_controller, m_toaster, std::move(shortcut), m_clock));
    connect(page, &QDialog::accepted, this, [this] { m_controller.loadShortcuts(); });
    page->present();
}

void ShortcutsScreen::openOptions(const core::ShortcutModel &shortcut)
{
    // The flag is refreshed first, so the options come as a card or a sheet to suit the window's
    // current width.
    chooseLayout();
    auto *options = disposable(new ShortcutOptions(*this, shortcut, m_desktop));
    // The shortcut is captured by value, since the list may be rebuilt before a choice is made.
    // The options accept before they emit chosen, so the next dialog opens after they close.
    connect(
        options, &ShortcutOptions::chosen, this, [this, shortcut](ShortcutOptions::Option option) {
            switch (option) {
            case ShortcutOptions::Option::execute:
                run(shortcut);
                break;
            case ShortcutOptions::Option::edit:
                openEdit(shortcut);
                break;
            case ShortcutOptions::Option::duplicate:
                duplicate(shortcut);
                break;
            case ShortcutOptions::Option::remove:
                askDelete(shortcut);
                break;
            }
        });
    options->present();
}

void ShortcutsScreen::askDelete(const core::ShortcutModel &shortcut)
{
    auto *prompt = disposable(new DestructivePrompt(
        *this,
        QStringLiteral("Delete Shortcut?"),
        QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.")
            .arg(shortcut.name),
        QStringLiteral("Delete"),
        QStringLiteral("Cancel")));
    prompt->setObjectName(QStringLiteral("deletePrompt"));
    // The id and the name are copied, so the toast can still name the shortcut after it is
    // deleted.
    connect(prompt, &QDialog::accepted, this, [this, id = shortcut.id, name = shortcut.name] {
        m_controller.deleteShortcut(id);
        m_toaster.show(core::Toast{QStringLiteral("Deleted"),
                                   name + QStringLiteral(" has been deleted"),
                                   core::Toast::Position::Bottom,
                                   core::Toast::Role::Error,
                                   2s});
    });
    prompt->present();
}

void ShortcutsScreen::duplicate(const core::ShortcutModel &shortcut)
{
    // The copy gets " (Copy)" added to its name and keeps the command and category. Duplicating
    // "Deploy" twice gives two "Deploy (Copy)" entries, because each copy is built from the
    // shortcut that was passed in.
    const core::ShortcutModel copy
        = core::ShortcutModel::create(shortcut.name + QStringLiteral(" (Copy)"),
                                      shortcut.command,
                                      shortcut.category,
                                      std::nullopt,
                                      *m_clock);
    m_controller.addShortcut(copy);
    m_toaster.show(core::Toast{QStringLiteral("Shortcut Duplicated"),
                               copy.name + QStringLiteral(" has been added"),
                               core::Toast::Position::Bottom,
                               core::Toast::Role::Success,
                               2s});
}

void ShortcutsScreen::openExport()
{
    // The export text is taken once, when the dialog opens.
    disposable(
        new ExportShortcutsDialog(*this, m_controller.exportShortcuts(), m_clipboard, m_toaster))
        ->present();
}

void ShortcutsScreen::openImport()
{
    auto *dialog = disposable(new ImportShortcutsDialog(*this));
    // The dialog is captured as a raw pointer; it is still alive here because disposable's
    // deletion waits for the event loop.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_controller.importShortcuts(dialog->text());
    });
    dialog->present();
}

void ShortcutsScreen::run(const core::ShortcutModel &shortcut)
{
    // With no servers, the chooser is skipped and the user is offered a way to add one.
    if (m_servers.servers().isEmpty()) {
        showNoServers();
        return;
    }
    chooseLayout();
    auto *chooser = disposable(
        new ServerChooser(*this, m_servers.servers(), chooserLook(shortcut.name, m_desktop)));
    // The task that execute returns is not stored; the coroutine carries on by itself after each
    // resumption.
    connect(chooser, &ServerChooser::chosen, this, [this, shortcut](const QString &serverId) {
        execute(shortcut, serverId);
    });
    chooser->present();
}

void ShortcutsScreen::showNoServers()
{
    auto *prompt = disposable(
        new DestructivePrompt(*this,
                              QStringLiteral("No Servers Available"),
                              QStringLiteral("Please add a server before executing commands."),
                              QStringLiteral("Add Server"),
                              QStringLiteral("Cancel")));
    prompt->setObjectName(QStringLiteral("noServersPrompt"));
    // Adding a server destroys nothing: the usual button, not the red one.
    prompt->confirmButton()->setProperty("kind", QStringLiteral("primary"));
    connect(
        prompt, &QDialog::accepted, this, [this] { m_navigator.toNamed(core::routes::addServer); });
    prompt->present();
}

// shortcut and serverId are taken by value, so the coroutine keeps its own copies across the
// suspension at co_await.
QCoro::Task<> ShortcutsScreen::execute(core::ShortcutModel shortcut, QString serverId)
{
    // The screen, the controller and the running dialog may all be gone by the time the command
    // ends; these guards tell which ones are still there.
    QPointer<ShortcutsScreen> self(this);
    QPointer<core::ShortcutController> controller(&m_controller);
    QPointer<RunningDialog> running = disposable(new RunningDialog(*this, shortcut.name));
    // Cancel goes straight to the controller, and the dialog stays up until finish below.
    connect(running,
            &RunningDialog::cancelRequested,
            &m_controller,
            &core::ShortcutController::cancelCommand);
    running->present();

    core::ShortcutController::CommandResult result;
    // A standard exception from starting or awaiting the command becomes a result that holds the
    // failure text as its output, so the user still gets a result dialog.
    try {
        auto executing = m_controller.executeCommand(serverId, shortcut.command);
        result = co_await executing;
    } catch (const std::exception &error) {
        result = {};
        result.output = core::failureText(error);
    }
    // Closes the running dialog whether the command succeeded, failed or was cancelled.
    if (running)
        running->finish();
    // Nothing more is shown if the screen or the controller went away during the wait.
    if (!self || !controller)
        co_return;
    // The window may have been resized during the run, so the flag is refreshed before the result
    // dialog picks its layout.
    chooseLayout();
    disposable(
        new CommandResultDialog(*this, shortcut.name, result, m_desktop, m_clipboard, m_toaster))
        ->present();
}

} // namespace corvane::ui
