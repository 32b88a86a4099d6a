#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class GlyphButton;

// The bar under the data grid: which rows are shown of how many, the page controls and the
// page size.
class PaginationBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaginationBar)

public:
    static constexpr int barHeight = 48;
    // The page sizes offered; any other size (after "Show all") shows as the first.
    static QList<int> pageSizes() { return {10, 20, 50, 100, 200, 500}; }

    explicit PaginationBar(core::DatabaseController &controller, QWidget *parent = nullptr);

    QLabel *pageInfo() const { return m_info; }
    QLabel *pageNumber() const { return m_number; }
    GlyphButton *firstButton() const { return m_first; }
    GlyphButton *previousButton() const { return m_previous; }
    GlyphButton *nextButton() const { return m_next; }
    GlyphButton *lastButton() const { return m_last; }
    QComboBox *pageSizeBox() const { return m_size; }

private:
    void showState();

    core::DatabaseController &m_controller;
    QLabel *m_info;
    GlyphButton *m_first;
    GlyphButton *m_previous;
    QLabel *m_number;
    GlyphButton *m_next;
    GlyphButton *m_last;
    QComboBox *m_size;
};

} // namespace corvane::ui
