#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QStackedWidget;

namespace corvane::core {
class AppTabController;
class DatabaseController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class GlyphButton;
class NarrowDataPage;
class NarrowDatabasesPage;
class NarrowTablesPage;
class NavItem;

// The browser in a narrow window: an app bar titled after the selected database, the
// databases, tables and data pages side by side with only the current one shown, and a bottom
// navigation bar between them.
class DatabaseNarrowView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseNarrowView)

public:
    DatabaseNarrowView(core::DatabaseController &controller,
                       core::AppTabController &tabs,
                       core::Toaster &toaster,
                       QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    GlyphButton *refreshButton() const { return m_refresh; }
    GlyphButton *logoutButton() const { return m_logout; }
    NarrowDatabasesPage *databasesPage() const { return m_databases; }
    NarrowTablesPage *tablesPage() const { return m_tables; }
    NarrowDataPage *dataPage() const { return m_data; }
    NavItem *navItem(int page) const { return m_navItems.value(page); }
    QWidget *currentPage() const;

Q_SIGNALS:
    void logoutRequested();

private:
    QWidget *buildAppBar();
    QWidget *buildBottomNav();
    void showTitle();
    void showPage();

    core::DatabaseController &m_controller;
    core::AppTabController &m_tabs;
    QLabel *m_title = nullptr;
    GlyphButton *m_refresh = nullptr;
    GlyphButton *m_logout = nullptr;
    QStackedWidget *m_pages;
    NarrowDatabasesPage *m_databases;
    NarrowTablesPage *m_tables;
    NarrowDataPage *m_data;
    QButtonGroup *m_navGroup = nullptr;
    QList<NavItem *> m_navItems;
};

} // namespace corvane::ui
