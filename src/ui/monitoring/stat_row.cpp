/*
 * Lays out one labelled value: an optional icon, a label that takes the spare width and a value
 * chip. The icon is a pixmap in the theme's muted colour, drawn at construction and drawn again on
 * theme changes.
 */
#include "ui/monitoring/stat_row.h"

#include "ui/monitoring/value_chip.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

namespace {
constexpr int iconSize = 16;
}

StatRow::StatRow(const QString &label, std::optional<MaterialIcon> glyph, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_label(new QLabel(label, this))
    , m_value(new ValueChip(this))
{
    m_label->setObjectName(QStringLiteral("statLabel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    if (m_glyph) {
        // The icon label exists only when a glyph is given, so m_icon stays null otherwise.
        m_icon = new QLabel(this);
        m_icon->setFixedSize(iconSize, iconSize);
        row->addWidget(m_icon);
    }
    // Stretch 1 on the label pushes the value chip to the right end of the row.
    row->addWidget(m_label, 1);
    row->addWidget(m_value);
    // Draws the icon now, since a theme change may not come before the row is first shown.
    refreshIcon();
}

void StatRow::setValue(const QString &text)
{
    m_value->setText(text);
}

QString StatRow::label() const
{
    return m_label->text();
}

QString StatRow::value() const
{
    return m_value->text();
}

bool StatRow::event(QEvent *event)
{
    // The base handler runs first and its result is returned unchanged; the icon is drawn again
    // only on theme changes.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void StatRow::refreshIcon()
{
    // m_icon is set only when m_glyph holds a value, so checking m_icon is enough before using
    // *m_glyph.
    if (m_icon)
        m_icon->setPixmap(
            Icons::pixmap(*m_glyph, ThemeColors::of(*this).muted, iconSize, devicePixelRatioF()));
}

} // namespace corvane::ui
