#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace corvane::core {
class AppTabController;
class DatabaseController;
class Navigator;
class ServiceRegistry;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class ConnectionForm;
class DatabaseDesktopView;
class DatabaseNarrowView;

// The page of one server's database browser. Until the user has connected it shows the MySQL
// login form; then the desktop browser in windows wider than 1024 pixels and the narrow one at
// 1024 and below, switching as the window is resized. Both layouts show the same controller,
// so nothing is lost when they switch. The record editing the layouts ask for is the
// controller's record editor's.
class DatabaseScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseScreen)

public:
    static constexpr int desktopAbove = 1024;

    // Builds the query editor's page of the desktop main area.
    using PageFactory = std::function<QWidget *(core::DatabaseController &, QWidget *parent)>;

    struct Ports
    {
        core::Navigator &navigator;
        core::Toaster &toaster;
        // Where the narrow layout registers its page controller; without one it keeps its own.
        core::ServiceRegistry *registry = nullptr;
    };

    // The host is the form's first guess, from the route's "host" argument. Without a query
    // page factory the query editor's place is left empty.
    DatabaseScreen(core::DatabaseController &controller,
                   Ports ports,
                   const QString &host,
                   PageFactory queryPage = {},
                   QWidget *parent = nullptr);
    ~DatabaseScreen() override;

    ConnectionForm *form() const { return m_form; }
    // The layouts, once they have been shown; nullptr before.
    DatabaseDesktopView *desktopView() const { return m_desktop; }
    DatabaseNarrowView *narrowView() const { return m_narrow; }
    core::AppTabController *tabs() const { return m_tabs; }
    bool showsForm() const;
    bool showsDesktop() const;
    bool showsNarrow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLayout();
    DatabaseDesktopView *desktop();
    DatabaseNarrowView *narrow();
    void leave();
    void addRecord();
    void editRecord(int row);
    void deleteRecord(int row);

    core::DatabaseController &m_controller;
    Ports m_ports;
    PageFactory m_queryPage;
    QStackedWidget *m_layouts;
    ConnectionForm *m_form;
    DatabaseDesktopView *m_desktop = nullptr;
    DatabaseNarrowView *m_narrow = nullptr;
    std::unique_ptr<core::AppTabController> m_ownTabs;
    core::AppTabController *m_tabs = nullptr;
    // The name filters' texts, shared by the fields of both layouts.
    QString m_databaseQuery;
    QString m_tableQuery;
};

} // namespace corvane::ui
