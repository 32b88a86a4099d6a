/*
 * Shows the deployment scripts as cards inside a ListBody, which switches between a loading ring,
 * an empty state and the list. Every scriptsChanged or isLoadingChanged signal from the controller
 * calls render, which picks one of those three. The list is rebuilt from scratch each time, and
 * cards that were expanded stay expanded. Preview and delete go straight to the controller, edit
 * and add open an AddScriptScreen, and upload first asks for a server through a ServerChooser.
 * Each dialog opened here deletes itself once it finishes.
 */
#include "ui/scripts/scripts_screen.h"

#include "core/app/navigator.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/scripts/script_controller.h"
#include "core/servers/server_controller.h"
#include "ui/scripts/add_script_screen.h"
#include "ui/scripts/script_card.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Schedules the dialog's deletion for when it finishes, so a caller can create it with new and
// never delete it. The same pointer is returned so the call can be chained, as in
// disposable(...)->present().
template<class T>
T *disposable(T *dialog)
{
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    return dialog;
}

} // namespace

ScriptsScreen::ScriptsScreen(core::ScriptController &controller,
                             core::ServerController &servers,
                             core::Navigator &navigator,
                             core::Toaster &toaster,
                             std::shared_ptr<const core::Clock> clock,
                             QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_servers(servers)
    , m_navigator(navigator)
    , m_toaster(toaster)
    , m_clock(core::SystemClock::orDefault(std::move(clock)))
{
    setObjectName(QStringLiteral("scriptsScreen"));
    m_empty = new EmptyState(
        MaterialIcon::description, QStringLiteral("No deployment scripts"), QString(), this);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_empty->setAction(MaterialIcon::add, QStringLiteral("Create First Script"));
    connect(m_empty, &EmptyState::actionTriggered, this, &ScriptsScreen::openAdd);
    // The empty state is handed to the ListBody, which decides when to show it.
    m_body = new ListBody(m_empty, this);
    m_body->setObjectName(QStringLiteral("scriptsBody"));
    m_body->loadingRing()->setAccessibleName(QStringLiteral("Loading scripts"));
    m_body->scrollArea()->setObjectName(QStringLiteral("scriptsScroll"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    column->addWidget(m_body, 1);

    using Controller = core::ScriptController;
    connect(&m_controller, &Controller::scriptsChanged, this, &ScriptsScreen::render);
    connect(&m_controller, &Controller::isLoadingChanged, this, &ScriptsScreen::render);
    // Renders once now so the body matches the controller's current state before any signal
    // arrives.
    render();
}

ScriptsScreen::~ScriptsScreen() = default;

ServerChooser::Look ScriptsScreen::chooserLook()
{
    ServerChooser::Look look;
    look.title = QStringLiteral("Select Server");
    look.cardWidth = 420;
    look.withPort = true;
    look.cancellable = true;
    return look;
}

QWidget *ScriptsScreen::buildAppBar()
{
    auto *bar = new PageHeader(QStringLiteral("Deployment Scripts"), PageHeader::Back::shown, this);
    connect(bar, &PageHeader::backClicked, this, [this] { m_navigator.closePage(); });
    m_add = bar->addGlyphAction(MaterialIcon::add, QStringLiteral("Add script"), "addButton");
    connect(m_add, &QToolButton::clicked, this, &ScriptsScreen::openAdd);
    return bar;
}

ScriptsScreen::Body ScriptsScreen::body() const
{
    return m_body->state();
}

QList<ScriptCard *> ScriptsScreen::cards() const
{
    // Returns no cards unless the list is the visible state, even though m_list can still point at
    // a list built earlier.
    if (body() != Body::list || !m_list)
        return {};
    return m_list->findChildren<ScriptCard *>();
}

void ScriptsScreen::render()
{
    // Loading takes precedence: while loading, the ring shows even if scripts are already present.
    if (m_controller.isLoading()) {
        m_body->showLoading();
    } else if (m_controller.scripts().isEmpty()) {
        m_body->showEmpty();
    } else {
        renderList();
    }
}

void ScriptsScreen::renderList()
{
    // A fresh list widget is built on every render; the expanded cards are read from the previous
    // one, still held in m_list, before m_list is pointed at this one.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("scriptList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::xl);
    column->setSpacing(Spacing::m);
    // Cards that were open stay open across a rebuild.
    QList<std::optional<QString>> expanded;
    const QList<ScriptCard *> previous
        = m_list ? m_list->findChildren<ScriptCard *>() : QList<ScriptCard *>();
    for (const ScriptCard *card : previous) {
        if (card->isExpanded())
            expanded << card->script().id;
    }
    for (const core::ScriptTemplateModel &script : m_controller.scripts()) {
        auto *card = new ScriptCard(script, list);
        // Matching is by id, not by position, so adding, removing or reordering scripts still
        // reopens the same cards.
        card->setExpanded(expanded.contains(script.id));
        connect(card, &ScriptCard::viewRequested, this, [this](const core::ScriptTemplateModel &s) {
            m_controller.viewScriptContent(s);
        });
        // Upload and edit need more than a controller call (a server choice or an editor), so they
        // go to this screen's own methods.
        connect(card, &ScriptCard::uploadRequested, this, &ScriptsScreen::upload);
        connect(card, &ScriptCard::editRequested, this, &ScriptsScreen::openEdit);
        connect(
            card, &ScriptCard::deleteRequested, this, [this](const core::ScriptTemplateModel &s) {
                // A script without an id is passed on with an empty string as its id.
                m_controller.deleteScript(s.id.value_or(QString()));
            });
        column->addWidget(card);
    }
    column->addStretch(1);
    m_body->showList(list);
    // m_list is updated only after the new list is shown, so the next rebuild reads expansion from
    // the list that is on screen.
    m_list = list;
}

void ScriptsScreen::openAdd()
{
    openEditor(std::nullopt);
}

void ScriptsScreen::openEdit(const core::ScriptTemplateModel &script)
{
    openEditor(script);
}

// Add passes nullopt and edit passes the script, so one editor serves both. The editor is parented
// to this screen and deletes itself when it finishes.
void ScriptsScreen::openEditor(std::optional<core::ScriptTemplateModel> script)
{
    disposable(new AddScriptScreen(*this, m_controller, m_toaster, std::move(script), m_clock))
        ->present();
}

void ScriptsScreen::upload(const core::ScriptTemplateModel &script)
{
    // With no stored servers, a top warning toast asks for one and no chooser opens.
    if (m_servers.servers().isEmpty()) {
        m_toaster.show(core::Toast{QStringLiteral("No Servers"),
                                   QStringLiteral("Please add a server first"),
                                   core::Toast::Position::Top,
                                   core::Toast::Role::Warning});
        return;
    }
    auto *chooser = disposable(new ServerChooser(*this, m_servers.servers(), chooserLook()));
    // The script is captured by value, so the lambda still holds it after a rebuild has deleted
    // the card that asked for the upload.
    connect(chooser, &ServerChooser::chosen, this, [this, script](const QString &serverId) {
        m_controller.uploadAndRunScript(script, serverId);
    });
    chooser->present();
}

} // namespace corvane::ui
