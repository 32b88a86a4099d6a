/*
 * Builds the query screen as a vertical stack of a toolbar, the editor frame and a results area,
 * all wired to the QueryEditor that the controller owns. The toolbar buttons call the editor's
 * actions. The gutter follows the editor's line count, and the progress ring follows its executing
 * flag. Results come through QueryResultsModel, and showResults runs on every change or extension
 * of the results. It switches between the empty state and the grid, updates the row-count label
 * and sizes the columns. The completion popup and the history sheet feed the text they produce
 * back into the editor.
 */
#include "ui/database/query_view.h"

#include "core/database/database_controller.h"
#include "core/database/query_editor.h"
#include "ui/database/line_number_gutter.h"
#include "ui/database/query_history_sheet.h"
#include "ui/database/query_results_model.h"
#include "ui/database/query_text_edit.h"
#include "ui/database/sql_highlighter.h"
#include "ui/database/suggestion_popup.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/progress_ring.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Fixed pixel sizes: toolbar height, results header height, grid heading and data row heights, and
// the default width of a data column.
constexpr int toolbarHeight = 40;
constexpr int resultsHeaderHeight = 32;
constexpr int headingRowHeight = 28;
constexpr int dataRowHeight = 24;
constexpr int columnWidth = 150;
const QColor editorBackground(0x1E, 0x1E, 0x1E);

// Builds a toolbar button whose object name is the label lowercased without spaces plus "Button",
// so "New Query" becomes "newqueryButton". primary picks Kind::primary, and anything else picks
// outlined.
ActionButton *toolButton(MaterialIcon glyph, const QString &label, bool primary, QWidget *parent)
{
    auto *button = new ActionButton(
        glyph, label, primary ? ActionButton::Kind::primary : ActionButton::Kind::outlined, parent);
    button->setObjectName(label.toLower().remove(QLatin1Char(' ')) + QStringLiteral("Button"));
    button->setAccessibleName(label);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; min-height: 18px; }"));
    return button;
}

} // namespace

QueryView::QueryView(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_query(controller.queryEditor())
{
    setObjectName(QStringLiteral("queryView"));
    // The popup belongs to one showing of the view; a new view starts with it closed.
    m_query.hideSuggestions();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    // The editor and the results each get stretch 1, so they split the spare height evenly while
    // the toolbar keeps its fixed height.
    column->addWidget(buildEditor(), 1);
    column->addWidget(buildResults(), 1);

    // The popup is a child of the view but is added to no layout, and it is created after the
    // layout is built.
    m_popup = new SuggestionPopup(m_query, this);
    connect(m_popup, &SuggestionPopup::chosen, this, &QueryView::applySuggestion);
    connect(&m_query, &core::QueryEditor::queryHistoryRequested, this, &QueryView::openHistory);
    // Slots run in connection order, and the model connected to these signals in buildResults. So
    // the model has already reset or extended when showResults sizes the columns.
    connect(&m_query, &core::QueryEditor::queryResultsChanged, this, &QueryView::showResults);
    connect(&m_query, &core::QueryEditor::queryResultsExtended, this, &QueryView::showResults);
    // Shows the results that already exist when the view is built.
    showResults();
}

QWidget *QueryView::buildToolbar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("queryToolbar"));
    bar->setFixedHeight(toolbarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, Spacing::xs, Spacing::s, Spacing::xs);
    row->setSpacing(Spacing::s);
    m_run = toolButton(MaterialIcon::playArrow, QStringLiteral("Run"), true, bar);
    m_save = toolButton(MaterialIcon::save, QStringLiteral("Save"), false, bar);
    m_history = toolButton(MaterialIcon::history, QStringLiteral("History"), false, bar);
    m_format = toolButton(MaterialIcon::tune, QStringLiteral("Format"), false, bar);
    m_newQuery = toolButton(MaterialIcon::add, QStringLiteral("New Query"), false, bar);
    auto *divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    // Grey at part strength reads as a quiet line on both page colours.
    divider->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 90); border: none;"));
    m_progress = new ProgressRing(20, bar);
    m_progress->setAccessibleName(tr("Running the query"));
    // The ring is visible from the start if a query is already running, and afterwards follows
    // isExecutingQueryChanged.
    m_progress->setVisible(m_query.isExecutingQuery());
    row->addWidget(m_run);
    row->addWidget(m_save);
    row->addWidget(m_history);
    row->addWidget(m_format);
    row->addWidget(divider);
    row->addWidget(m_newQuery);
    row->addStretch(1);
    row->addWidget(m_progress);

    connect(m_run, &QPushButton::clicked, this, [this] { m_query.executeCurrentQuery(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_query.saveCurrentQuery(); });
    connect(m_history, &QPushButton::clicked, this, [this] { m_query.showQueryHistory(); });
    connect(m_format, &QPushButton::clicked, this, [this] { m_query.formatSQL(); });
    connect(m_newQuery, &QPushButton::clicked, this, [this] { m_query.newQuery(); });
    connect(
        &m_query, &core::QueryEditor::isExecutingQueryChanged, m_progress, &QWidget::setVisible);
    return bar;
}

QWidget *QueryView::buildEditor()
{
    // A code editor's dark surface in both themes: the highlighting colours are made for it.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("editorFrame"));
    // %1 is the editor background and %2 the highlighter's base text colour. The object-name
    // selectors keep these rules on the frame and the text field only.
    frame->setStyleSheet(QStringLiteral("QFrame#editorFrame { background: %1; }"
                                        "QPlainTextEdit#queryField { background: %1; color: %2; "
                                        "border: none; border-radius: 0px; padding: 0px; "
                                        "selection-background-color: #264F78; }")
                             .arg(editorBackground.name(), SqlHighlighter::baseColor.name()));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_editor = new QueryTextEdit(m_query, frame);
    m_gutter = new LineNumberGutter(*m_editor, frame);
    // The gutter starts with the current line count and then follows queryLineCountChanged.
    m_gutter->setLineCount(m_query.queryLineCount());
    // Highlighting runs on the text field's own document.
    m_highlighter = new SqlHighlighter(m_editor->document());
    row->addWidget(m_gutter);
    row->addWidget(m_editor, 1);
    connect(&m_query,
            &core::QueryEditor::queryLineCountChanged,
            m_gutter,
            &LineNumberGutter::setLineCount);
    return frame;
}

QWidget *QueryView::buildResults()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QFrame(area);
    header->setObjectName(QStringLiteral("resultsHeader"));
    header->setFixedHeight(resultsHeaderHeight);
    // The colours are read once at build time, and the header stylesheet keeps them after that.
    const ThemeColors colors = ThemeColors::of(*this);
    header->setStyleSheet(QStringLiteral("QFrame#resultsHeader { background: %1; border-top: 1px "
                                         "solid %2; border-bottom: 1px solid %2; }")
                              .arg(colors.surfaceAlt.name(), colors.border.name()));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Spacing::m, 0, Spacing::m, 0);
    auto *title = new QLabel(QStringLiteral("Results"), header);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_rowCount = new QLabel(header);
    m_rowCount->setObjectName(QStringLiteral("rowCount"));
    m_rowCount->setProperty("role", QStringLiteral("caption"));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_rowCount);

    // The stack holds the empty state and the grid, and showResults picks which one is current.
    m_resultsStack = new QStackedWidget(area);
    m_empty = new EmptyState(MaterialIcon::code,
                             QString(),
                             QStringLiteral("Run a query to see results"),
                             m_resultsStack);
    m_results = new QTableView(m_resultsStack);
    m_results->setObjectName(QStringLiteral("resultsGrid"));
    m_results->setAccessibleName(QStringLiteral("Results"));
    // The model is parented to the grid, so it is deleted with it.
    m_model = new QueryResultsModel(m_query, m_results);
    m_results->setModel(m_model);
    m_results->setAlternatingRowColors(true);
    m_results->setShowGrid(true);
    m_results->setWordWrap(false);
    m_results->setTextElideMode(Qt::ElideRight);
    m_results->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_results->verticalHeader()->hide();
    // Names the table's first button child, its corner button, for assistive tools.
    if (auto *corner = m_results->findChild<QAbstractButton *>())
        corner->setAccessibleName(tr("Select all cells"));
    // The vertical header stays hidden, but its fixed section size still sets every data row's
    // height.
    m_results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_results->verticalHeader()->setDefaultSectionSize(dataRowHeight);
    m_results->horizontalHeader()->setFixedHeight(headingRowHeight);
    m_results->horizontalHeader()->setDefaultSectionSize(columnWidth);
    m_results->horizontalHeader()->setHighlightSections(false);
    m_results->setStyleSheet(
        QStringLiteral("QTableView { border: none; border-radius: 0px; }"
                       "QTableView QScrollBar:vertical { width: 8px; margin: 0; }"
                       "QTableView QScrollBar:horizontal { height: 8px; "
                       "margin: 0; }"));
    m_resultsStack->addWidget(m_empty);
    m_resultsStack->addWidget(m_results);
    column->addWidget(header);
    column->addWidget(m_resultsStack, 1);
    return area;
}

void QueryView::sizeColumns()
{
    // "#" is as wide as the largest row number needs, the data columns a fixed width each.
    const QFontMetrics metrics(m_model->data(m_model->index(0, 0), Qt::FontRole).value<QFont>());
    const int digits = metrics.horizontalAdvance(QString::number(m_model->rowCount()));
    m_results->setColumnWidth(0, std::max(30, digits + 16));
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_results->setColumnWidth(column, columnWidth);
}

void QueryView::showResults()
{
    // Counts the editor's result list, which the model has already caught up with, as noted where
    // the signals are connected.
    const qsizetype rows = m_query.queryResults().size();
    m_rowCount->setText(QString::number(rows) + QStringLiteral(" rows returned"));
    // The cast gives both branches of the conditional the same pointer type.
    m_resultsStack->setCurrentWidget(rows == 0 ? static_cast<QWidget *>(m_empty) : m_results);
    if (rows > 0)
        sizeColumns();
}

void QueryView::openHistory()
{
    // Only one sheet at a time. m_sheet becomes null when the sheet deletes itself on close, so a
    // later request opens a new one.
    if (m_sheet)
        return;
    auto *sheet = new QueryHistorySheet(*this, m_query);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    connect(sheet,
            &QueryHistorySheet::statementChosen,
            this,
            [this](const QString &statement, bool run) {
                // The chosen statement replaces the query text, which the field mirrors through
                // queryTextChanged. Focus then returns to the field, and the statement runs when
                // run is set.
                m_query.setQueryText(statement);
                m_editor->setFocus();
                if (run)
                    m_query.executeCurrentQuery();
            });
    sheet->present();
}

void QueryView::applySuggestion()
{
    // Applies the popup's selected suggestion at the field's caret, then moves the caret to the
    // returned position clamped to the text length and gives the field focus.
    const auto caret = m_query.applySelectedSuggestion(m_editor->textCursor().position());
    if (!caret)
        return;
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(std::min(*caret, int(m_editor->toPlainText().size())));
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

void QueryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Raises the open popup again after each resize so it stays above the view's other children.
    if (m_popup->isVisible())
        m_popup->raise();
}

} // namespace corvane::ui
