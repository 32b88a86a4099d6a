#pragma once

#include <QList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace corvane::core {
class AppTabController;
class DatabaseController;
} // namespace corvane::core

namespace corvane::ui {

class EmptyState;
class NarrowListEntry;
class SearchField;

// The second page of the narrow browser: the tables of the selected database as cards with
// their row count and size. Choosing one opens it and brings the data page forward.
class NarrowTablesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NarrowTablesPage)

public:
    NarrowTablesPage(core::DatabaseController &controller,
                     core::AppTabController &tabs,
                     QWidget *parent = nullptr);

    SearchField *searchField() const { return m_search; }
    const QList<NarrowListEntry *> &entries() const { return m_entries; }
    NarrowListEntry *entry(const QString &name) const;
    bool showsNoDatabase() const;
    bool showsEmptyState() const;

    void choose(const QString &name);

private:
    void rebuild();

    core::DatabaseController &m_controller;
    core::AppTabController &m_tabs;
    QStackedWidget *m_pages;
    EmptyState *m_noDatabase;
    QWidget *m_content;
    SearchField *m_search;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    EmptyState *m_empty;
    QList<NarrowListEntry *> m_entries;
};

} // namespace corvane::ui
