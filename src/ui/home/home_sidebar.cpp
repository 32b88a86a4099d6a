/*
 * Builds the wide layout's fixed-width sidebar and switches its list area between the server list
 * and an empty-state line. The constructor creates every child up front and stacks them in one
 * vertical column: brand row, page navigation, divider, search box, "My Servers" heading with its
 * count pill, the list area, and the add and import buttons. The list area is a stacked widget
 * holding the list and a muted label, and setListState picks which one shows, filling in the
 * label's text for the two empty cases. paintEvent draws the surface background and a one-pixel
 * border down the right edge, which the column's right margin keeps clear.
 */
#include "ui/home/home_sidebar.h"

#include "ui/home/home_metrics.h"
#include "ui/home/page_nav.h"
#include "ui/servers/server_list.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/search_field.h"
#include "ui/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

// The add and import buttons are created without a parent; they become children of the sidebar
// once addBox is inserted into the column layout installed on this widget.
HomeSidebar::HomeSidebar(QWidget *parent)
    : QWidget(parent)
    , m_nav(new PageNav(PageNav::Style::sidebar, this))
    , m_search(new SearchField(this))
    , m_count(new StatusPill(QStringLiteral("0"), StatusPill::Tone::primary, false, this))
    , m_listArea(new QStackedWidget(this))
    , m_empty(new QLabel(m_listArea))
    , m_list(new ServerList(m_listArea))
    , m_add(new ActionButton(MaterialIcon::add, QStringLiteral("Add New Server")))
    , m_import(new ActionButton(MaterialIcon::download,
                                QStringLiteral("Import from SSH config"),
                                ActionButton::Kind::outlined))
{
    setObjectName(QStringLiteral("homeSidebar"));
    // The width never changes, so the wide layout's main area gets all the remaining room.
    setFixedWidth(fixedWidth);
    m_count->setObjectName(QStringLiteral("serverCount"));
    m_empty->setObjectName(QStringLiteral("sidebarEmpty"));
    m_empty->setProperty("role", QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, Spacing::xl, 0, 0);
    // Only the list content is inset, so the list's scroll area still reaches both edges of the
    // sidebar.
    m_list->setContentMargins(QMargins(HomeMetrics::listInset, 0, HomeMetrics::listInset, 0));
    // The list is added first, so it is the page the stacked widget shows until setListState
    // chooses otherwise.
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(m_empty);
    m_add->setObjectName(QStringLiteral("addServerButton"));
    m_add->setMinimumHeight(44);
    m_import->setObjectName(QStringLiteral("importSshConfigButton"));
    m_import->setMinimumHeight(40);

    auto *sectionRow = new QHBoxLayout;
    // The extra Spacing::xs lines the heading up with the brand row, which uses the same left
    // margin.
    sectionRow->setContentsMargins(HomeMetrics::edge + Spacing::xs, 0, HomeMetrics::edge, 0);
    auto *section = new QLabel(QStringLiteral("My Servers"), this);
    section->setObjectName(QStringLiteral("myServersHeading"));
    section->setProperty("role", QStringLiteral("heading"));
    sectionRow->addWidget(section);
    sectionRow->addSpacing(Spacing::s);
    sectionRow->addWidget(m_count);
    sectionRow->addStretch(1);

    auto *column = new QVBoxLayout(this);
    // The 1-pixel right margin keeps children off the border line that paintEvent draws in the
    // last column.
    column->setContentsMargins(0, Spacing::xl, 1, HomeMetrics::edge);
    column->setSpacing(0);
    column->addWidget(buildBrand());
    column->addSpacing(Spacing::xl);
    auto *navBox = new QVBoxLayout;
    navBox->setContentsMargins(HomeMetrics::edge, 0, HomeMetrics::edge, 0);
    navBox->addWidget(m_nav);
    column->addLayout(navBox);
    column->addSpacing(Spacing::l);
    auto *divider = new QFrame(this);
    divider->setProperty("role", QStringLiteral("divider"));
    auto *dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(HomeMetrics::edge, 0, HomeMetrics::edge, 0);
    dividerBox->addWidget(divider);
    column->addLayout(dividerBox);
    column->addSpacing(Spacing::l);
    auto *searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(HomeMetrics::edge, 0, HomeMetrics::edge, 0);
    searchBox->addWidget(m_search);
    column->addLayout(searchBox);
    column->addSpacing(Spacing::l + Spacing::xs);
    column->addLayout(sectionRow);
    column->addSpacing(Spacing::s);
    // Stretch factor 1 gives the list area all spare height, pinning the buttons to the bottom.
    column->addWidget(m_listArea, 1);
    column->addSpacing(Spacing::m);
    auto *addBox = new QVBoxLayout;
    addBox->setContentsMargins(HomeMetrics::edge, 0, HomeMetrics::edge, 0);
    addBox->setSpacing(Spacing::s);
    addBox->addWidget(m_add);
    addBox->addWidget(m_import);
    column->addLayout(addBox);
}

QWidget *HomeSidebar::buildBrand()
{
    auto *brand = new QWidget(this);
    auto *logo = new GlyphTile(MaterialIcon::terminal, 40, GlyphTile::Fill::primary, brand);
    logo->setObjectName(QStringLiteral("brandLogo"));
    auto *name = new QLabel(QStringLiteral("Corvane"), brand);
    name->setObjectName(QStringLiteral("brandName"));
    name->setProperty("role", QStringLiteral("title"));
    auto *row = new QHBoxLayout(brand);
    // Same margins as the "My Servers" row, so the logo and the heading start at the same x.
    row->setContentsMargins(HomeMetrics::edge + Spacing::xs, 0, HomeMetrics::edge, 0);
    row->setSpacing(Spacing::m);
    row->addWidget(logo);
    row->addWidget(name, 1);
    return brand;
}

void HomeSidebar::setListState(ListState state)
{
    // Only the servers case returns early; both empty cases set their text and fall through to
    // show the label.
    switch (state) {
    case ListState::servers:
        m_listArea->setCurrentWidget(m_list);
        return;
    case ListState::noServers:
        m_empty->setText(QStringLiteral("No servers yet"));
        break;
    case ListState::noMatch:
        m_empty->setText(QStringLiteral("No servers found"));
        break;
    }
    m_listArea->setCurrentWidget(m_empty);
}

QString HomeSidebar::emptyText() const
{
    // While the list is shown this returns an empty string, even if the label still holds an
    // earlier message.
    return m_listArea->currentWidget() == m_empty ? m_empty->text() : QString();
}

void HomeSidebar::paintEvent(QPaintEvent *)
{
    // The colours are read on each paint, so a theme switch shows up on the next repaint.
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colors.border);
}

} // namespace corvane::ui
