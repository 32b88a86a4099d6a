/*
 * Lays text out with QTextLayout at a given width and keeps at most two lines, the second holding
 * the rest of the text elided to fit. linesFor does this work for heightForWidth, which sizes the
 * widget to the line count. It also serves paintEvent through lines(), which draws the lines
 * centred as a block.
 */
#include "ui/monitoring/two_line_label.h"

#include "ui/theme/theme_colors.h"

#include <QPainter>
#include <QTextLayout>

namespace corvane::ui {

namespace {
constexpr int maximumLines = 2;
}

TwoLineLabel::TwoLineLabel(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the layout give the widget one or two lines of height, depending on
    // its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TwoLineLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QStringList TwoLineLabel::lines() const
{
    return linesFor(width());
}

QStringList TwoLineLabel::linesFor(int width) const
{
    // Empty text, or a zero or negative width, yields no lines.
    if (m_text.isEmpty() || width <= 0)
        return {};
    QTextLayout layout(m_text, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line takes all that is left, cut to fit.
            const QString rest = m_text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Earlier lines are cut at the layout's wrap point and stripped of spaces at either end.
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int TwoLineLabel::heightForWidth(int width) const
{
    // An empty label still reserves one line, so its height does not collapse.
    const int count = std::max<int>(1, static_cast<int>(linesFor(width).size()));
    return count * QFontMetrics(font()).lineSpacing();
}

QSize TwoLineLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.lineSpacing()};
}

QSize TwoLineLabel::minimumSizeHint() const
{
    return {QFontMetrics(font()).averageCharWidth() * 4, QFontMetrics(font()).lineSpacing()};
}

void TwoLineLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(ThemeColors::of(*this).heading);
    painter.setFont(font());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const QStringList drawn = lines();
    // Centres the block vertically: a height of 40 with two lines of 16 starts at 4.
    const int top = (height() - static_cast<int>(drawn.size()) * lineHeight) / 2;
    for (int i = 0; i < drawn.size(); ++i)
        painter.drawText(QRect(0, top + i * lineHeight, width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         drawn.at(i));
}

} // namespace corvane::ui
