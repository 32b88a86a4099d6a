/*
 * A line edit for searching, with a search icon at the leading edge and its own clear action at
 * the trailing edge. The clear action shows only while the field holds text and empties the field
 * when triggered. Both icons take the theme's muted colour and are redrawn on a theme change.
 */
#include "ui/widgets/search_field.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QAction>
#include <QEvent>

namespace corvane::ui {

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
    , m_search(new QAction(this))
    , m_clear(new QAction(this))
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(QStringLiteral("Search servers..."));
    // The built-in clear button stays off; the own clear action takes its place and carries a name
    // and an object name.
    setClearButtonEnabled(false);
    // The field draws its actions as buttons, which take their names from the actions' texts.
    m_search->setText(QStringLiteral("Search"));
    m_clear->setText(QStringLiteral("Clear search"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setVisible(false);
    addAction(m_search, QLineEdit::LeadingPosition);
    addAction(m_clear, QLineEdit::TrailingPosition);
    connect(m_clear, &QAction::triggered, this, [this] { setText(QString()); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text set from code also emits textChanged, so the clear button follows every change,
        // including the clear action emptying the field.
        m_clear->setVisible(!text.isEmpty());
    });
    refreshIcons();
}

bool SearchField::event(QEvent *event)
{
    const bool handled = QLineEdit::event(event);
    if (isThemeChange(event))
        refreshIcons();
    return handled;
}

void SearchField::refreshIcons()
{
    const ThemeColors colors = ThemeColors::of(*this);
    m_search->setIcon(Icons::icon(MaterialIcon::search, colors.muted));
    m_clear->setIcon(Icons::icon(MaterialIcon::close, colors.muted));
}

} // namespace corvane::ui
