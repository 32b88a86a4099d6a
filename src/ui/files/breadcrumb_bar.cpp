/*
 * Builds the breadcrumb trail as a row of tool buttons inside a sideways scroll area, with an up
 * button before it. setTrail stores the list of paths and calls rebuild(), which throws away every
 * crumb and chevron and makes them again from m_paths. The last path is the current crumb.
 * styleCrumb colours each crumb by whether it is current and by the theme. A theme change reruns
 * rebuild(), so icons and style sheets pick up the new colours.
 */
#include "ui/files/breadcrumb_bar.h"

#include "core/ssh/remote_path.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace corvane::ui {

namespace {
constexpr int crumbIconSize = 18;
constexpr int chevronSize = 16;
// Room for a crumb and, when the trail is long, the thin sideways scroll bar under it.
constexpr int barHeight = 44;
// Compared against each path to decide which crumb gets the "Root" label and the home icon.
const QString root = QStringLiteral("/");

// The highlighted crumb is blue in both themes.
QColor highlight()
{
    // Taken from the light palette on purpose, so the current crumb keeps the same blue in the
    // dark theme.
    return ThemeColors::light().primary;
}
} // namespace

// m_row starts without a parent; setWidget below hands it to the scroll area, which then owns it.
BreadcrumbBar::BreadcrumbBar(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("breadcrumbBar"));
    setAttribute(Qt::WA_StyledBackground);
    m_up->setObjectName(QStringLiteral("upButton"));
    m_up->setToolTip(QStringLiteral("Up one folder"));
    m_up->setAccessibleName(QStringLiteral("Up one folder"));
    m_up->setIconSize(QSize(20, 20));
    m_up->setCursor(Qt::PointingHandCursor);
    connect(m_up, &QToolButton::clicked, this, &BreadcrumbBar::upRequested);

    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(Spacing::xs);
    m_scroll->setObjectName(QStringLiteral("breadcrumbScroll"));
    m_scroll->setWidget(m_row);
    // The row is resized to the viewport, so a short trail fills the bar and only a wider one
    // makes the scroll bar appear.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFixedHeight(barHeight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::m, Spacing::s, Spacing::m, Spacing::s);
    layout->setSpacing(Spacing::s);
    layout->addWidget(m_up);
    layout->addWidget(m_scroll, 1);
    // Starts at the root, so there is always a crumb to show before the first real trail arrives.
    setTrail({root});
}

void BreadcrumbBar::setTrail(const QStringList &paths)
{
    // An unchanged trail is skipped only if crumbs already exist. An empty trail leaves m_crumbs
    // empty, so every call with an empty list rebuilds again.
    if (paths == m_paths && !m_crumbs.isEmpty())
        return;
    m_paths = paths;
    rebuild();
}

void BreadcrumbBar::rebuild()
{
    m_crumbs.clear();
    // Removes every item, including the trailing stretch. For a spacer, widget() is null, and
    // deleting null does nothing.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ThemeColors colors = ThemeColors::of(*this);
    // The up icon is recoloured here because this also runs on theme changes.
    m_up->setIcon(Icons::icon(char32_t(0xe5d8), colors.heading)); // arrow_upward
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        const QString path = m_paths.at(i);
        // Only the last path is current. For example, the trail "/", "/var", "/var/log" gives
        // three crumbs and two chevrons, and only the third crumb is highlighted.
        const bool current = i == m_paths.size() - 1;
        auto *crumb = new QToolButton(m_row);
        crumb->setObjectName(QStringLiteral("crumb"));
        crumb->setProperty("path", path);
        // The root shows "Root"; any other path shows core::RemotePath::lastSegment of itself.
        crumb->setText(path == root ? QStringLiteral("Root") : core::RemotePath::lastSegment(path));
        crumb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        crumb->setIconSize(QSize(crumbIconSize, crumbIconSize));
        crumb->setCursor(Qt::PointingHandCursor);
        crumb->setProperty("current", current);
        styleCrumb(crumb, current);
        // The path is captured by value, so each button still reports its own path after the loop
        // moves on.
        connect(crumb, &QToolButton::clicked, this, [this, path] { Q_EMIT crumbChosen(path); });
        m_rowLayout->addWidget(crumb);
        m_crumbs << crumb;
        if (!current) {
            auto *chevron = new QLabel(m_row);
            chevron->setObjectName(QStringLiteral("crumbChevron"));
            chevron->setPixmap(Icons::pixmap(
                MaterialIcon::chevronRight, colors.muted, chevronSize, devicePixelRatioF()));
            m_rowLayout->addWidget(chevron);
        }
    }
    // Keeps the crumbs packed to the left when the row is wider than they are.
    m_rowLayout->addStretch(1);
    // The current directory is at the end of the trail: keep it in view.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll] {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    });
}

void BreadcrumbBar::styleCrumb(QToolButton *crumb, bool current)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QString path = crumb->property("path").toString();
    // The icon is chosen from the path stored on the button, so styleCrumb needs nothing but the
    // button and the current flag.
    const char32_t glyph = char32_t(path == root ? MaterialIcon::home : MaterialIcon::folder);
    const QColor color = current ? highlight() : colors.body;
    crumb->setIcon(Icons::icon(glyph, color));
    QColor soft = highlight();
    // The tinted background behind the current crumb is stronger in the dark theme (alpha 60) than
    // in the light one (28).
    soft.setAlpha(colors.dark ? 60 : 28);
    // The current crumb gets bolder text, a rounded tinted pill and wider padding; the others get
    // only their text colour.
    crumb->setStyleSheet(
        current ? QStringLiteral("QToolButton { color: %1; font-weight: 600; background: %2; "
                                 "border-radius: 8px; padding: 4px 10px; }")
                      .arg(color.name(), soft.name(QColor::HexArgb))
                : QStringLiteral("QToolButton { color: %1; font-weight: 500; padding: 4px 6px; }")
                      .arg(color.name()));
}

void BreadcrumbBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Rebuilding, rather than restyling, also refreshes the up icon and the chevron pixmaps, whose
    // colours are fixed when they are drawn.
    if (isThemeChange(event))
        rebuild();
}

} // namespace corvane::ui
