#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace corvane::core {

class ServerModel;

// The rows of a ServerListModel whose name or host contains the query, ignoring case, in
// list order. An empty query passes every row.
class ServerFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerFilterModel)

public:
    explicit ServerFilterModel(QObject *parent = nullptr);

    static bool matches(const ServerModel &server, const QString &query);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_query;
    QString m_needle;
};

} // namespace corvane::core
