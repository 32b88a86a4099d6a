/*
 * Searches the controller's shortcuts as the user types and lists the matches with run and edit
 * buttons. Each text change calls search, which filters with matching, rebuilds the whole result
 * list and swaps it into the scroll area. It then shows the results, the "No shortcuts found"
 * label, or neither when the text is empty. A run or edit click accepts the dialog before it emits
 * the request. resizeEvent caps the height of the result area, and search uses that cap to bound
 * its minimum height.
 */
#include "ui/shortcuts/shortcut_search_dialog.h"

#include "core/shortcuts/shortcut_controller.h"
#include "ui/shortcuts/accent_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

ShortcutSearchDialog::ShortcutSearchDialog(QWidget &host,
                                           const core::ShortcutController &controller)
    : OverlayDialog(host, Placement::centered)
    , m_controller(controller)
    , m_field(new SearchField(panel()))
    , m_nothing(new QLabel(QStringLiteral("No shortcuts found"), panel()))
    , m_scroll(new QScrollArea(panel()))
{
    setObjectName(QStringLiteral("shortcutSearch"));
    setCardWidth(width);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Search shortcuts..."));
    m_field->setAccessibleName(QStringLiteral("Search shortcuts"));
    m_field->setMinimumHeight(40);
    m_nothing->setObjectName(QStringLiteral("nothingFound"));
    m_nothing->setProperty("role", QStringLiteral("muted"));
    m_nothing->setAlignment(Qt::AlignCenter);
    // The message and the results both start hidden, so at first only the field shows.
    m_nothing->hide();
    m_scroll->setObjectName(QStringLiteral("resultScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->hide();
    panelLayout()->addWidget(m_field);
    panelLayout()->addWidget(m_nothing);
    panelLayout()->addWidget(m_scroll, 1);
    // The field gets the focus when the dialog opens, so typing can start at once.
    setFocusWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, &ShortcutSearchDialog::search);
}

// Static and stateless. An empty text returns no matches rather than every shortcut. "GIT" matches
// a name "git pull", a command that holds "git" or a category "Git".
QList<core::ShortcutModel>
ShortcutSearchDialog::matching(const QList<core::ShortcutModel> &shortcuts, const QString &text)
{
    QList<core::ShortcutModel> found;
    if (text.isEmpty())
        return found;
    for (const core::ShortcutModel &shortcut : shortcuts) {
        if (shortcut.name.contains(text, Qt::CaseInsensitive)
            || shortcut.command.contains(text, Qt::CaseInsensitive)
            || shortcut.category.contains(text, Qt::CaseInsensitive))
            found << shortcut;
    }
    return found;
}

void ShortcutSearchDialog::search(const QString &text)
{
    // Reads the controller's current list on every change, so shortcuts added while the dialog is
    // open show up on the next keystroke.
    m_results = matching(m_controller.shortcuts(), text);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("results"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::xs);
    for (const core::ShortcutModel &shortcut : std::as_const(m_results))
        column->addWidget(buildResult(shortcut, list));
    column->addStretch(1);
    m_scroll->setWidget(list); // the old list goes with it
    // The area asks for its content height, but no more than the cap set in resizeEvent. With a
    // 300-pixel cap, five rows of 60 fit exactly and ten rows scroll.
    m_scroll->setMinimumHeight(qMin(m_scroll->maximumHeight(), list->sizeHint().height()));
    // The message needs both no results and some text, so clearing the field hides everything.
    m_nothing->setVisible(m_results.isEmpty() && !text.isEmpty());
    m_scroll->setVisible(!m_results.isEmpty());
    refit();
}

QWidget *ShortcutSearchDialog::buildResult(const core::ShortcutModel &shortcut, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("searchResult"));
    row->setAccessibleName(shortcut.name);
    auto *bolt
        = new GlyphButton(MaterialIcon::bolt, shortcut.name, 20, GlyphButton::Tone::primary, row);
    bolt->setAttribute(Qt::WA_TransparentForMouseEvents);
    bolt->setFocusPolicy(Qt::NoFocus);
    auto *name = new ElidedLabel(shortcut.name, row);
    name->setObjectName(QStringLiteral("resultName"));
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    auto *command = new ElidedLabel(
        QString(shortcut.command).replace(QLatin1Char('\n'), QLatin1Char(' ')), row);
    command->setObjectName(QStringLiteral("resultCommand"));
    command->setProperty("role", QStringLiteral("muted"));
    command->setFont(AppTheme::monoFont(12));
    auto *run = new AccentButton(
        MaterialIcon::playArrow, QStringLiteral("Run Command"), Accent::green, 18, row);
    run->setObjectName(QStringLiteral("runButton"));
    auto *edit = new AccentButton(
        MaterialIcon::edit, QStringLiteral("Edit Shortcut"), Accent::blue, 18, row);
    edit->setObjectName(QStringLiteral("editButton"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(command);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Spacing::xs, Spacing::xs, Spacing::xs, Spacing::xs);
    layout->setSpacing(Spacing::s);
    layout->addWidget(bolt);
    layout->addLayout(texts, 1);
    layout->addWidget(run);
    layout->addWidget(edit);
    // The shortcut is captured by value, so the signal still carries it after a later search
    // replaces this row.
    connect(run, &QToolButton::clicked, this, [this, shortcut] {
        accept();
        Q_EMIT runRequested(shortcut);
    });
    connect(edit, &QToolButton::clicked, this, [this, shortcut] {
        accept();
        Q_EMIT editRequested(shortcut);
    });
    return row;
}

void ShortcutSearchDialog::resizeEvent(QResizeEvent *event)
{
    // At most half the window's height.
    m_scroll->setMaximumHeight(qMax(120, event->size().height() / 2));
    // The cap is set before the base handler runs, so any relayout the handler does sees the new
    // bound.
    OverlayDialog::resizeEvent(event);
}

} // namespace corvane::ui
