#pragma once

#include "core/database/sql_row.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>

namespace corvane::ui {

// The rows of one page for the data grid: a "#" column with the row's position on the page from
// 1, then one column per column name. Cells are worked out only when the view asks for them, so
// a page of many thousands of rows costs no more to show than the rows on screen.
class SqlRowsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SqlRowsModel)

public:
    static constexpr int numberColumn = 0;
    // The text shown for a value that is JSON.
    static QString jsonMarker() { return QStringLiteral("{...}"); }

    explicit SqlRowsModel(QObject *parent = nullptr);

    void setPage(const QStringList &columns, const QList<core::SqlRow> &rows);
    // The colours of NULL and of folded JSON, and the icon before the latter.
    void setTheme(const QColor &nullColor, const QColor &jsonColor, const QIcon &jsonIcon);

    const QStringList &columnNames() const { return m_columns; }
    // The column name of a view column; empty for "#".
    QString columnName(int column) const;
    // The shown text of one cell.
    QString cellText(int row, int column) const;
    bool isNullCell(int row, int column) const;
    bool isJsonCell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const core::SqlValue *valueAt(int row, int column) const;

    QStringList m_columns;
    QList<core::SqlRow> m_rows;
    QColor m_nullColor;
    QColor m_jsonColor;
    QIcon m_jsonIcon;
    // Parsing a value to tell whether it is JSON is the one costly step of a cell; each cell is
    // parsed once per page.
    mutable QHash<quint64, bool> m_jsonCells;
};

} // namespace corvane::ui
