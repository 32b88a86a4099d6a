#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class GlyphButton;

// The row of icon buttons above the data grid: previous and next page, refresh, show all, the
// filter panel, and the row count.
class GridActionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridActionBar)

public:
    static constexpr int barHeight = 36;

    explicit GridActionBar(core::DatabaseController &controller, QWidget *parent = nullptr);

    GlyphButton *previousButton() const { return m_previous; }
    GlyphButton *nextButton() const { return m_next; }
    GlyphButton *refreshButton() const { return m_refresh; }
    GlyphButton *showAllButton() const { return m_showAll; }
    GlyphButton *filterButton() const { return m_filter; }
    QLabel *rowCount() const { return m_rows; }

    // How long the pointer rests on a button before its tooltip shows.
    static constexpr int toolTipDelayMs = 400;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void showToolTip();

    core::DatabaseController &m_controller;
    GlyphButton *m_previous;
    GlyphButton *m_next;
    GlyphButton *m_refresh;
    GlyphButton *m_showAll;
    GlyphButton *m_filter;
    QLabel *m_rows;
    QTimer *m_toolTipTimer;
    QPointer<GlyphButton> m_hovered;
};

} // namespace corvane::ui
