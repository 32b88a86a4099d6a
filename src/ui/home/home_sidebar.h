#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace corvane::ui {

class ActionButton;
class PageNav;
class SearchField;
class ServerList;
class StatusPill;

// The wide layout's fixed column: the product, the page navigation, the search box, the
// "My Servers" list with its count, and the buttons that add a server or import some from the
// OpenSSH configuration.
class HomeSidebar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeSidebar)

public:
    static constexpr int fixedWidth = 300;

    explicit HomeSidebar(QWidget *parent = nullptr);

    PageNav *nav() const { return m_nav; }
    SearchField *search() const { return m_search; }
    ServerList *list() const { return m_list; }
    StatusPill *countBadge() const { return m_count; }
    ActionButton *addButton() const { return m_add; }
    ActionButton *importButton() const { return m_import; }

    // What the list area shows: the list, or a line saying why it is empty.
    enum class ListState { servers, noServers, noMatch };
    void setListState(ListState state);
    QString emptyText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildBrand();

    PageNav *m_nav;
    SearchField *m_search;
    StatusPill *m_count;
    QStackedWidget *m_listArea;
    QLabel *m_empty;
    ServerList *m_list;
    ActionButton *m_add;
    ActionButton *m_import;
};

} // namespace corvane::ui
