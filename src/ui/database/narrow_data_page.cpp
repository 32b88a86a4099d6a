/*
 * Shows the selected table's current page of rows as a scrolling list of record cards, with a
 * header above and page controls below. Two stacks decide what is visible: m_pages picks the
 * no-table, loading or content page, and inside the content page m_list picks the card list or the
 * empty state. showRows rebuilds the cards whenever the rows or columns change, addCards makes
 * them in batches as the list scrolls, and showState updates the visible page, labels and buttons
 * from the controller. Add, edit and delete are only re-emitted as signals; the page changes no
 * data itself.
 */
#include "ui/database/narrow_data_page.h"

#include "core/database/database_controller.h"
#include "ui/database/assistant_clearance.h"
#include "ui/database/database_glyphs.h"
#include "ui/database/expandable_record_card.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int bottomBarHeight = 48;

// The page controls' strip, on the card colour with a hairline above it.
class BottomBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the whole strip with the surface colour, then draws a one-pixel border-coloured line
    // along the top edge.
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors colors = ThemeColors::of(*this);
        QPainter painter(this);
        painter.fillRect(rect(), colors.surface);
        painter.fillRect(QRect(0, 0, width(), 1), colors.border);
    }
};

// All four page buttons share size 22 and the heading tone; only the glyph, accessible name and
// object name differ.
GlyphButton *pageButton(MaterialIcon glyph, const QString &name, const char *id, QWidget *parent)
{
    auto *button = new GlyphButton(glyph, name, 22, GlyphButton::Tone::heading, parent);
    button->setObjectName(QString::fromLatin1(id));
    return button;
}

} // namespace

NarrowDataPage::NarrowDataPage(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_pages(new QStackedWidget(this))
    , m_noTable(new EmptyState(MaterialIcon::tableChart,
                               QStringLiteral("Select a table to view data"),
                               QString(),
                               m_pages))
    , m_loading(new QWidget(m_pages))
    , m_ring(new ProgressRing(40, m_loading))
    , m_content(new QWidget(m_pages))
    , m_list(new QStackedWidget(m_content))
    , m_scroll(new QScrollArea(m_list))
    , m_cardsHolder(new QWidget)
    , m_cardsLayout(new QVBoxLayout(m_cardsHolder))
    , m_empty(new EmptyState(
          database_glyphs::inbox, QStringLiteral("No data in this table"), QString(), m_list))
{
    setObjectName(QStringLiteral("dataPage"));
    m_noTable->setObjectName(QStringLiteral("noTableSelected"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("noData"));
    m_empty->setAction(MaterialIcon::add, QStringLiteral("Add Record"));
    m_cardsLayout->setContentsMargins(Spacing::m, Spacing::xs, Spacing::m, Spacing::m);
    m_cardsLayout->setSpacing(Spacing::s);
    // The stretch stays last because addCards inserts each card at its own position ahead of it,
    // which keeps the cards packed at the top.
    m_cardsLayout->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("recordList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setWidget makes the scroll area own the holder, which was created without a parent.
    m_scroll->setWidget(m_cardsHolder);
    m_list->addWidget(m_scroll);
    m_list->addWidget(m_empty);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(buildHeader());
    content->addWidget(m_list, 1);
    content->addWidget(buildBottomBar());

    m_pages->addWidget(m_noTable);
    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_empty, &EmptyState::actionTriggered, this, &NarrowDataPage::addRecordRequested);
    // Loads the next batch once the scroll value comes within one widget height of its maximum.
    // With a maximum of 5000 and a height of 600, any value above 4400 triggers it. addCards does
    // nothing once every row has a card.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > m_scroll->verticalScrollBar()->maximum() - height())
            addCards();
    });
    using C = core::DatabaseController;
    connect(&m_controller.pageState(),
            &core::TablePageState::tableDataChanged,
            this,
            &NarrowDataPage::showRows);
    connect(&m_controller.pageState(),
            &core::TablePageState::columnsChanged,
            this,
            &NarrowDataPage::showRows);
    // Loops over a list of controller signals that each run showState; the list holds one entry.
    for (auto signal : {&C::isLoadingChanged})
        connect(&m_controller, signal, this, &NarrowDataPage::showState);
    connect(&m_controller.pageState(),
            &core::TablePageState::selectedTableChanged,
            this,
            &NarrowDataPage::showState);
    connect(&m_controller, &C::totalRowsChanged, this, &NarrowDataPage::showState);
    connect(&m_controller.pageState(),
            &core::TablePageState::currentPageChanged,
            this,
            &NarrowDataPage::showState);
    connect(&m_controller, &C::rowsPerPageChanged, this, &NarrowDataPage::showState);
    // Builds the first batch and sets the starting visible state, since no signal has fired yet.
    showRows();
}

QWidget *NarrowDataPage::buildHeader()
{
    auto *header = new QWidget(m_content);
    header->setObjectName(QStringLiteral("dataHeader"));
    m_name = new QLabel(header);
    m_name->setObjectName(QStringLiteral("dataTableName"));
    m_name->setProperty("role", QStringLiteral("heading"));
    m_rows = new QLabel(header);
    m_rows->setObjectName(QStringLiteral("dataRowCount"));
    m_rows->setProperty("role", QStringLiteral("caption"));
    m_refresh = new GlyphButton(
        MaterialIcon::refresh, QStringLiteral("Refresh"), 22, GlyphButton::Tone::heading, header);
    m_refresh->setObjectName(QStringLiteral("dataRefresh"));
    m_add = new GlyphButton(
        MaterialIcon::add, QStringLiteral("Add record"), 22, GlyphButton::Tone::primary, header);
    m_add->setObjectName(QStringLiteral("dataAdd"));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_name);
    titles->addWidget(m_rows);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(Spacing::l, Spacing::s, Spacing::s, Spacing::s);
    row->addLayout(titles, 1);
    row->addWidget(m_refresh);
    row->addWidget(m_add);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.refresh(); });
    connect(m_add, &QToolButton::clicked, this, &NarrowDataPage::addRecordRequested);
    return header;
}

QWidget *NarrowDataPage::buildBottomBar()
{
    auto *bar = new BottomBar(m_content);
    bar->setObjectName(QStringLiteral("dataBottomBar"));
    bar->setFixedHeight(bottomBarHeight);
    m_first = pageButton(
        database_glyphs::firstPage, QStringLiteral("First page"), "dataFirstPage", bar);
    m_previous = pageButton(
        database_glyphs::navigateBefore, QStringLiteral("Previous page"), "dataPreviousPage", bar);
    m_page = new QLabel(bar);
    m_page->setObjectName(QStringLiteral("dataPageLabel"));
    m_page->setAlignment(Qt::AlignCenter);
    m_next = pageButton(
        database_glyphs::navigateNext, QStringLiteral("Next page"), "dataNextPage", bar);
    m_last
        = pageButton(database_glyphs::lastPage, QStringLiteral("Last page"), "dataLastPage", bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, 0, Spacing::s, 0);
    row->addWidget(m_first);
    row->addWidget(m_previous);
    row->addWidget(m_page, 1);
    row->addWidget(m_next);
    row->addWidget(m_last);
    // The callback widens the bar's right margin by the room it is given, on top of the usual
    // Spacing::s.
    new AssistantClearance(
        *bar, [row](int room) { row->setContentsMargins(Spacing::s, 0, Spacing::s + room, 0); });
    // Navigation only calls the controller. The labels and buttons change only in showState,
    // through the signals connected in the constructor.
    connect(m_first, &QToolButton::clicked, this, [this] { m_controller.firstPage(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_controller.previousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_controller.nextPage(); });
    connect(m_last, &QToolButton::clicked, this, [this] { m_controller.goToLastPage(); });
    return bar;
}

bool NarrowDataPage::showsNoTable() const
{
    return m_pages->currentWidget() == m_noTable;
}

bool NarrowDataPage::showsLoading() const
{
    return m_pages->currentWidget() == m_loading;
}

bool NarrowDataPage::showsRecords() const
{
    // Records count as showing only when the content page is up and its inner stack is on the card
    // list.
    return m_pages->currentWidget() == m_content && m_list->currentWidget() == m_scroll;
}

bool NarrowDataPage::showsEmptyState() const
{
    return m_pages->currentWidget() == m_content && m_list->currentWidget() == m_empty;
}

void NarrowDataPage::showRows()
{
    // Each old card is hidden and taken out of the layout at once, then deleted later through the
    // event loop. This way it neither shows nor takes space before it is gone.
    for (ExpandableRecordCard *card : std::as_const(m_cards)) {
        card->hide();
        m_cardsLayout->removeWidget(card);
        card->deleteLater();
    }
    m_cards.clear();
    // The list goes back to the top for the new rows.
    m_scroll->verticalScrollBar()->setValue(0);
    addCards();
    showState();
}

void NarrowDataPage::addCards()
{
    const QList<core::SqlRow> rows = m_controller.pageState().tableData();
    const QStringList columns = m_controller.pageState().columns();
    // Continues from the cards already made and adds at most cardBatch more. With 250 rows,
    // successive calls make cards 0–99, then 100–199, then 200–249, then nothing.
    const int first = int(m_cards.size());
    const int end = std::min<int>(int(rows.size()), first + cardBatch);
    for (int position = first; position < end; ++position) {
        // Each card is given its row's index in tableData, and its edit and delete signals are
        // forwarded as this page's own signals.
        auto *card = new ExpandableRecordCard(position, columns, rows.at(position), m_cardsHolder);
        connect(
            card, &ExpandableRecordCard::editRequested, this, &NarrowDataPage::editRecordRequested);
        connect(card,
                &ExpandableRecordCard::deleteRequested,
                this,
                &NarrowDataPage::deleteRecordRequested);
        m_cardsLayout->insertWidget(position, card);
        m_cards << card;
    }
}

void NarrowDataPage::showState()
{
    const QString table = m_controller.pageState().selectedTable();
    // A missing table takes precedence over loading, and loading takes precedence over content.
    if (table.isEmpty())
        m_pages->setCurrentWidget(m_noTable);
    else if (m_controller.isLoading())
        m_pages->setCurrentWidget(m_loading);
    else
        m_pages->setCurrentWidget(m_content);
    // The inner stack is set even while another page is up, so it is already correct when the
    // content page appears.
    m_list->setCurrentWidget(m_controller.pageState().tableData().isEmpty()
                                 ? static_cast<QWidget *>(m_empty)
                                 : m_scroll);
    m_name->setText(table);
    // The row count is the controller's total for the table, not the number of cards made.
    m_rows->setText(QString::number(m_controller.totalRows()) + QStringLiteral(" rows"));
    // currentPage counts from zero: page 0 shows "Page 1" and disables First and Previous. Next
    // follows the controller's canGoNext.
    const int page = m_controller.pageState().currentPage();
    m_first->setEnabled(page >= 1);
    m_previous->setEnabled(page >= 1);
    m_next->setEnabled(m_controller.canGoNext());
    m_page->setText(QStringLiteral("Page ") + QString::number(page + 1));
}

} // namespace corvane::ui
