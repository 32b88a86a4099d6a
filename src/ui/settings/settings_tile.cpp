/*
 * Builds one settings row and keeps its icons in step with the theme. The constructor lays out the
 * icon, the title and subtitle, and a chevron in a row, then refreshIcons draws the pixmaps.
 * event() redraws them after each theme change. setTrailing swaps the chevron for a control and
 * routes taps on the row to it.
 */
#include "ui/settings/settings_tile.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int iconSize = 20;
// This is the tinted square around the 20-pixel glyph: (38 - 20) / 2 leaves 9 pixels of background
// on each side.
constexpr int iconBox = 38;
} // namespace

SettingsTile::SettingsTile(
    MaterialIcon glyph, const QString &title, const QString &subtitle, Tone tone, QWidget *parent)
    : PressableCard(parent)
    , m_glyph(glyph)
    , m_tone(tone)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
    , m_chevron(new QLabel(this))
{
    setObjectName(QStringLiteral("settingsTile"));
    // Strong focus lets both Tab and a click give the row focus.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    m_icon->setFixedSize(iconBox, iconBox);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    // Plain text keeps titles and subtitles from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setWeight(QFont::DemiBold);
    bold.setPixelSize(15);
    m_title->setFont(bold);
    if (tone == Tone::danger)
        m_title->setProperty("role", QStringLiteral("error"));
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    m_subtitle->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::m, Spacing::s, Spacing::m, Spacing::s);
    row->setSpacing(Spacing::m);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(m_chevron);
    refreshIcons();
}

void SettingsTile::setTrailing(QWidget *control)
{
    // The hidden chevron takes no space, so the control sits at the end of the row.
    m_trailing = control;
    m_chevron->hide();
    layout()->addWidget(control);
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setAccessibleName(m_title->text());
        // A tap on the row clicks the button, which emits its own toggled, so taps and direct
        // clicks reach the same handler.
        connect(this, &PressableCard::tapped, button, &QAbstractButton::click);
    }
}

QString SettingsTile::title() const
{
    return m_title->text();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->text();
}

bool SettingsTile::event(QEvent *event)
{
    // The base class handles the event first, and the icons are redrawn afterwards from the new
    // theme.
    const bool handled = PressableCard::event(event);
    if (isThemeChange(event))
        refreshIcons();
    return handled;
}

void SettingsTile::refreshIcons()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor accent = m_tone == Tone::danger ? colors.error : colors.primary;
    // Pixmaps are rendered at the device pixel ratio, so they stay sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    m_icon->setPixmap(Icons::pixmap(m_glyph, accent, iconSize, ratio));
    // The tint is stronger on a dark theme: 22% of the accent there against 10% on a light one.
    const QString sheet
        = QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
              .arg(withAlpha(accent, colors.dark ? 0.22 : 0.10).name(QColor::HexArgb));
    // Only a changed sheet is applied, since setting one restyles the label even when the text is
    // the same.
    if (m_icon->styleSheet() != sheet)
        m_icon->setStyleSheet(sheet);
    m_chevron->setPixmap(Icons::pixmap(MaterialIcon::chevronRight, colors.muted, 20, ratio));
}

} // namespace corvane::ui
