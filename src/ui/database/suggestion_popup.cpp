/*
 * Mirrors the query editor's completion state in a floating list. The editor's signals refill the
 * rows when the suggestions change, recolour and scroll to the highlighted row when the index
 * changes, and move or show the popup when its position or visibility changes. The popup and its
 * list never take focus, so the editor keeps the keyboard. A click writes the clicked index back
 * to the editor before emitting chosen, so whoever applies the entry reads the index from the
 * editor.
 */
#include "ui/database/suggestion_popup.h"

#include "core/database/query_editor.h"
#include "ui/widgets/icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

const QColor popupBackground(0x25, 0x25, 0x26);
const QColor highlight(0x09, 0x47, 0x71);
const QColor iconBlue(0x4F, 0xC1, 0xFF);
constexpr int rowHeight = 26;

// Maps an entry's icon name to a glyph code for Icons::icon. Unknown names fall back to a default
// glyph.
char32_t glyphFor(const QString &icon)
{
    static const QHash<QString, char32_t> glyphs{
        {QStringLiteral("search"), 0xe8b6},        {QStringLiteral("source"), 0xf1c4},
        {QStringLiteral("filter"), 0xef4f},        {QStringLiteral("addCircle"), 0xe147},
        {QStringLiteral("edit"), 0xe3c9},          {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("link"), 0xe157},          {QStringLiteral("chevronLeft"), 0xe5cb},
        {QStringLiteral("chevronRight"), 0xe5cc},  {QStringLiteral("sort"), 0xe164},
        {QStringLiteral("group"), 0xe7ef},         {QStringLiteral("speed"), 0xe9e4},
        {QStringLiteral("calculate"), 0xea5f},     {QStringLiteral("trendingUp"), 0xe8e5},
        {QStringLiteral("trendingDown"), 0xe8e3},  {QStringLiteral("newFolder"), 0xe2cc},
        {QStringLiteral("deleteForever"), 0xe92b}, {QStringLiteral("switchAccount"), 0xe8d3},
        {QStringLiteral("tableRows"), 0xf101},     {QStringLiteral("info"), 0xe88e},
        {QStringLiteral("table"), 0xe265},         {QStringLiteral("column"), 0xe8ec},
    };
    return glyphs.value(icon, 0xe86f);
}

} // namespace

SuggestionPopup::SuggestionPopup(core::QueryEditor &editor, QWidget *parent)
    : QFrame(parent)
    , m_editor(editor)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("suggestionPopup"));
    setAccessibleName(tr("Completions"));
    setFixedWidth(popupWidth);
    setFocusPolicy(Qt::NoFocus);
    // The frame background and the selected row's highlight come from the colours above. Items
    // have no padding, so the row widgets fill them.
    setStyleSheet(QStringLiteral("QFrame#suggestionPopup { background: %1; border: 1px solid "
                                 "#454545; border-radius: 6px; }"
                                 "QListWidget { background: transparent; border: none; "
                                 "padding: 2px; }"
                                 "QListWidget::item { padding: 0px; border-radius: 3px; }"
                                 "QListWidget::item:selected { background: %2; }")
                      .arg(popupBackground.name(), highlight.name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 140));
    setGraphicsEffect(shadow);
    m_list->setObjectName(QStringLiteral("suggestionList"));
    m_list->setAccessibleName(tr("Completions"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(&editor, &core::QueryEditor::suggestionsChanged, this, &SuggestionPopup::refill);
    connect(&editor,
            &core::QueryEditor::selectedSuggestionIndexChanged,
            this,
            &SuggestionPopup::follow);
    connect(&editor, &core::QueryEditor::suggestionPositionChanged, this, &SuggestionPopup::place);
    // Each time the popup opens, it is moved to the editor's current position and raised above its
    // sibling widgets.
    connect(&editor, &core::QueryEditor::showSuggestionsChanged, this, [this](bool show) {
        setVisible(show);
        if (show) {
            place();
            raise();
        }
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_editor.setSelectedSuggestionIndex(m_list->row(item));
        Q_EMIT chosen();
    });
    // Builds the rows and takes the editor's visibility now, since the connections only report
    // later changes.
    refill();
    setVisible(editor.showSuggestions());
}

void SuggestionPopup::refill()
{
    // Rebuilds every row from scratch on each change of the suggestions, then fits the height and
    // applies the highlight again.
    m_list->clear();
    for (const core::Suggestion &entry : m_editor.suggestions()) {
        auto *item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(popupWidth - 8, rowHeight));
        item->setData(Qt::AccessibleTextRole, entry.text + QLatin1Char(' ') + entry.kind);
        auto *row = new QWidget;
        // Taps go to the list, which highlights and applies the entry.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 0, 8, 0);
        layout->setSpacing(8);
        auto *icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("icon"));
        // The glyph is kept on the label so follow can redraw the icon in another colour without
        // going back to the entry.
        icon->setProperty("glyph", uint(glyphFor(entry.icon)));
        auto *text = new QLabel(entry.text, row);
        text->setObjectName(QStringLiteral("text"));
        text->setTextFormat(Qt::PlainText);
        text->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
        auto *kind = new QLabel(entry.kind, row);
        kind->setStyleSheet(QStringLiteral("color: #9D9D9D; font-size: 11px;"));
        layout->addWidget(icon);
        layout->addWidget(text, 1);
        layout->addWidget(kind);
        m_list->setItemWidget(item, row);
    }
    const int rows = int(m_editor.suggestions().size());
    // The height grows with the entries up to the cap. 5 rows give 5 × 26 + 8 = 138. 10 rows give
    // 268, which is capped at 250.
    setFixedHeight(std::min(popupMaxHeight, rows * rowHeight + 8));
    follow();
}

void SuggestionPopup::follow()
{
    // Only the highlighted row's icon is white and the rest are blue. Each pixmap is drawn at the
    // widget's device pixel ratio.
    const int selected = m_editor.selectedSuggestionIndex();
    for (int i = 0; i < m_list->count(); ++i) {
        QWidget *row = m_list->itemWidget(m_list->item(i));
        auto *icon = row ? row->findChild<QLabel *>(QStringLiteral("icon")) : nullptr;
        if (icon)
            icon->setPixmap(Icons::icon(char32_t(icon->property("glyph").toUInt()),
                                        i == selected ? QColor(Qt::white) : iconBlue)
                                .pixmap(QSize(16, 16), devicePixelRatioF()));
    }
    // An index outside the list, such as -1, leaves the list's current row as it was.
    if (selected >= 0 && selected < m_list->count()) {
        m_list->setCurrentRow(selected);
        m_list->scrollToItem(m_list->item(selected));
    }
}

void SuggestionPopup::place()
{
    // Without a parent there is no coordinate space to map into, so the popup stays where it is.
    if (!parentWidget())
        return;
    // The position is kept in window coordinates, the popup lives in its parent's.
    move(parentWidget()->mapFrom(window(), m_editor.suggestionPosition()));
}

} // namespace corvane::ui
