/*
 * A stack of three pages, loading, the page's empty view and a scroll area, switched by the show
 * methods; state() reports which page is current. The empty view is added as a page, so the stack
 * takes it as its child.
 */
#include "ui/widgets/list_body.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/progress_ring.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int ringSize = 40;
}

ListBody::ListBody(QWidget *emptyView, QWidget *parent)
    : QStackedWidget(parent)
    , m_loading(new QWidget(this))
    , m_ring(new ProgressRing(ringSize, m_loading))
    , m_empty(emptyView)
    , m_scroll(new QScrollArea(this))
{
    m_loading->setObjectName(QStringLiteral("loadingState"));
    auto *column = new QVBoxLayout(m_loading);
    column->addStretch(1);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the viewport's width, and with no horizontal bar the list only
    // scrolls vertically.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    addWidget(m_loading);
    addWidget(m_empty);
    addWidget(m_scroll);
}

ListBody::State ListBody::state() const
{
    if (currentWidget() == m_loading)
        return State::loading;
    // Anything that is not loading or empty counts as list.
    return currentWidget() == m_empty ? State::empty : State::list;
}

void ListBody::showLoading()
{
    setCurrentWidget(m_loading);
}

void ListBody::showEmpty()
{
    setCurrentWidget(m_empty);
}

void ListBody::showList(QWidget *content)
{
    // A null content keeps the current list and only switches to it.
    if (content) {
        if (QWidget *old = m_scroll->takeWidget())
            old->deleteLater();
        m_scroll->setWidget(content);
    }
    setCurrentWidget(m_scroll);
}

QWidget *ListBody::content() const
{
    return m_scroll->widget();
}

void ListBody::setLoadingText(const QString &text)
{
    if (!m_loadingText) {
        m_loadingText = new QLabel(m_loading);
        m_loadingText->setObjectName(QStringLiteral("loadingText"));
        m_loadingText->setProperty("role", QStringLiteral("muted"));
        // Relies on the layout built in the constructor: stretch, ring, stretch.
        auto *column = static_cast<QVBoxLayout *>(m_loading->layout());
        // Below the ring, above the closing stretch.
        column->insertSpacing(column->count() - 1, Spacing::l);
        column->insertWidget(column->count() - 1, m_loadingText, 0, Qt::AlignHCenter);
    }
    m_loadingText->setText(text);
}

} // namespace corvane::ui
