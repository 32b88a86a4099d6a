/*
 * Places cells by hand instead of through a layout: place() sets each cell's geometry from
 * cellSize(), and height-for-width tells the parent layout how tall all rows need to be. Adding a
 * cell or changing the column count calls updateGeometry, so the parent asks again, then places
 * the cells at once.
 */
#include "ui/servers/feature_grid.h"

#include <cmath>

namespace corvane::ui {

FeatureGrid::FeatureGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("featureGrid"));
    // Not fixed: a fixed height would be capped at the size hint, not the height for the width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FeatureGrid::addCell(QWidget *cell)
{
    cell->setParent(this);
    m_cells << cell;
    updateGeometry();
    place();
}

void FeatureGrid::setColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    updateGeometry();
    place();
}

QSize FeatureGrid::cellSizeFor(int width) const
{
    // For example, width 460 with 2 columns gives (460 - 20) / 2 = 220 wide and 220 / 1.1 = 200
    // tall.
    const int cellWidth = qMax(0, (width - (m_columns - 1) * gap) / m_columns);
    return {cellWidth, int(std::lround(cellWidth / cellAspect))};
}

QSize FeatureGrid::cellSize() const
{
    return cellSizeFor(width());
}

int FeatureGrid::heightForWidth(int width) const
{
    // The count rounds up: 5 cells in 2 columns make 3 rows, and no cells gives height 0.
    const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
    if (rows == 0)
        return 0;
    return rows * cellSizeFor(width).height() + (rows - 1) * gap;
}

QSize FeatureGrid::sizeHint() const
{
    // The grid prefers 220px per column, so two columns want 460 wide with 200-tall rows.
    const int width = m_columns * 220 + (m_columns - 1) * gap;
    return {width, heightForWidth(width)};
}

QSize FeatureGrid::minimumSizeHint() const
{
    return {m_columns * 120, 0};
}

void FeatureGrid::resizeEvent(QResizeEvent *)
{
    place();
}

void FeatureGrid::place()
{
    const QSize cell = cellSize();
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        m_cells[i]->setGeometry(column * (cell.width() + gap),
                                row * (cell.height() + gap),
                                cell.width(),
                                cell.height());
    }
}

} // namespace corvane::ui
