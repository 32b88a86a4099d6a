#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace corvane::core {
class QueryEditor;
}

namespace corvane::ui {

// The rows of the last query for the results grid: "#" and then the columns of the first row.
// Rows read later are added at the end, so a large result is shown while the rest is read.
class QueryResultsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryResultsModel)

public:
    explicit QueryResultsModel(core::QueryEditor &editor, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QStringList &columns() const { return m_columns; }

private:
    void reset();
    void extend(qsizetype first);

    core::QueryEditor &m_editor;
    QStringList m_columns;
    int m_rows = 0;
};

} // namespace corvane::ui
