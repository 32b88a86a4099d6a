#pragma once

#include <QStackedWidget>

class QLabel;
class QScrollArea;

namespace corvane::ui {

class ProgressRing;

// The body of a page that lists records: a ring while the first load runs, the page's own
// "nothing here" view, or the list in a vertical scroll area.
class ListBody final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBody)

public:
    enum class State { loading, empty, list };

    // The empty view is the page's: an EmptyState, a line of text, whatever fits.
    ListBody(QWidget *emptyView, QWidget *parent = nullptr);

    State state() const;
    void showLoading();
    void showEmpty();
    // Shows the list, replacing the one shown before when content is given; the old one is
    // deleted later, since a signal of one of its rows may be what rebuilds the list.
    void showList(QWidget *content = nullptr);

    // Null until a list was shown.
    QWidget *content() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *loadingView() const { return m_loading; }
    QWidget *emptyView() const { return m_empty; }
    ProgressRing *loadingRing() const { return m_ring; }
    // A line under the ring; none unless set.
    void setLoadingText(const QString &text);

private:
    QWidget *m_loading;
    ProgressRing *m_ring;
    QLabel *m_loadingText = nullptr;
    QWidget *m_empty;
    QScrollArea *m_scroll;
};

} // namespace corvane::ui
