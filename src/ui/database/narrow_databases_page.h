#pragma once

#include <QList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace corvane::core {
class DatabaseController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class EmptyState;
class NarrowListEntry;
class SearchField;

// The first page of the narrow browser: the databases, narrowed by a search field. Choosing one
// selects it and says so; the page stays.
class NarrowDatabasesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NarrowDatabasesPage)

public:
    NarrowDatabasesPage(core::DatabaseController &controller,
                        core::Toaster &toaster,
                        QWidget *parent = nullptr);

    SearchField *searchField() const { return m_search; }
    const QList<NarrowListEntry *> &entries() const { return m_entries; }
    NarrowListEntry *entry(const QString &name) const;
    bool showsEmptyState() const;

    // Selects the database and, once that is done, tells the user.
    void choose(const QString &name);

private:
    void rebuild();

    core::DatabaseController &m_controller;
    core::Toaster &m_toaster;
    SearchField *m_search;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    EmptyState *m_empty;
    QList<NarrowListEntry *> m_entries;
};

} // namespace corvane::ui
