/*
 * Serves one page of SQL rows to a table view. setPage swaps in the column names and rows and
 * resets the view. data() works out each cell's text, tooltip, colour, icon and alignment on
 * request through valueAt. View column 0 is the row number, so view column n maps to column name n
 * - 1. Whether a cell holds JSON is parsed once and cached by cell position until the next page.
 */
#include "ui/database/sql_rows_model.h"

#include "core/database/database_texts.h"

namespace corvane::ui {

namespace {

// Packs a cell position into one hash key, with the row in the high 32 bits and the column in the
// low 32: row 3, column 2 gives (3 << 32) | 2.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

} // namespace

SqlRowsModel::SqlRowsModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void SqlRowsModel::setPage(const QStringList &columns, const QList<core::SqlRow> &rows)
{
    beginResetModel();
    m_columns = columns;
    m_rows = rows;
    // The JSON cache is keyed by position, so if kept it would describe the old page's cells.
    m_jsonCells.clear();
    endResetModel();
}

void SqlRowsModel::setTheme(const QColor &nullColor, const QColor &jsonColor, const QIcon &jsonIcon)
{
    m_nullColor = nullColor;
    m_jsonColor = jsonColor;
    m_jsonIcon = jsonIcon;
    // Colours and the icon are read by data() on request, so telling the view that every cell
    // changed is enough to repaint with the new theme. An empty page has no range to report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString SqlRowsModel::columnName(int column) const
{
    return column > numberColumn ? m_columns.value(column - 1) : QString();
}

int SqlRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SqlRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

const core::SqlValue *SqlRowsModel::valueAt(int row, int column) const
{
    // Positions outside the page and the # column give no value, which callers treat as NULL.
    if (row < 0 || row >= m_rows.size() || column <= numberColumn || column > m_columns.size())
        return nullptr;
    const core::SqlRow &sqlRow = m_rows.at(row);
    const QString &name = m_columns.at(column - 1);
    // Rows normally hold the columns in the page's order; a look-up by name covers the rest.
    if (column - 1 < sqlRow.size() && sqlRow.columns().at(column - 1) == name)
        return &sqlRow.at(column - 1);
    const qsizetype at = sqlRow.columns().indexOf(name);
    return at < 0 ? nullptr : &sqlRow.at(at);
}

bool SqlRowsModel::isNullCell(int row, int column) const
{
    if (column == numberColumn)
        return false;
    const core::SqlValue *value = valueAt(row, column);
    // A column missing from the row counts as NULL. This also keeps the valueAt dereferences in
    // cellText and data from reaching a null pointer.
    return value == nullptr || value->isNull();
}

bool SqlRowsModel::isJsonCell(int row, int column) const
{
    const core::SqlValue *value = valueAt(row, column);
    if (value == nullptr || value->isNull())
        return false;
    const quint64 key = cellKey(row, column);
    const auto known = m_jsonCells.constFind(key);
    // Both answers are cached, so a cell that is not JSON is not parsed again either.
    if (known != m_jsonCells.constEnd())
        return *known;
    const bool json = core::DatabaseTexts::isJsonText(value->toString());
    m_jsonCells.insert(key, json);
    return json;
}

QString SqlRowsModel::cellText(int row, int column) const
{
    if (column == numberColumn)
        return QString::number(row + 1);
    if (isNullCell(row, column))
        return QStringLiteral("NULL");
    if (isJsonCell(row, column))
        return jsonMarker();
    // One line per cell: a value with line breaks shows them as spaces.
    QString text = valueAt(row, column)->toString();
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text;
}

QVariant SqlRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::ToolTipRole:
        if (column == numberColumn || isNullCell(row, column))
            return {};
        // Tooltips show the value up to 2000 characters with its line breaks kept, unlike the
        // one-line cell text.
        return valueAt(row, column)->toString().left(2000);
    case Qt::ForegroundRole:
        // NULL is checked first. A NULL cell is never JSON, so the two colours never compete.
        if (isNullCell(row, column) && m_nullColor.isValid())
            return m_nullColor;
        if (isJsonCell(row, column) && m_jsonColor.isValid())
            return m_jsonColor;
        return {};
    case Qt::DecorationRole:
        if (isJsonCell(row, column) && !m_jsonIcon.isNull())
            return m_jsonIcon;
        return {};
    case Qt::TextAlignmentRole:
        if (column == numberColumn)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SqlRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == numberColumn ? QStringLiteral("#") : columnName(section);
}

} // namespace corvane::ui
