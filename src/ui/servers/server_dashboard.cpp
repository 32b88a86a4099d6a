/*
 * Builds a scrolling page for one server: a header with a logo, the server's name, a "host:port •
 * user" line and a "Connected" pill, then a "Quick Access" heading and a FeatureGrid of four
 * FeatureCards taken from a fixed table. setServer stores a copy of the server and refreshes the
 * header labels. A card click sends the Navigator to that feature's route for the stored server.
 * The grid's column count follows the window's width and is refit on every resize and show.
 */
#include "ui/servers/server_dashboard.h"

#include "core/app/navigator.h"
#include "core/app/route_names.h"
#include "ui/servers/feature_card.h"
#include "ui/servers/feature_grid.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/status_pill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int logoSize = 56;
constexpr int pageMargin = 32;

// One entry of the feature table; route refers to a name in core::routes rather than holding a
// copy of it.
struct Feature
{
    MaterialIcon glyph;
    const char *title;
    const char *description;
    QRgb light;
    QRgb dark;
    const QString &route;
};

// The features in their fixed order, each with a lighter and a darker shade of its colour.
const Feature &feature(int index)
{
    namespace r = core::routes;
    // A function-local static, built on the first call rather than during static initialization.
    static const Feature table[] = {
        {MaterialIcon::terminal, "Terminal", "Run commands", 0xFF42A5F5, 0xFF1E88E5, r::terminal},
        {MaterialIcon::folderOpen,
         "File Manager",
         "Manage files",
         0xFF66BB6A,
         0xFF43A047,
         r::fileManager},
        {MaterialIcon::storage, "Database", "View data", 0xFFAB47BC, 0xFF8E24AA, r::database},
        {MaterialIcon::monitorHeart,
         "Monitoring",
         "View metrics",
         0xFFFFA726,
         0xFFFB8C00,
         r::monitoring},
    };
    // No range check: index must lie in 0..featureCount − 1.
    return table[index];
}
// Must equal the number of table entries, since addFeatures walks exactly this many.
constexpr int featureCount = 4;
// The table position of "Database", the one feature that receives a map instead of a bare id.
constexpr int databaseFeature = 2;

} // namespace

int ServerDashboard::columnsForWidth(int windowWidth)
{
    // Strictly greater: a window 1200 wide gets 3 columns, 1201 gets 4, and 900 gets 2.
    if (windowWidth > 1200)
        return 4;
    if (windowWidth > 900)
        return 3;
    return 2;
}

ServerDashboard::ServerDashboard(core::Navigator &navigator, QWidget *parent)
    : QScrollArea(parent)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("serverDashboard"));
    // The content widget follows the viewport's width, and with the horizontal bar off the page
    // only ever scrolls vertically.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto *column = new QVBoxLayout(content);
    // The top margin is smaller by Spacing::xs than the other three.
    column->setContentsMargins(pageMargin, pageMargin - Spacing::xs, pageMargin, pageMargin);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(Spacing::xxl);

    auto *section = new QLabel(QStringLiteral("Quick Access"), content);
    section->setObjectName(QStringLiteral("dashboardSection"));
    section->setProperty("role", QStringLiteral("heading"));
    column->addWidget(section);
    column->addSpacing(Spacing::l);

    // The grid must exist before addFeatures, which adds cells to it.
    m_grid = new FeatureGrid(content);
    addFeatures();
    column->addWidget(m_grid);
    column->addStretch(1);
    setWidget(content);
}

QWidget *ServerDashboard::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("dashboardHeader"));
    auto *logo = new GlyphTile(MaterialIcon::terminal, logoSize, GlyphTile::Fill::primary, header);
    logo->setObjectName(QStringLiteral("dashboardLogo"));
    m_name = new ElidedLabel(QString(), header);
    m_name->setObjectName(QStringLiteral("dashboardName"));
    m_name->setProperty("role", QStringLiteral("display"));
    m_address = new ElidedLabel(QString(), header);
    m_address->setObjectName(QStringLiteral("dashboardAddress"));
    m_address->setProperty("role", QStringLiteral("muted"));
    m_state = new StatusPill(QStringLiteral("Connected"), StatusPill::Tone::success, true, header);
    m_state->setObjectName(QStringLiteral("connectedBadge"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_address);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::l);
    row->addWidget(logo);
    row->addLayout(texts, 1);
    row->addWidget(m_state, 0, Qt::AlignVCenter);
    return header;
}

void ServerDashboard::addFeatures()
{
    for (int i = 0; i < featureCount; ++i) {
        const Feature &f = feature(i);
        auto *card = new FeatureCard(f.glyph,
                                     QString::fromLatin1(f.title),
                                     QString::fromLatin1(f.description),
                                     QColor::fromRgba(f.light),
                                     QColor::fromRgba(f.dark));
        // i is captured by value, so each card opens its own feature.
        connect(card, &FeatureCard::clicked, this, [this, i] { open(i); });
        m_grid->addCell(card);
        // Kept in table order, so featureCards()[i] is feature i.
        m_cards << card;
    }
}

void ServerDashboard::setServer(const core::ServerModel &server)
{
    // open reads this copy, so cards always act on the server most recently set.
    m_server = server;
    m_name->setText(server.name);
    m_name->setToolTip(server.name);
    // For host h, port 22 and user u this reads "h:22 • u".
    m_address->setText(server.host + QLatin1Char(':') + QString::number(server.port)
                       + QStringLiteral(" • ") + server.username);
}

void ServerDashboard::open(int index)
{
    const Feature &f = feature(index);
    if (index == databaseFeature) {
        // Database gets both the host and the id in a map; every other route gets only the id.
        m_navigator.toNamed(f.route,
                            QVariantMap{{QStringLiteral("host"), m_server.host},
                                        {QStringLiteral("serverId"), m_server.id}});
        return;
    }
    m_navigator.toNamed(f.route, m_server.id);
}

int ServerDashboard::columns() const
{
    return m_grid->columns();
}

void ServerDashboard::resizeEvent(QResizeEvent *event)
{
    // Columns are updated before the scroll area lays out its content at the new size.
    fitColumns();
    QScrollArea::resizeEvent(event);
}

void ServerDashboard::showEvent(QShowEvent *event)
{
    // Also refit when shown, so the grid matches the window's width at that moment.
    fitColumns();
    QScrollArea::showEvent(event);
}

void ServerDashboard::fitColumns()
{
    // The breakpoints are the window's, not this area's, which is narrower by the sidebar; the
    // area is resized whenever the window is.
    m_grid->setColumns(columnsForWidth(window()->width()));
}

} // namespace corvane::ui
