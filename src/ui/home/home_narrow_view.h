#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace corvane::ui {

class EmptyState;
class FloatingButton;
class GlyphButton;
class PageNav;
class SearchField;
class ServerList;

// The narrow home layout: the selected page over a bottom navigation bar, and on the
// Dashboard page a header with the search box and the import button, the server list and a
// floating add button.
class HomeNarrowView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeNarrowView)

public:
    HomeNarrowView(QWidget *settingsPage, QWidget *profilePage, QWidget *parent = nullptr);

    PageNav *nav() const { return m_nav; }
    SearchField *search() const { return m_search; }
    ServerList *list() const { return m_list; }
    EmptyState *emptyState() const { return m_empty; }
    FloatingButton *addButton() const { return m_fab; }
    GlyphButton *importButton() const { return m_import; }
    QLabel *countLine() const { return m_count; }

    void setPage(int page);
    int page() const;

    enum class ListState { servers, noServers, noMatch };
    void setListState(ListState state);
    ListState listState() const;
    void setServerCount(int count);

Q_SIGNALS:
    void addRequested();
    void importRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDashboard();
    QWidget *buildHeader();
    void placeFloatingButton();
    QRect assistantButtonRect();

    QStackedWidget *m_pages;
    PageNav *m_nav;
    SearchField *m_search = nullptr;
    QLabel *m_count = nullptr;
    GlyphButton *m_import = nullptr;
    QStackedWidget *m_content = nullptr;
    EmptyState *m_empty = nullptr;
    QLabel *m_noMatch = nullptr;
    ServerList *m_list = nullptr;
    FloatingButton *m_fab;
    QWidget *m_watchedAssistant = nullptr;
    QVBoxLayout *m_headerColumn = nullptr;
};

} // namespace corvane::ui
