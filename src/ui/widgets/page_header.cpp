/*
 * Builds a page header as a column of two widgets: a bar holding one horizontal row, and the
 * divider under it. The row starts with an optional back button and the title, which takes the
 * free width. Later calls append to that same row, so the order of the addGlyphAction, addAction
 * and addActionSpacing calls is their order on screen. Object names and role properties set here
 * are what styling selects on.
 */
#include "ui/widgets/page_header.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/glyph_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
// Icon size of the back arrow and of every glyph action.
constexpr int glyphSize = 22;
}

PageHeader::PageHeader(const QString &title, Back back, QWidget *parent)
    : QWidget(parent)
    , m_divider(new QFrame(this))
{
    setObjectName(QStringLiteral("pageHeader"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    m_row = new QHBoxLayout(bar);
    m_row->setContentsMargins(Spacing::s, Spacing::s, Spacing::m, Spacing::s);
    m_row->setSpacing(Spacing::xs);
    if (back == Back::shown) {
        m_back = new GlyphButton(MaterialIcon::arrowBack,
                                 QStringLiteral("Back"),
                                 glyphSize,
                                 GlyphButton::Tone::heading,
                                 bar);
        m_back->setObjectName(QStringLiteral("backButton"));
        // The button only re-emits backClicked; the page decides what going back means.
        connect(m_back, &QToolButton::clicked, this, &PageHeader::backClicked);
        m_row->addWidget(m_back);
    } else {
        // The title stays where it would be beside a back arrow's margin.
        m_row->setContentsMargins(Spacing::l, Spacing::s, Spacing::m, Spacing::s);
    }
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    // Stretch 1 lets the title take the free width, pushing every action to the right.
    m_row->addWidget(m_title, 1);

    m_divider->setProperty("role", QStringLiteral("divider"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_divider);
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

GlyphButton *
PageHeader::addGlyphAction(MaterialIcon glyph, const QString &toolTip, const char *name)
{
    // Made as a child of the header; addAction moves it into the bar.
    auto *button = new GlyphButton(glyph, toolTip, glyphSize, GlyphButton::Tone::heading, this);
    button->setObjectName(QString::fromLatin1(name));
    addAction(button);
    return button;
}

void PageHeader::addAction(QWidget *action)
{
    // The bar is reached through the title's parent, since no member holds it; actions must live
    // in the bar to share its row.
    action->setParent(m_title->parentWidget());
    m_row->addWidget(action);
}

void PageHeader::addActionSpacing(int size)
{
    m_row->addSpacing(size);
}

void PageHeader::setTitleHugging(bool hugging)
{
    // Hugging inserts a stretch just after the title, so the actions stay on the right. Turning
    // hugging off restores the title's stretch but keeps any stretch inserted before.
    m_row->setStretchFactor(m_title, hugging ? 0 : 1);
    if (hugging)
        m_row->insertStretch(m_row->indexOf(m_title) + 1, 1);
}

void PageHeader::setSpacing(int spacing)
{
    m_row->setSpacing(spacing);
}

void PageHeader::setTrailingMargin(int margin)
{
    // Only the right margin changes; the left one stays as the constructor chose it from whether a
    // back arrow is shown.
    QMargins margins = m_row->contentsMargins();
    margins.setRight(margin);
    m_row->setContentsMargins(margins);
}

void PageHeader::setDividerVisible(bool visible)
{
    m_divider->setVisible(visible);
}

} // namespace corvane::ui
