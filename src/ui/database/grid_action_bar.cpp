/*
 * Shows the data grid's paging and view buttons along with a row count, and forwards each click to
 * the controller. showState reads paging, the row total and the filter-panel state back from the
 * controller whenever the matching signals fire. An event filter on the five buttons replaces the
 * style's tooltips with its own single-shot timer, which shows a button's name below it after a
 * short hover.
 */
#include "ui/database/grid_action_bar.h"

#include "core/database/database_controller.h"
#include "ui/database/database_glyphs.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/glyph_button.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

namespace corvane::ui {

namespace {

// A thin vertical line, 1 by 20 pixels in the palette's mid colour, that separates groups of
// buttons in the bar.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setObjectName(QStringLiteral("actionDivider"));
    line->setFixedSize(1, 20);
    line->setStyleSheet(QStringLiteral("background: palette(mid); border: none;"));
    return line;
}

} // namespace

GridActionBar::GridActionBar(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_previous(new GlyphButton(database_glyphs::navigateBefore,
                                 QStringLiteral("Previous"),
                                 20,
                                 GlyphButton::Tone::heading,
                                 this))
    , m_next(new GlyphButton(database_glyphs::navigateNext,
                             QStringLiteral("Next"),
                             20,
                             GlyphButton::Tone::heading,
                             this))
    , m_refresh(new GlyphButton(
          MaterialIcon::refresh, QStringLiteral("Refresh"), 18, GlyphButton::Tone::heading, this))
    , m_showAll(new GlyphButton(database_glyphs::allInclusive,
                                QStringLiteral("Show all"),
                                18,
                                GlyphButton::Tone::heading,
                                this))
    , m_filter(new GlyphButton(
          MaterialIcon::filterList, QStringLiteral("Filter"), 18, GlyphButton::Tone::heading, this))
    , m_rows(new QLabel(this))
    , m_toolTipTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("gridActionBar"));
    setFixedHeight(barHeight);
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_showAll->setObjectName(QStringLiteral("showAllButton"));
    m_filter->setObjectName(QStringLiteral("filterButton"));
    // The filter button is checkable so that it can show whether the filter panel is open.
    m_filter->setCheckable(true);
    m_rows->setObjectName(QStringLiteral("actionRowCount"));
    m_rows->setProperty("role", QStringLiteral("caption"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::s, 0, Spacing::m, 0);
    row->setSpacing(2);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_refresh);
    row->addSpacing(Spacing::xs);
    row->addWidget(divider(this));
    row->addSpacing(Spacing::xs);
    row->addWidget(m_showAll);
    row->addSpacing(Spacing::xs);
    row->addWidget(divider(this));
    row->addSpacing(Spacing::xs);
    row->addWidget(m_filter);
    row->addStretch(1);
    row->addWidget(m_rows);

    connect(m_previous, &QToolButton::clicked, this, [this] { m_controller.previousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_controller.nextPage(); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.refresh(); });
    connect(m_showAll, &QToolButton::clicked, this, [this] { m_controller.showAllRows(); });
    // Toggled by a click, a key or assistive technology alike; mirroring the controller's value
    // back into the button asks for nothing.
    connect(m_filter, &QToolButton::toggled, this, [this](bool shown) {
        if (shown != m_controller.showFilterPanel())
            m_controller.toggleFilterPanel();
        // The button is forced back to the controller's value, so it never shows a panel state
        // that the controller does not hold.
        m_filter->setChecked(m_controller.showFilterPanel());
    });
    // The buttons are bare icons, so their names show sooner than the style's tooltips would.
    m_toolTipTimer->setSingleShot(true);
    m_toolTipTimer->setInterval(toolTipDelayMs);
    connect(m_toolTipTimer, &QTimer::timeout, this, &GridActionBar::showToolTip);
    // With the filter installed, eventFilter sees the enter, leave, press and tooltip events of
    // these five buttons.
    for (GlyphButton *button : {m_previous, m_next, m_refresh, m_showAll, m_filter})
        button->installEventFilter(this);

    using C = core::DatabaseController;
    connect(&m_controller.pageState(),
            &core::TablePageState::currentPageChanged,
            this,
            &GridActionBar::showState);
    // Any change to the page, page size, row total or panel visibility refreshes the whole bar.
    connect(&m_controller, &C::rowsPerPageChanged, this, &GridActionBar::showState);
    connect(&m_controller, &C::totalRowsChanged, this, &GridActionBar::showState);
    connect(&m_controller, &C::showFilterPanelChanged, this, &GridActionBar::showState);
    showState();
}

bool GridActionBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Only the five buttons are watched, so m_hovered is always one of them; start() restarts
        // the delay when the pointer moves from one button to the next.
        m_hovered = qobject_cast<GlyphButton *>(watched);
        m_toolTipTimer->start();
        break;
    case QEvent::Leave:
        m_hovered = nullptr;
        m_toolTipTimer->stop();
        QToolTip::hideText();
        break;
    // A press cancels a pending tooltip and hides one already shown, so the tip does not cover the
    // result of the click.
    case QEvent::MouseButtonPress:
        m_toolTipTimer->stop();
        QToolTip::hideText();
        break;
    case QEvent::ToolTip:
        // The timer shows it; the style's own, later one would show it twice.
        return true;
    default:
        break;
    }
    // Every other event, and the three handled above, continue to the button through the base
    // filter.
    return QWidget::eventFilter(watched, event);
}

void GridActionBar::showToolTip()
{
    // The pointer check covers the case of no hovered button; the tip is placed at the button's
    // bottom-left corner and tied to the button.
    if (m_hovered)
        QToolTip::showText(m_hovered->mapToGlobal(QPoint(0, m_hovered->height())),
                           m_hovered->toolTip(),
                           m_hovered);
}

void GridActionBar::showState()
{
    // Previous and Next are enabled only when the controller allows paging in that direction.
    m_previous->setEnabled(m_controller.canGoPrevious());
    m_next->setEnabled(m_controller.canGoNext());
    m_filter->setChecked(m_controller.showFilterPanel());
    // A total of 1234 shows as "1234 rows".
    m_rows->setText(QString::number(m_controller.totalRows()) + QStringLiteral(" rows"));
}

} // namespace corvane::ui
