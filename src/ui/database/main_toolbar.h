#pragma once

#include <QWidget>

class QHBoxLayout;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class DatabaseChip;
class SearchField;

// The row above the desktop browser's main area: where the browser is connected to, the
// selected database and table, the way to the query editor, and the table filter.
class MainToolbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainToolbar)

public:
    static constexpr int barHeight = 48;
    static constexpr int filterWidth = 200;

    explicit MainToolbar(core::DatabaseController &controller, QWidget *parent = nullptr);

    DatabaseChip *connectionChip() const { return m_connection; }
    DatabaseChip *databaseChip() const { return m_database; }
    DatabaseChip *tableChip() const { return m_table; }
    DatabaseChip *queryChip() const { return m_query; }
    SearchField *tableFilter() const { return m_filter; }

private:
    void showState();

    core::DatabaseController &m_controller;
    QHBoxLayout *m_chips = nullptr;
    DatabaseChip *m_connection = nullptr;
    DatabaseChip *m_database = nullptr;
    DatabaseChip *m_table = nullptr;
    DatabaseChip *m_query = nullptr;
    SearchField *m_filter = nullptr;
};

} // namespace corvane::ui
