#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class EmptyState;
class ExpandableRecordCard;
class GlyphButton;
class ProgressRing;

// The third page of the narrow browser: the selected table's rows of the current page as
// cards, a header with the table's name and row count, and the page controls under them.
// Adding, editing and deleting records are reported for whoever edits records.
class NarrowDataPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NarrowDataPage)

public:
    // Cards are made this many at a time, more as the list is scrolled towards its end, so a
    // page of thousands of rows opens at once.
    static constexpr int cardBatch = 100;

    explicit NarrowDataPage(core::DatabaseController &controller, QWidget *parent = nullptr);

    QLabel *tableName() const { return m_name; }
    QLabel *rowCount() const { return m_rows; }
    GlyphButton *refreshButton() const { return m_refresh; }
    GlyphButton *addButton() const { return m_add; }
    EmptyState *emptyState() const { return m_empty; }
    EmptyState *noTableState() const { return m_noTable; }
    const QList<ExpandableRecordCard *> &cards() const { return m_cards; }
    GlyphButton *firstButton() const { return m_first; }
    GlyphButton *previousButton() const { return m_previous; }
    QLabel *pageLabel() const { return m_page; }
    GlyphButton *nextButton() const { return m_next; }
    GlyphButton *lastButton() const { return m_last; }
    bool showsNoTable() const;
    bool showsLoading() const;
    bool showsRecords() const;
    bool showsEmptyState() const;

Q_SIGNALS:
    void addRecordRequested();
    void editRecordRequested(int row);
    void deleteRecordRequested(int row);

private:
    QWidget *buildHeader();
    QWidget *buildBottomBar();
    void showRows();
    void addCards();
    void showState();

    core::DatabaseController &m_controller;
    QStackedWidget *m_pages;
    EmptyState *m_noTable;
    QWidget *m_loading;
    ProgressRing *m_ring;
    QWidget *m_content;
    QLabel *m_name = nullptr;
    QLabel *m_rows = nullptr;
    GlyphButton *m_refresh = nullptr;
    GlyphButton *m_add = nullptr;
    QStackedWidget *m_list;
    QScrollArea *m_scroll;
    QWidget *m_cardsHolder;
    QVBoxLayout *m_cardsLayout;
    EmptyState *m_empty;
    GlyphButton *m_first = nullptr;
    GlyphButton *m_previous = nullptr;
    QLabel *m_page = nullptr;
    GlyphButton *m_next = nullptr;
    GlyphButton *m_last = nullptr;
    QList<ExpandableRecordCard *> m_cards;
};

} // namespace corvane::ui
