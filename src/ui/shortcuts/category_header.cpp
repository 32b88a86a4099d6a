/*
 * Builds the heading row for one category section and keeps its colors in step with the theme. The
 * constructor lays out the accent bar, the name label and a count pill once. refreshColors then
 * derives the bar and name style sheets from the theme colors, both at construction and again
 * whenever event sees a theme change. The count is fixed when the header is built and nothing here
 * updates it later.
 */
#include "ui/shortcuts/category_header.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/status_pill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

CategoryHeader::CategoryHeader(const QString &category, int count, QWidget *parent)
    : QWidget(parent)
    , m_bar(new QWidget(this))
    , m_name(new QLabel(category, this))
    , m_pill(new StatusPill(QString::number(count), StatusPill::Tone::primary, false, this))
    , m_count(count)
{
    setObjectName(QStringLiteral("categoryHeader"));
    m_bar->setFixedSize(4, 20);
    m_name->setObjectName(QStringLiteral("categoryName"));
    // Plain text, so a category name holding markup characters is shown as typed rather than read
    // as rich text.
    m_name->setTextFormat(Qt::PlainText);
    QFont font = m_name->font();
    font.setPixelSize(17);
    font.setWeight(QFont::Bold);
    m_name->setFont(font);
    m_pill->setObjectName(QStringLiteral("categoryCount"));
    // Gives screen readers words rather than the pill's bare number; a count of 3 reads "3
    // shortcuts".
    m_pill->setAccessibleName(QStringLiteral("%1 shortcuts").arg(count));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, Spacing::l, 0, Spacing::xs);
    row->setSpacing(Spacing::s);
    row->addWidget(m_bar);
    // Stretch 1 gives the name all spare width, which pushes the pill to the row's right end.
    row->addWidget(m_name, 1);
    row->addWidget(m_pill);
    refreshColors();
}

QString CategoryHeader::category() const
{
    return m_name->text();
}

bool CategoryHeader::event(QEvent *event)
{
    // The base class handles the event first. The colors are refreshed only when isThemeChange
    // reports a theme change, and the base result is returned unchanged.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshColors();
    return handled;
}

void CategoryHeader::refreshColors()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QString bar
        = QStringLiteral("background: %1; border-radius: 2px;").arg(colors.primary.name());
    // Comparing first skips setting a style sheet whose text has not changed; the name check below
    // does the same.
    if (m_bar->styleSheet() != bar)
        m_bar->setStyleSheet(bar);
    // White on the dark page, near-black on the light one.
    const QString name
        = QStringLiteral("color: %1;")
              .arg(colors.dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#111111"));
    if (m_name->styleSheet() != name)
        m_name->setStyleSheet(name);
}

} // namespace corvane::ui
