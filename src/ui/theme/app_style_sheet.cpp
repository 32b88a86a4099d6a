/*
 * Produces the application's Qt style sheet by filling a fixed template with one theme's values.
 * tokens() maps each placeholder name to a string derived from a ThemeColors: plain hex colours,
 * rgba() strings for translucent tints, hover and pressed shades derived from the primary colour,
 * a check-mark resource path and the heading and mono family names from AppTheme. build() scans
 * the template for "@name" tokens, copies the text between them unchanged and appends each token's
 * value. An unknown token is kept as written and logged. The output depends only on the colours
 * passed in, so it can be rebuilt on every theme switch.
 */
#include "ui/theme/app_style_sheet.h"

#include "ui/theme/app_theme.h"

#include <QHash>
#include <QRegularExpression>
#include <QtDebug>

namespace corvane::ui {

namespace {

// "@name" stands for a colour or family of the theme.
constexpr const char *sheetTemplate = R"QSS(
QMainWindow, QStackedWidget#pages { background: @background; }
QDialog { background: @surface; }
QToolTip { background: @inverseSurface; color: @onInverse; border: none; padding: 6px 8px; }

QLabel[role="display"] { font-family: "@headingFamily"; font-size: 30px; font-weight: 800; color: @heading; }
QLabel[role="title"] { font-family: "@headingFamily"; font-size: 20px; font-weight: 700; color: @heading; }
QLabel[role="heading"] { font-family: "@headingFamily"; font-size: 16px; font-weight: 600; color: @heading; }
QLabel[role="muted"] { color: @muted; }
QLabel[role="caption"] { color: @muted; font-size: 12px; }
QLabel[role="error"] { color: @error; }
QLabel[role="mono"] { font-family: "@monoFamily"; font-size: 13px; color: @heading; }

QPushButton {
    background: @surface; color: @heading; border: 1px solid @border; border-radius: 8px;
    padding: 8px 16px; min-height: 20px; font-weight: 500;
}
QPushButton:hover { background: @surfaceAlt; }
QPushButton:pressed { background: @border; }
QPushButton:focus { border-color: @primary; }
QPushButton:disabled { color: @muted; background: @surfaceAlt; }
QPushButton[kind="primary"] { background: @primary; color: @onPrimary; border: 1px solid @primary; font-weight: 600; }
QPushButton[kind="primary"]:hover { background: @primaryHover; border-color: @primaryHover; }
QPushButton[kind="primary"]:pressed { background: @primaryPressed; border-color: @primaryPressed; }
QPushButton[kind="primary"]:focus { border-color: @primaryPressed; }
QPushButton[kind="primary"]:disabled { background: @primarySoft; border-color: transparent; color: @muted; }
QPushButton[kind="outlined"] { background: transparent; color: @primary; border: 1px solid @primary; font-weight: 600; }
QPushButton[kind="outlined"]:hover { background: @primarySoft; }
QPushButton[kind="outlined"]:pressed { background: @primaryPressedSoft; }
QPushButton[kind="outlined"]:disabled { color: @muted; border-color: @border; }
QPushButton[kind="danger"] { background: @error; color: #FFFFFF; border: 1px solid @error; font-weight: 600; }
QPushButton[kind="danger"]:hover { background: @errorHover; border-color: @errorHover; }
QPushButton[kind="text"] { background: transparent; color: @primary; border: none; font-weight: 600; }
QPushButton[kind="text"]:hover { background: @primarySoft; }

QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px; color: @heading; }
QToolButton:hover { background: @surfaceAlt; }
QToolButton:pressed { background: @border; }
QToolButton#aiChatButton { background: @primary; border-radius: 26px; padding: 0; }
QToolButton#aiChatButton:hover { background: @primaryHover; }
QToolButton#aiChatButton:checked, QToolButton#aiChatButton:pressed { background: @primaryPressed; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
    background: @field; color: @heading; border: 1px solid @border; border-radius: 8px;
    padding: 7px 10px; selection-background-color: @primary; selection-color: @onPrimary;
}
QPlainTextEdit, QTextEdit { padding: 4px; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover, QComboBox:hover { border-color: @borderStrong; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus { border-color: @primary; }
QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled { background: @surfaceAlt; color: @muted; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QComboBox[error="true"], QSpinBox[error="true"] { border-color: @error; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 22px; }
QComboBox::down-arrow { image: url(:/theme/chevron-down.svg); width: 12px; height: 12px; }
QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 22px; border: none; }
QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 22px; border: none; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/theme/chevron-up.svg); width: 10px; height: 10px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/theme/chevron-down.svg); width: 10px; height: 10px; }
QComboBox QAbstractItemView { background: @surface; border: 1px solid @border; padding: 4px; outline: none;
    selection-background-color: @primarySoft; selection-color: @heading; }

QCheckBox, QRadioButton { spacing: 8px; color: @heading; }
QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid @borderStrong; border-radius: 4px; background: @field; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: @primary; }
QCheckBox::indicator:checked { background: @primary; border-color: @primary; image: url(@checkImage); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { background: @surfaceAlt; border-color: @border; }
QRadioButton::indicator { width: 16px; height: 16px; border: 1px solid @borderStrong; border-radius: 9px; background: @field; }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 5px solid @primary; background: @onPrimary; }

QAbstractItemView { background: @surface; alternate-background-color: @surfaceAlt; border: 1px solid @border;
    border-radius: 8px; outline: none; selection-background-color: @primarySoft; selection-color: @heading; }
QAbstractItemView::item { padding: 4px 6px; border: 0px solid transparent; }
QAbstractItemView::item:hover { background: @surfaceAlt; }
QAbstractItemView::item:selected { background: @primarySoft; color: @heading; }
QTableView { gridline-color: @border; }
QListView#serverList { background: transparent; border: none; }
QHeaderView::section { background: @surfaceAlt; color: @muted; border: none; border-bottom: 1px solid @border;
    border-right: 1px solid @border; padding: 6px 8px; font-weight: 600; }
QTableCornerButton::section { background: @surfaceAlt; border: none; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @scrollHandle; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: @scrollHandle; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: @muted; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QMenu { background: @surface; border: 1px solid @border; padding: 6px; }
QMenu::item { padding: 7px 24px 7px 12px; border-radius: 6px; color: @heading; }
QMenu::item:selected { background: @surfaceAlt; }
QMenu::item:disabled { color: @muted; }
QMenu::separator { height: 1px; background: @border; margin: 4px 8px; }

QTabWidget::pane { border: none; border-top: 1px solid @border; }
QTabBar::tab { background: transparent; color: @muted; border: none; border-bottom: 2px solid transparent;
    padding: 8px 16px; font-weight: 600; }
QTabBar::tab:hover { color: @heading; }
QTabBar::tab:selected { color: @primary; border-bottom-color: @primary; }

QFrame[card="true"] { background: @surface; border: 1px solid @border; border-radius: 12px; }
QFrame[role="divider"] { background: @border; border: none; min-height: 1px; max-height: 1px; }

QProgressBar { background: @surfaceAlt; border: none; border-radius: 4px; max-height: 8px; color: transparent; }
QProgressBar::chunk { background: @primary; border-radius: 4px; }

QSplitter::handle { background: @border; }
QSplitter::handle:horizontal { width: 1px; }
QSplitter::handle:vertical { height: 1px; }
)QSS";

// Turns a colour into a style sheet rgba() string with its red, green and blue channels. The
// colour's own alpha is ignored: the alpha argument, from 0 to 1, is scaled to 0–255 and rounded.
// For example, 0.45 gives qRound(114.75) = 115.
QString rgba(const QColor &color, qreal alpha)
{
    // Each arg() call fills the lowest-numbered marker still left, so the four calls land in %1 to
    // %4 in order.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(alpha * 255));
}

// The keys are the token names without the '@'. The template looks each one up by exact name, so
// renaming a key here without also changing the template leaves that token unresolved and produces
// a warning in build().
QHash<QString, QString> tokens(const ThemeColors &c)
{
    // HexRgb gives "#rrggbb" and drops alpha, which is why every translucent value goes through
    // rgba() instead.
    const auto hex = [](const QColor &color) { return color.name(QColor::HexRgb); };
    // Hover and pressed shades step away from the page colour: lighter in the dark theme and
    // darker in the light one. lighter(112) raises the colour's value by 12%, and darker(110)
    // divides it by 1.10. The pressed factors (124 and 122) are larger, so pressing shows a
    // stronger step than hovering.
    const QColor hover = c.dark ? c.primary.lighter(112) : c.primary.darker(110);
    const QColor pressed = c.dark ? c.primary.lighter(124) : c.primary.darker(122);
    // The soft tints are the primary colour at a fixed opacity, stronger in the dark theme (0.22
    // and 0.32) than in the light one (0.10 and 0.18). In the dark theme, "field" is the surface
    // lightened by 25% so that inputs stand apart from cards. "checkImage" is a resource path the
    // template places inside url(). The family names are placed inside quotes in the template, so
    // they may contain spaces.
    return {
        {QStringLiteral("primary"), hex(c.primary)},
        {QStringLiteral("onPrimary"), hex(c.onPrimary)},
        {QStringLiteral("primaryHover"), hex(hover)},
        {QStringLiteral("primaryPressed"), hex(pressed)},
        {QStringLiteral("primarySoft"), rgba(c.primary, c.dark ? 0.22 : 0.10)},
        {QStringLiteral("primaryPressedSoft"), rgba(c.primary, c.dark ? 0.32 : 0.18)},
        {QStringLiteral("error"), hex(c.error)},
        {QStringLiteral("errorHover"), hex(c.error.darker(110))},
        {QStringLiteral("background"), hex(c.background)},
        {QStringLiteral("surface"), hex(c.surface)},
        {QStringLiteral("surfaceAlt"), hex(c.surfaceAlt)},
        {QStringLiteral("field"), hex(c.dark ? c.surface.lighter(125) : c.surface)},
        {QStringLiteral("checkImage"),
         c.dark ? QStringLiteral(":/theme/check-dark.svg")
                : QStringLiteral(":/theme/check-light.svg")},
        {QStringLiteral("border"), hex(c.border)},
        {QStringLiteral("borderStrong"),
         hex(c.dark ? c.border.lighter(135) : c.border.darker(112))},
        {QStringLiteral("scrollHandle"), rgba(c.muted, 0.45)},
        {QStringLiteral("heading"), hex(c.heading)},
        {QStringLiteral("body"), hex(c.body)},
        {QStringLiteral("muted"), hex(c.muted)},
        {QStringLiteral("inverseSurface"), hex(c.inverseSurface)},
        {QStringLiteral("onInverse"), hex(c.onInverse)},
        {QStringLiteral("headingFamily"), AppTheme::headingFamily()},
        {QStringLiteral("monoFamily"), AppTheme::monoFamily()},
    };
}

} // namespace

// Walks the template once. For each token it appends the text since the previous match and then
// the token's value, and after the loop it appends whatever text follows the last match.
QString AppStyleSheet::build(const ThemeColors &colors)
{
    // Static, so the pattern is compiled once and reused on every theme switch. The letter class
    // is greedy, so "@primaryHover" is read as the whole name "primaryHover" and not as "primary"
    // followed by text. A following ';', ')' or '"' ends the name.
    static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)"));
    const auto values = tokens(colors);
    const QString source = QString::fromUtf8(sheetTemplate);

    QString sheet;
    // Substituted values are usually longer than their tokens: a six-letter token such as @field
    // becomes a seven-character "#rrggbb", and rgba() strings are longer still. An extra quarter
    // of headroom therefore limits reallocations while appending.
    sheet.reserve(source.size() + source.size() / 4);
    // Holds the end of the previous match, which is where the next span of plain text starts. At
    // zero, the first span starts at the beginning of the template.
    qsizetype last = 0;
    for (auto it = token.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        // Copies the plain text between the previous match and this one. A QStringView slice
        // avoids building a temporary QString for each span.
        sheet += QStringView(source).mid(last, match.capturedStart() - last);
        const auto value = values.constFind(match.captured(1));
        // An unknown name is written back as "@name" so the problem shows in the output, and it is
        // logged with the '@' included.
        if (value == values.constEnd()) {
            qWarning() << "Unknown style sheet token" << match.captured(0);
            sheet += match.captured(0);
        } else {
            sheet += *value;
        }
        // Moves past the whole match, '@' included, so the next copied span starts just after the
        // token.
        last = match.capturedEnd();
    }
    // Appends the text after the final token. If the template had no tokens at all, this copies
    // the whole template.
    sheet += QStringView(source).mid(last);
    return sheet;
}

} // namespace corvane::ui
