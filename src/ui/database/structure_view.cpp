/*
 * Shows the selected table's structure as a tab bar over three pages: a Basic page with a summary
 * card and a columns table, and two placeholder pages. The controller owns the tab index, and the
 * page state owns the table list, the selection and the structure. Every change to any of them
 * goes to showState, which rebuilds the whole view from that state. Tab clicks only ask the
 * controller to switch, and the switch appears through the same signal path.
 */
#include "ui/database/structure_view.h"

#include "core/database/database_controller.h"
#include "ui/theme/spacing.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Gives a muted, centred label, used for the empty-selection page and the placeholder pages.
QLabel *centred(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

} // namespace

StructureView::StructureView(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_body(new QStackedWidget(this))
    , m_noTable(centred(QStringLiteral("Select a table to view its structure"), m_body))
    , m_content(new QWidget(m_body))
    , m_tabs(new QTabBar(m_content))
    , m_pages(new QStackedWidget(m_content))
    , m_summary(new QLabel(m_content))
    , m_columns(new QTableWidget(m_content))
{
    setObjectName(QStringLiteral("structureView"));
    m_tabs->setObjectName(QStringLiteral("structureTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Structure"));
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QStringLiteral("Basic"));
    // Tabs 1 and 2 get their texts, with counts, in showState.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());

    auto *basic = new QWidget(m_pages);
    auto *card = new QFrame(basic);
    card->setProperty("card", true);
    m_summary->setObjectName(QStringLiteral("structureSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(Spacing::l, Spacing::m, Spacing::l, Spacing::m);
    cardLayout->addWidget(m_summary);
    auto *columnsTitle = new QLabel(QStringLiteral("Columns"), basic);
    columnsTitle->setProperty("role", QStringLiteral("heading"));
    m_columns->setObjectName(QStringLiteral("structureColumns"));
    m_columns->setAccessibleName(QStringLiteral("Columns"));
    const QStringList headings{QStringLiteral("#"),
                               QStringLiteral("Name"),
                               QStringLiteral("Datatype"),
                               QStringLiteral("Length"),
                               QStringLiteral("Unsigned"),
                               QStringLiteral("Allow Null"),
                               QStringLiteral("Default"),
                               QStringLiteral("Comment")};
    m_columns->setColumnCount(int(headings.size()));
    m_columns->setHorizontalHeaderLabels(headings);
    m_columns->verticalHeader()->hide();
    m_columns->setCornerButtonEnabled(false);
    // The first button child found, if any, gets an accessible name.
    if (auto *corner = m_columns->findChild<QAbstractButton *>())
        corner->setAccessibleName(QStringLiteral("Select all"));
    m_columns->verticalHeader()->setDefaultSectionSize(28);
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_columns->setAlternatingRowColors(true);
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *basicLayout = new QVBoxLayout(basic);
    basicLayout->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    basicLayout->setSpacing(Spacing::m);
    basicLayout->addWidget(card);
    basicLayout->addWidget(columnsTitle);
    basicLayout->addWidget(m_columns, 1);
    // m_pages is switched by tab index, so its three pages are added in the tab bar's order.
    m_pages->addWidget(basic);
    m_pages->addWidget(centred(QStringLiteral("Indexes information will appear here"), m_pages));
    m_pages->addWidget(
        centred(QStringLiteral("Foreign keys information will appear here"), m_pages));

    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_tabs);
    contentLayout->addWidget(m_pages, 1);
    m_body->addWidget(m_noTable);
    m_body->addWidget(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    // A click only records the tab in the controller. The tab and the page change when
    // structureTabChanged calls showState.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            m_controller.setStructureTab(index);
    });
    using P = core::TablePageState;
    for (auto signal : {&P::tableStructureChanged, &P::tablesChanged})
        connect(&m_controller.pageState(), signal, this, &StructureView::showState);
    connect(&m_controller.pageState(), &P::selectedTableChanged, this, &StructureView::showState);
    connect(&m_controller,
            &core::DatabaseController::structureTabChanged,
            this,
            &StructureView::showState);
    // Shows the current state at once, since the signals only report later changes.
    showState();
}

// Takes the text before any parenthesis, keeps its first word and upper-cases it. "int(11)
// unsigned" gives "INT", "text unsigned" gives "TEXT", and an empty type gives "VARCHAR".
QString StructureView::datatypeOf(const QString &type)
{
    const qsizetype open = type.indexOf(QLatin1Char('('));
    const QString name = (open < 0 ? type : type.left(open)).trimmed();
    // A bare type such as "text unsigned" keeps only its first word.
    const QString first = name.section(QLatin1Char(' '), 0, 0);
    return first.isEmpty() ? QStringLiteral("VARCHAR") : first.toUpper();
}

QString StructureView::lengthOf(const QString &type)
{
    // Only a single whole number in parentheses counts: "varchar(255)" gives "255", while
    // "decimal(10,2)" gives an empty length.
    static const QRegularExpression length(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch match = length.match(type);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool StructureView::showsNoTable() const
{
    return m_body->currentWidget() == m_noTable;
}

void StructureView::showState()
{
    const QString table = m_controller.pageState().selectedTable();
    m_body->setCurrentWidget(table.isEmpty() ? m_noTable : m_content);
    m_tabs->setTabText(1, QStringLiteral("Indexes (0)"));
    m_tabs->setTabText(2, QStringLiteral("Foreign keys (0)"));
    // The stored tab is clamped to the three tabs, so an index out of range shows the nearest one.
    const int tab = qBound(0, m_controller.structureTab(), 2);
    m_tabs->setCurrentIndex(tab);
    m_pages->setCurrentIndex(tab);

    qint64 rowCount = 0;
    // A table missing from the list shows a row count of 0. If names repeat, the last match wins.
    for (const core::TableInfo &info : m_controller.pageState().tables()) {
        if (info.name == table)
            rowCount = info.rowCount;
    }
    m_summary->setText(QStringLiteral("Name: ") + table + QStringLiteral("\nRow count: ")
                       + QString::number(rowCount) + QStringLiteral("\nEngine: \nComment: "));

    const core::ColumnDescriptions &structure = m_controller.pageState().tableStructure();
    // The rows are resized to the structure and every cell is refilled, so a table with fewer
    // columns leaves no stale rows.
    m_columns->setRowCount(int(structure.size()));
    for (int row = 0; row < structure.size(); ++row) {
        const core::ColumnDescription &column = structure.at(row);
        // Unsigned is found anywhere in the type, ignoring case, while Allow Null needs the exact
        // text YES.
        const bool isUnsigned
            = column.type.contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
        const QString cells[] = {
            QString::number(row + 1),
            column.field,
            datatypeOf(column.type),
            lengthOf(column.type),
            isUnsigned ? QStringLiteral("✓") : QString(),
            column.null == QLatin1String("YES") ? QStringLiteral("✓") : QString(),
            column.defaultValue.isNull() ? QStringLiteral("NULL") : column.defaultValue.toString(),
            QString(),
        };
        // The eight cells line up with the eight headings set in the constructor.
        for (int cell = 0; cell < 8; ++cell)
            m_columns->setItem(row, cell, new QTableWidgetItem(cells[cell]));
    }
    m_columns->resizeColumnsToContents();
}

} // namespace corvane::ui
