#include "ui/database/grid_action_bar.h"

#include "core/database/database_controller.h"
#include "ui/database/database_glyphs.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/glyph_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

namespace {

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
{
    setObjectName(QStringLiteral("gridActionBar"));
    setFixedHeight(barHeight);
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_showAll->setObjectName(QStringLiteral("showAllButton"));
    m_filter->setObjectName(QStringLiteral("filterButton"));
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
    connect(m_filter, &QToolButton::clicked, this, [this] {
        m_controller.toggleFilterPanel();
        m_filter->setChecked(m_controller.showFilterPanel());
    });
    using C = core::DatabaseController;
    connect(&m_controller, &C::currentPageChanged, this, &GridActionBar::showState);
    connect(&m_controller, &C::rowsPerPageChanged, this, &GridActionBar::showState);
    connect(&m_controller, &C::totalRowsChanged, this, &GridActionBar::showState);
    connect(&m_controller, &C::showFilterPanelChanged, this, &GridActionBar::showState);
    showState();
}

void GridActionBar::showState()
{
    m_previous->setEnabled(m_controller.canGoPrevious());
    m_next->setEnabled(m_controller.canGoNext());
    m_filter->setChecked(m_controller.showFilterPanel());
    m_rows->setText(QString::number(m_controller.totalRows()) + QStringLiteral(" rows"));
}

} // namespace corvane::ui
