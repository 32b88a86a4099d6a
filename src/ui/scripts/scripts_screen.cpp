#include "ui/scripts/scripts_screen.h"

#include "core/app/navigator.h"
#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/scripts/script_controller.h"
#include "core/servers/server_controller.h"
#include "ui/scripts/add_script_screen.h"
#include "ui/scripts/script_card.h"
#include "ui/scripts/script_server_chooser.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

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
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("scriptsBody"));
    m_body->addWidget(buildLoading());
    m_empty = new EmptyState(
        MaterialIcon::description, QStringLiteral("No deployment scripts"), QString(), m_body);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_empty->setAction(MaterialIcon::add, QStringLiteral("Create First Script"));
    connect(m_empty, &EmptyState::actionTriggered, this, &ScriptsScreen::openAdd);
    m_body->addWidget(m_empty);
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("scriptsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listPage = scroll;
    m_body->addWidget(m_listPage);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    auto *divider = new QFrame(this);
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);
    column->addWidget(m_body, 1);

    using Controller = core::ScriptController;
    connect(&m_controller, &Controller::scriptsChanged, this, &ScriptsScreen::render);
    connect(&m_controller, &Controller::isLoadingChanged, this, &ScriptsScreen::render);
    render();
}

ScriptsScreen::~ScriptsScreen() = default;

QWidget *ScriptsScreen::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    auto *back = new GlyphButton(
        MaterialIcon::arrowBack, QStringLiteral("Back"), 22, GlyphButton::Tone::heading, bar);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QToolButton::clicked, this, [this] { m_navigator.closePage(); });
    auto *title = new QLabel(QStringLiteral("Deployment Scripts"), bar);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setProperty("role", QStringLiteral("title"));
    m_add = new GlyphButton(
        MaterialIcon::add, QStringLiteral("Add script"), 22, GlyphButton::Tone::heading, bar);
    m_add->setObjectName(QStringLiteral("addButton"));
    connect(m_add, &QToolButton::clicked, this, &ScriptsScreen::openAdd);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, Spacing::s, Spacing::m, Spacing::s);
    row->setSpacing(Spacing::xs);
    row->addWidget(back);
    row->addWidget(title, 1);
    row->addWidget(m_add);
    return bar;
}

QWidget *ScriptsScreen::buildLoading()
{
    m_loading = new QWidget(m_body);
    m_loading->setObjectName(QStringLiteral("loadingState"));
    auto *ring = new ProgressRing(40, m_loading);
    ring->setAccessibleName(QStringLiteral("Loading scripts"));
    auto *column = new QVBoxLayout(m_loading);
    column->addStretch(1);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_loading;
}

ScriptsScreen::Body ScriptsScreen::body() const
{
    if (m_body->currentWidget() == m_loading)
        return Body::loading;
    return m_body->currentWidget() == m_empty ? Body::empty : Body::list;
}

QList<ScriptCard *> ScriptsScreen::cards() const
{
    if (body() != Body::list || !m_list)
        return {};
    return m_list->findChildren<ScriptCard *>();
}

void ScriptsScreen::render()
{
    if (m_controller.isLoading()) {
        m_body->setCurrentWidget(m_loading);
    } else if (m_controller.scripts().isEmpty()) {
        m_body->setCurrentWidget(m_empty);
    } else {
        renderList();
        m_body->setCurrentWidget(m_listPage);
    }
}

void ScriptsScreen::renderList()
{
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
        card->setExpanded(expanded.contains(script.id));
        connect(card, &ScriptCard::viewRequested, this, [this](const core::ScriptTemplateModel &s) {
            m_controller.viewScriptContent(s);
        });
        connect(card, &ScriptCard::uploadRequested, this, &ScriptsScreen::upload);
        connect(card, &ScriptCard::editRequested, this, &ScriptsScreen::openEdit);
        connect(
            card, &ScriptCard::deleteRequested, this, [this](const core::ScriptTemplateModel &s) {
                m_controller.deleteScript(s.id.value_or(QString()));
            });
        column->addWidget(card);
    }
    column->addStretch(1);
    auto *scroll = static_cast<QScrollArea *>(m_listPage);
    if (QWidget *old = scroll->takeWidget())
        old->deleteLater();
    scroll->setWidget(list);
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

void ScriptsScreen::openEditor(std::optional<core::ScriptTemplateModel> script)
{
    disposable(new AddScriptScreen(*this, m_controller, m_toaster, std::move(script), m_clock))
        ->present();
}

void ScriptsScreen::upload(const core::ScriptTemplateModel &script)
{
    if (m_servers.servers().isEmpty()) {
        m_toaster.show(core::Toast{QStringLiteral("No Servers"),
                                   QStringLiteral("Please add a server first"),
                                   core::Toast::Position::Top,
                                   core::Toast::Role::Warning});
        return;
    }
    auto *chooser = disposable(new ScriptServerChooser(*this, m_servers.servers()));
    connect(chooser, &ScriptServerChooser::chosen, this, [this, script](const QString &serverId) {
        m_controller.uploadAndRunScript(script, serverId);
    });
    chooser->present();
}

} // namespace corvane::ui
