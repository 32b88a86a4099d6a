/*
 * Builds the bar under the data grid from a row-range label, first, previous, next and last
 * buttons around a page-number label, and a rows-per-page box. Each button and the box only
 * forward the request to the controller; a click never changes the display directly. Instead,
 * showState rereads the page, page size, total rows and canGoNext whenever the page state or the
 * controller reports a change, so the displayed values always come from the controller.
 */
#include "ui/database/pagination_bar.h"

#include "core/database/database_controller.h"
#include "core/database/database_texts.h"
#include "ui/database/assistant_clearance.h"
#include "ui/database/database_glyphs.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/glyph_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

PaginationBar::PaginationBar(core::DatabaseController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_info(new QLabel(this))
    , m_first(new GlyphButton(database_glyphs::firstPage,
                              QStringLiteral("First page"),
                              20,
                              GlyphButton::Tone::heading,
                              this))
    , m_previous(new GlyphButton(database_glyphs::navigateBefore,
                                 QStringLiteral("Previous page"),
                                 20,
                                 GlyphButton::Tone::heading,
                                 this))
    , m_number(new QLabel(this))
    , m_next(new GlyphButton(database_glyphs::navigateNext,
                             QStringLiteral("Next page"),
                             20,
                             GlyphButton::Tone::heading,
                             this))
    , m_last(new GlyphButton(database_glyphs::lastPage,
                             QStringLiteral("Last page"),
                             20,
                             GlyphButton::Tone::heading,
                             this))
    , m_size(new QComboBox(this))
{
    setObjectName(QStringLiteral("paginationBar"));
    setFixedHeight(barHeight);
    m_info->setObjectName(QStringLiteral("pageInfo"));
    m_info->setProperty("role", QStringLiteral("muted"));
    m_number->setObjectName(QStringLiteral("pageNumber"));
    m_number->setAlignment(Qt::AlignCenter);
    // A minimum width keeps small page numbers from resizing the label and shifting the buttons
    // beside it.
    m_number->setMinimumWidth(28);
    m_first->setObjectName(QStringLiteral("firstPageButton"));
    m_previous->setObjectName(QStringLiteral("previousPageButton"));
    m_next->setObjectName(QStringLiteral("nextPageButton"));
    m_last->setObjectName(QStringLiteral("lastPageButton"));
    m_size->setObjectName(QStringLiteral("pageSize"));
    m_size->setAccessibleName(QStringLiteral("Rows per page"));
    // Each item stores its number as item data; showState finds the current size with findData,
    // and the activated handler reads the number back.
    for (int size : pageSizes())
        m_size->addItem(QString::number(size) + QStringLiteral(" rows"), size);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::m, 0, Spacing::m, 0);
    row->setSpacing(Spacing::xs);
    row->addStretch(1);
    row->addWidget(m_info);
    row->addSpacing(Spacing::l);
    row->addWidget(m_first);
    row->addWidget(m_previous);
    row->addWidget(m_number);
    row->addWidget(m_next);
    row->addWidget(m_last);
    row->addSpacing(Spacing::l);
    row->addWidget(m_size);
    // The page size sits where the window's assistant button floats.
    new AssistantClearance(
        *this, [row](int room) { row->setContentsMargins(Spacing::m, 0, Spacing::m + room, 0); });

    connect(m_first, &QToolButton::clicked, this, [this] { m_controller.firstPage(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_controller.previousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_controller.nextPage(); });
    connect(m_last, &QToolButton::clicked, this, [this] { m_controller.goToLastPage(); });
    // activated fires only for user choices, so the setCurrentIndex call in showState does not
    // loop back into setRowsPerPage.
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        m_controller.setRowsPerPage(m_size->itemData(index).toInt());
    });
    using C = core::DatabaseController;
    connect(&m_controller.pageState(),
            &core::TablePageState::currentPageChanged,
            this,
            &PaginationBar::showState);
    connect(&m_controller, &C::rowsPerPageChanged, this, &PaginationBar::showState);
    connect(&m_controller, &C::totalRowsChanged, this, &PaginationBar::showState);
    showState();
}

void PaginationBar::showState()
{
    // The page is zero-based in the page state and shown one-based: page 0 reads "1" and disables
    // the previous button.
    const int page = m_controller.pageState().currentPage();
    m_info->setText(
        core::DatabaseTexts::pageInfo(page, m_controller.rowsPerPage(), m_controller.totalRows()));
    m_number->setText(QString::number(page + 1));
    m_number->setAccessibleName(QStringLiteral("Page ") + QString::number(page + 1));
    m_previous->setEnabled(page >= 1);
    // Whether a next page exists is decided by the controller's canGoNext.
    m_next->setEnabled(m_controller.canGoNext());
    const int index = m_size->findData(m_controller.rowsPerPage());
    // A size that is not in the list makes findData return -1, so the box falls back to index 0;
    // for example, 1000 rows per page shows "10 rows".
    m_size->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace corvane::ui
