#pragma once

#include <QList>
#include <QWidget>

namespace corvane::ui {

// Lays its cells out in a fixed number of columns with equal gaps, each cell 1.1 times as
// wide as it is tall. It grows to show every row; it never scrolls by itself.
class FeatureGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeatureGrid)

public:
    static constexpr int gap = 20;
    static constexpr double cellAspect = 1.1;

    explicit FeatureGrid(QWidget *parent = nullptr);

    void addCell(QWidget *cell);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    QSize cellSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize cellSizeFor(int width) const;
    void place();

    QList<QWidget *> m_cells;
    int m_columns = 2;
};

} // namespace corvane::ui
