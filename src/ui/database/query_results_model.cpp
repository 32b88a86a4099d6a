/*
 * Adapts the query editor's result rows into a Qt table model for the results grid. Column 0 holds
 * a 1-based row number, and each later column is named in m_columns; every data() call reads that
 * column's value from the editor's row by name. The model itself keeps only the column list and a
 * row count. The editor's queryResultsChanged signal triggers a full reset. queryResultsExtended
 * appends rows when the new rows begin exactly where the model's count ends, and falls back to a
 * reset otherwise.
 */
#include "ui/database/query_results_model.h"

#include "core/database/query_editor.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>

namespace corvane::ui {

QueryResultsModel::QueryResultsModel(core::QueryEditor &editor, QObject *parent)
    : QAbstractTableModel(parent)
    , m_editor(editor)
{
    connect(&editor, &core::QueryEditor::queryResultsChanged, this, &QueryResultsModel::reset);
    connect(&editor, &core::QueryEditor::queryResultsExtended, this, &QueryResultsModel::extend);
    // Picks up any results that already exist when the model is created.
    reset();
}

void QueryResultsModel::reset()
{
    beginResetModel();
    // The column list and the row count are both captured inside the reset bracket, so a view
    // never sees a count paired with the wrong columns.
    m_columns = m_editor.queryColumns();
    m_rows = int(m_editor.queryResults().size());
    endResetModel();
}

void QueryResultsModel::extend(qsizetype first)
{
    const int total = int(m_editor.queryResults().size());
    // Only a contiguous append can be announced as an insert. With 100 rows shown, first 100 and
    // total 250, rows 100..249 are inserted. Any other first, or a result that did not grow, means
    // the rows changed in another way, and only a reset keeps the views consistent.
    if (first != m_rows || total <= m_rows) {
        reset();
        return;
    }
    // The range is inclusive, so the last row is total - 1, and m_rows changes between the begin
    // and end calls.
    beginInsertRows({}, m_rows, total - 1);
    m_rows = total;
    endInsertRows();
}

int QueryResultsModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int QueryResultsModel::columnCount(const QModelIndex &parent) const
{
    // With no column names the model reports zero columns even when rows exist; otherwise it
    // reports one extra column for "#".
    return parent.isValid() || m_columns.isEmpty() ? 0 : int(m_columns.size()) + 1;
}

QVariant QueryResultsModel::data(const QModelIndex &index, int role) const
{
    // Checks against the model's own count rather than the editor's list, so a cell is served only
    // for rows the views have been told about.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const bool position = index.column() == 0;
    const core::SqlValue value
        = position
              ? core::SqlValue()
              : m_editor.queryResults().at(index.row()).value(m_columns.at(index.column() - 1));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (position)
            return index.row() + 1;
        if (value.isNull())
            return QStringLiteral("NULL");
        // One line per cell: a value's own line breaks would hide the rows below it.
        return QString(value.text()).replace(QLatin1Char('\n'), QChar(0x21B5));
    case Qt::ToolTipRole:
        // The tooltip shows at most the first 2000 characters of the value, and none for "#" or
        // NULL.
        return position || value.isNull() ? QVariant() : QVariant(value.text().left(2000));
    case Qt::FontRole: {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
        // Every cell uses a 12 px fixed-pitch font, and only NULL data cells are italic.
        font.setItalic(!position && value.isNull());
        return font;
    }
    case Qt::ForegroundRole:
        // Row numbers and NULLs get a muted colour, and an empty variant leaves the view's default
        // colour.
        if (position || value.isNull())
            return QColor(0x88, 0x88, 0x88);
        return {};
    case Qt::TextAlignmentRole:
        return position ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is custom; the vertical header and all other roles go to the
    // base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("#");
    // A section beyond the column list gets no label.
    return section - 1 < m_columns.size() ? QVariant(m_columns.at(section - 1)) : QVariant();
}

} // namespace corvane::ui
