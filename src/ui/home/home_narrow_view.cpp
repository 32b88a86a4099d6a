/*
 * Lays out the narrow home screen as a page stack above a bottom navigation bar. On the dashboard
 * page, a header panel sits over a second stack that switches between the server list, an empty
 * state and a "no match" line. The floating add button is a free child of the view, outside any
 * layout, so placeFloatingButton positions it by hand. This happens whenever the view resizes or
 * shows, the page changes, or the assistant's button it must avoid moves, shows or hides. Add and
 * import requests from the button, the empty state and the header are forwarded as signals rather
 * than handled here.
 */
#include "ui/home/home_narrow_view.h"

#include "ui/app/assistant_room.h"
#include "ui/home/home_metrics.h"
#include "ui/home/page_nav.h"
#include "ui/servers/server_list.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_button.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/search_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int fabSize = FloatingButton::diameter;
// On a wide window the header and the list keep to a readable column in the middle.
constexpr int maxContentWidth = 760;

// The header stands apart from the list on a surface of its own.
class HeaderPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Colors are looked up on every paint, so a theme change shows on the next repaint.
        const ThemeColors colors = ThemeColors::of(*this);
        QPainter painter(this);
        painter.fillRect(rect(), colors.surface);
        // A one-pixel line in the border color along the bottom row separates the header from the
        // list.
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border);
    }
};

} // namespace

HomeNarrowView::HomeNarrowView(QWidget *settingsPage, QWidget *profilePage, QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_nav(new PageNav(PageNav::Style::bottomBar, this))
    , m_fab(new FloatingButton(MaterialIcon::add, QStringLiteral("Add Server"), this))
{
    setObjectName(QStringLiteral("homeNarrow"));
    // The stack's indices must match PageNav's numbering. setPage hands the same integer to both,
    // and compares it with PageNav::dashboard to decide whether the floating button shows.
    m_pages->addWidget(buildDashboard());
    m_pages->addWidget(settingsPage);
    m_pages->addWidget(profilePage);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_pages, 1);
    column->addWidget(m_nav);

    m_fab->setObjectName(QStringLiteral("addServerFab"));
    connect(m_fab, &FloatingButton::clicked, this, &HomeNarrowView::addRequested);
}

QWidget *HomeNarrowView::buildDashboard()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("narrowDashboard"));
    m_content = new QStackedWidget(page);
    m_empty = new EmptyState(MaterialIcon::dns,
                             QStringLiteral("No Servers Configured"),
                             QStringLiteral("Tap the + button to add your first server"),
                             m_content);
    m_empty->setObjectName(QStringLiteral("narrowEmptyState"));
    m_empty->setAction(MaterialIcon::add, QStringLiteral("Add Server"));
    connect(m_empty, &EmptyState::actionTriggered, this, &HomeNarrowView::addRequested);
    ActionButton *importFromEmpty = m_empty->addSecondaryAction(
        MaterialIcon::download, QStringLiteral("Import from SSH config"));
    importFromEmpty->setObjectName(QStringLiteral("emptyImportButton"));
    connect(importFromEmpty, &ActionButton::clicked, this, &HomeNarrowView::importRequested);
    m_noMatch = new QLabel(QStringLiteral("No servers found"), m_content);
    m_noMatch->setObjectName(QStringLiteral("narrowNoMatch"));
    m_noMatch->setProperty("role", QStringLiteral("muted"));
    m_noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noMatch->setContentsMargins(0, Spacing::xxl, 0, 0);
    m_list = new ServerList(m_content);
    // Room at the end so the floating button never hides the last card.
    m_list->setContentMargins(QMargins(HomeMetrics::listInset,
                                       Spacing::m - HomeMetrics::cardShadowRoom,
                                       HomeMetrics::listInset,
                                       fabSize + Spacing::xxl));
    // The list is added first, so it is the current widget until setListState picks another.
    m_content->addWidget(m_list);
    m_content->addWidget(m_empty);
    m_content->addWidget(m_noMatch);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(m_content, 1);
    return page;
}

QWidget *HomeNarrowView::buildHeader()
{
    auto *header = new HeaderPanel;
    header->setObjectName(QStringLiteral("narrowHeader"));
    auto *logo = new GlyphTile(MaterialIcon::terminal, 44, GlyphTile::Fill::primary, header);
    auto *title = new QLabel(QStringLiteral("Your Servers"), header);
    title->setObjectName(QStringLiteral("narrowTitle"));
    title->setProperty("role", QStringLiteral("title"));
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("narrowCount"));
    m_count->setProperty("role", QStringLiteral("muted"));
    m_search = new SearchField(header);
    m_import = new GlyphButton(MaterialIcon::download,
                               QStringLiteral("Import from SSH config"),
                               24,
                               GlyphButton::Tone::primary,
                               header);
    m_import->setObjectName(QStringLiteral("importSshConfigButton"));
    connect(m_import, &GlyphButton::clicked, this, &HomeNarrowView::importRequested);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(m_count);
    auto *top = new QHBoxLayout;
    top->setSpacing(Spacing::m);
    top->addWidget(logo);
    top->addLayout(texts, 1);
    top->addWidget(m_import, 0, Qt::AlignVCenter);

    // The column is kept as a member so resizeEvent can change its side margins; the margins set
    // here hold only until the first resize.
    m_headerColumn = new QVBoxLayout(header);
    auto *column = m_headerColumn;
    column->setContentsMargins(
        HomeMetrics::edge, Spacing::xl, HomeMetrics::edge, HomeMetrics::edge);
    column->setSpacing(HomeMetrics::edge);
    column->addLayout(top);
    column->addWidget(m_search);
    return header;
}

void HomeNarrowView::setPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_nav->setCurrent(page);
    // The floating button belongs to the dashboard only. It is placed only while visible, because
    // placement reads the current size and the assistant button's position.
    m_fab->setVisible(page == PageNav::dashboard);
    if (m_fab->isVisible())
        placeFloatingButton();
}

int HomeNarrowView::page() const
{
    return m_pages->currentIndex();
}

void HomeNarrowView::setListState(ListState state)
{
    switch (state) {
    case ListState::servers:
        m_content->setCurrentWidget(m_list);
        break;
    case ListState::noServers:
        m_content->setCurrentWidget(m_empty);
        break;
    case ListState::noMatch:
        m_content->setCurrentWidget(m_noMatch);
        break;
    }
}

// The state is derived from the stack's current widget rather than stored, so it always agrees
// with what is shown.
HomeNarrowView::ListState HomeNarrowView::listState() const
{
    if (m_content->currentWidget() == m_empty)
        return ListState::noServers;
    if (m_content->currentWidget() == m_noMatch)
        return ListState::noMatch;
    return ListState::servers;
}

void HomeNarrowView::setServerCount(int count)
{
    // For example, a count of 3 gives "3 server(s) configured".
    m_count->setText(QString::number(count) + QStringLiteral(" server(s) configured"));
}

void HomeNarrowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centres a column at most 760 pixels wide: at a width of 1000 the side margin is (1000 - 760)
    // / 2 = 120. When the window is narrower than 760 plus twice the edge, HomeMetrics::edge wins.
    const int side = qMax(HomeMetrics::edge, (width() - maxContentWidth) / 2);
    m_headerColumn->setContentsMargins(side, Spacing::xl, side, HomeMetrics::edge);
    // The list takes cardShadowRoom off the same margin, because each card draws its shadow inside
    // its own bounds. This lines the cards' visible edges up with the header's content.
    m_list->setContentMargins(QMargins(side - HomeMetrics::cardShadowRoom,
                                       Spacing::m - HomeMetrics::cardShadowRoom,
                                       side - HomeMetrics::cardShadowRoom,
                                       fabSize + Spacing::xxl));
    placeFloatingButton();
}

void HomeNarrowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFloatingButton();
}

bool HomeNarrowView::eventFilter(QObject *watched, QEvent *event)
{
    // Only moves, shows and hides of the currently watched assistant button reposition the
    // floating button. The event is passed on unchanged.
    if (watched == m_watchedAssistant
        && (event->type() == QEvent::Move || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        placeFloatingButton();
    return QWidget::eventFilter(watched, event);
}

QRect HomeNarrowView::assistantButtonRect()
{
    // When a different assistant button is returned, the filter moves from the old widget to the
    // new one, so at most one widget is watched at a time.
    QWidget *assistant = AssistantRoom::button(*this);
    if (assistant != m_watchedAssistant) {
        if (m_watchedAssistant)
            m_watchedAssistant->removeEventFilter(this);
        m_watchedAssistant = assistant;
        if (assistant)
            assistant->installEventFilter(this);
    }
    return AssistantRoom::buttonIn(*this);
}

void HomeNarrowView::placeFloatingButton()
{
    const QRect assistant = assistantButtonRect();
    const int barHeight = m_nav->sizeHint().height();
    const QRect bar(0, height() - barHeight, width(), barHeight);
    // In the default spot, the button's bottom-right corner sits HomeMetrics::edge in from the
    // right side and the same distance above the navigation bar.
    int right = width() - HomeMetrics::edge;
    int bottom = bar.top() - HomeMetrics::edge;
    int barRoom = 0;
    // The test strip runs the full width, from the bar's bottom up by the button's size plus the
    // edge, which covers the button's default height. An assistant button anywhere in that strip
    // moves the floating button.
    if (assistant.isValid()
        && assistant.intersects(bar.adjusted(0, -fabSize - HomeMetrics::edge, 0, 0))) {
        // Stacked above the assistant's button, centred on it; the bar's entries keep clear.
        right = assistant.center().x() + fabSize / 2;
        // qMin keeps the button at least Spacing::m above the assistant button, and never lower
        // than its default spot.
        bottom = qMin(bottom, assistant.top() - Spacing::m);
        // When the assistant button overlaps the bar itself, the bar is told to keep free
        // everything from the assistant's left edge to the right side, plus Spacing::xs. Otherwise
        // barRoom stays 0 and the bar uses its full width.
        if (assistant.intersects(bar))
            barRoom = width() - assistant.left() + Spacing::xs;
    }
    m_nav->setRightRoom(barRoom);
    // QRect's right and bottom are inclusive, so subtracting fabSize and adding 1 puts the
    // button's last pixel exactly on right and bottom. For example, with right 399 and a size of
    // 56, x is 344 and the button covers 344 to 399.
    m_fab->move(right - fabSize + 1, bottom - fabSize + 1);
    // The button is raised so it stays above its siblings, the page stack and the bar, which it
    // overlaps.
    m_fab->raise();
}

} // namespace corvane::ui
