/*
 * Shows one saved shortcut as a tappable card: a tinted bolt badge, the name, up to two monospaced
 * command lines and the action buttons. Each button, the tap and the long press become a signal
 * that carries the card's own copy of the shortcut, so a listener needs no lookup. The duplicate
 * button is made only in the desktop layout and stays null otherwise. The badge takes its colors
 * from the theme and is redrawn from event whenever the theme changes.
 */
#include "ui/shortcuts/shortcut_card.h"

#include "ui/shortcuts/accent_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
// Pixel size of the bolt glyph; the badge around it is 12 pixels larger each way, 34 by 34.
constexpr int boltSize = 22;
// How many command lines the card shows before it cuts the rest.
constexpr int shownCommandLines = 2;
} // namespace

ShortcutCard::ShortcutCard(const core::ShortcutModel &shortcut, bool desktop, QWidget *parent)
    : PressableCard(parent)
    , m_shortcut(shortcut)
    , m_bolt(new QLabel(this))
    , m_run(new AccentButton(
          MaterialIcon::playArrow, QStringLiteral("Run Command"), Accent::green, 18, this))
    , m_edit(new AccentButton(
          MaterialIcon::edit, QStringLiteral("Edit Shortcut"), Accent::blue, 18, this))
    , m_delete(new AccentButton(
          MaterialIcon::trash, QStringLiteral("Delete Shortcut"), Accent::red, 18, this))
{
    setObjectName(QStringLiteral("shortcutCard"));
    setProperty("card", true);
    setAccessibleName(shortcut.name);
    setAccessibleDescription(shortcut.command);
    m_run->setObjectName(QStringLiteral("runButton"));
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_bolt->setFixedSize(boltSize + 12, boltSize + 12);
    m_bolt->setAlignment(Qt::AlignCenter);

    auto *name = new ElidedLabel(shortcut.name, this);
    name->setObjectName(QStringLiteral("shortcutName"));
    QFont bold = name->font();
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(15);
    name->setFont(bold);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    // A command "a\nb\nc" splits into three lines and keeps "a" and "b", and the second becomes "b
    // …" to mark the cut. One or two lines show unchanged, and an empty command still gives one
    // empty line, because split returns a single empty string.
    QStringList lines = shortcut.command.split(QLatin1Char('\n'));
    const bool cut = lines.size() > shownCommandLines;
    lines = lines.mid(0, shownCommandLines);
    if (cut)
        lines.last() += QStringLiteral(" …");
    // Each kept line gets its own label, so each one elides on its own. m_commandLines keeps them
    // in order for commandText.
    for (const QString &line : std::as_const(lines)) {
        auto *label = new ElidedLabel(line, this);
        label->setObjectName(QStringLiteral("shortcutCommand"));
        label->setProperty("role", QStringLiteral("muted"));
        label->setFont(AppTheme::monoFont(12));
        texts->addWidget(label);
        m_commandLines << label;
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::m, Spacing::m, Spacing::m, Spacing::m);
    row->setSpacing(Spacing::m);
    row->addWidget(m_bolt, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::xs);
    buttons->addWidget(m_run);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    if (desktop) {
        m_duplicate = new AccentButton(MaterialIcon::contentCopy,
                                       QStringLiteral("Duplicate Shortcut"),
                                       Accent::purple,
                                       18,
                                       this);
        m_duplicate->setObjectName(QStringLiteral("duplicateButton"));
        buttons->addWidget(m_duplicate);
        connect(m_duplicate, &QToolButton::clicked, this, [this] {
            Q_EMIT duplicateRequested(m_shortcut);
        });
    }
    row->addLayout(buttons);

    connect(m_run, &QToolButton::clicked, this, [this] { Q_EMIT runRequested(m_shortcut); });
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(m_shortcut); });
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(m_shortcut); });
    // A tap on the card body runs the shortcut just as the run button does. The long press is the
    // card's only route to optionsRequested.
    connect(this, &PressableCard::tapped, this, [this] { Q_EMIT runRequested(m_shortcut); });
    connect(
        this, &PressableCard::longPressed, this, [this] { Q_EMIT optionsRequested(m_shortcut); });
    // Drawn once here, so the badge has its pixmap before any theme change arrives.
    refreshIcon();
}

// Rebuilds the shown command from the line labels in order, joined with newlines. A cut command
// comes back with its " …" marker rather than in full.
QString ShortcutCard::commandText() const
{
    QStringList lines;
    for (const QLabel *label : m_commandLines)
        lines << label->text();
    return lines.join(QLatin1Char('\n'));
}

bool ShortcutCard::event(QEvent *event)
{
    // The base class handles the event first and its result is returned unchanged; the theme check
    // only adds a redraw of the badge.
    const bool handled = PressableCard::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void ShortcutCard::refreshIcon()
{
    // The glyph is drawn at the widget's device pixel ratio so it stays sharp on high density
    // screens.
    const ThemeColors colors = ThemeColors::of(*this);
    m_bolt->setPixmap(
        Icons::pixmap(MaterialIcon::bolt, colors.primary, boltSize, devicePixelRatioF()));
    // The badge background is the primary color at 22% opacity in a dark theme and 10% in a light
    // one, written as #AARRGGBB.
    const QString sheet
        = QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
              .arg(withAlpha(colors.primary, colors.dark ? 0.22 : 0.10).name(QColor::HexArgb));
    // Setting a style sheet restyles the widget, so an unchanged sheet is not set again.
    if (m_bolt->styleSheet() != sheet)
        m_bolt->setStyleSheet(sheet);
}

} // namespace corvane::ui
