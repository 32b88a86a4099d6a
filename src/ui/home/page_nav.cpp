#include "ui/home/page_nav.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>

namespace corvane::ui {

PageNav::PageNav(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_group(new QButtonGroup(this))
{
    const bool bar = style == Style::bottomBar;
    setObjectName(bar ? QStringLiteral("bottomNav") : QStringLiteral("sidebarNav"));
    auto *layout = new QBoxLayout(bar ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(bar ? QMargins(Spacing::s, Spacing::xs, Spacing::s, Spacing::xs)
                                   : QMargins());
    layout->setSpacing(bar ? 0 : Spacing::xs);

    const struct
    {
        MaterialIcon glyph;
        const char *label;
    } entries[] = {{MaterialIcon::dashboard, "Dashboard"},
                   {MaterialIcon::settings, "Settings"},
                   {MaterialIcon::person, "Profile"}};
    const auto shape = bar ? NavItem::Shape::column : NavItem::Shape::row;
    for (const auto &entry : entries) {
        auto *item = new NavItem(entry.glyph, QString::fromLatin1(entry.label), shape, this);
        item->setCheckable(true);
        m_group->addButton(item, int(m_items.size()));
        m_items << item;
        layout->addWidget(item);
    }
    m_items.first()->setChecked(true);
    // An entry is chosen when it becomes the checked one, by a click, a key or assistive
    // technology's toggle alike; one checked from code only mirrors the page shown.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int page, bool checked) {
        if (checked && !m_mirroring)
            Q_EMIT pageChosen(page);
    });
}

int PageNav::current() const
{
    return m_group->checkedId();
}

void PageNav::setCurrent(int page)
{
    if (NavItem *item = m_items.value(page)) {
        m_mirroring = true;
        item->setChecked(true);
        m_mirroring = false;
    }
}

void PageNav::setRightRoom(int pixels)
{
    QMargins margins = layout()->contentsMargins();
    const int right = Spacing::s + pixels;
    if (margins.right() == right)
        return;
    margins.setRight(right);
    layout()->setContentsMargins(margins);
}

void PageNav::paintEvent(QPaintEvent *)
{
    if (m_style != Style::bottomBar)
        return;
    // The bar sits on the page colour with a hairline above it, like the sidebar's edge.
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRect(0, 0, width(), 1), colors.border);
}

} // namespace corvane::ui
