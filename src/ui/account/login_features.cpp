/*
 * Builds the side panel of the sign-in screen. It holds a logo and name row, a headline, a grid of
 * feature tiles with three columns, and a footer line. The tiles come from the features table, one
 * tile per entry in table order. featureNames reads the same table, so its list matches the tiles
 * row by row. Each tile is a card frame with an icon tinted in its accent colour above its
 * word-wrapped label.
 */
#include "ui/account/login_features.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// One tile: an icon-font codepoint, a Latin-1 label, and an ARGB accent that tints the icon.
struct Feature
{
    char32_t glyph;
    const char *label;
    QRgb accent;
};

// Codepoints of the icon font where MaterialIcon has no name: mail and apps.
constexpr Feature features[] = {
    {char32_t(MaterialIcon::terminal), "Terminal Access", 0xFF4CAF50},
    {char32_t(MaterialIcon::smartToy), "AI Chatbot Support", 0xFF9C27B0},
    {char32_t(MaterialIcon::folder), "File Manager", 0xFFFF9800},
    {char32_t(MaterialIcon::storage), "MySQL Manager", 0xFF2196F3},
    {char32_t(MaterialIcon::monitorHeart), "Machine Monitor", 0xFFF44336},
    {char32_t(MaterialIcon::edit), "Live File Editor", 0xFF009688},
    {char32_t(MaterialIcon::bolt), "Quick Shortcuts", 0xFFFFC107},
    {char32_t(MaterialIcon::code), "Script Creator UI", 0xFF3F51B5},
    {0xe0be, "Custom Mail Creator", 0xFFE91E63},
    {0xe5c3, "One-Click Apps", 0xFF00BCD4},
};

// parent is dereferenced for its device pixel ratio, so it must not be null. The returned frame
// belongs to that parent.
QWidget *tile(const Feature &feature, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setProperty("card", true);
    box->setObjectName(QStringLiteral("featureTile"));
    // The accessible name is the label itself, so assistive tools announce the feature and not the
    // icon.
    box->setAccessibleName(QString::fromLatin1(feature.label));
    auto *icon = new QLabel(box);
    icon->setAlignment(Qt::AlignCenter);
    // The icon is rendered at 28×28 logical pixels times the parent's ratio, so it stays sharp on
    // high-density screens.
    icon->setPixmap(Icons::icon(feature.glyph, QColor::fromRgba(feature.accent))
                        .pixmap(QSize(28, 28), parent->devicePixelRatioF()));
    auto *label = new QLabel(QString::fromLatin1(feature.label), box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *layout = new QVBoxLayout(box);
    // Side margins are small and top and bottom margins larger, giving narrow tiles room for
    // wrapped labels.
    layout->setContentsMargins(Spacing::s, Spacing::m, Spacing::s, Spacing::m);
    layout->setSpacing(Spacing::s);
    layout->addWidget(icon);
    layout->addWidget(label);
    return box;
}

} // namespace

// Labels come in table order, which is also the row-major order of the grid.
QStringList LoginFeatures::featureNames()
{
    QStringList names;
    for (const Feature &feature : features)
        names << QString::fromLatin1(feature.label);
    return names;
}

LoginFeatures::LoginFeatures(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginFeatures"));
    // The primary colour is read once here. The logo and footer keep it even if the palette
    // changes later.
    const QColor primary = ThemeColors::of(*this).primary;

    auto *logo = new QLabel(this);
    logo->setPixmap(Icons::pixmap(MaterialIcon::terminal, primary, 40, devicePixelRatioF()));
    auto *name = new QLabel(QStringLiteral("Corvane"), this);
    name->setFont(AppTheme::headingFont(28, QFont::ExtraBold));
    auto *tagline = new QLabel(QStringLiteral("Server Management"), this);
    tagline->setProperty("role", QStringLiteral("muted"));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(name);
    names->addWidget(tagline);
    auto *brand = new QHBoxLayout;
    brand->setSpacing(Spacing::m);
    brand->addWidget(logo);
    brand->addLayout(names);
    // The stretch keeps the logo and name at the leading edge.
    brand->addStretch(1);

    auto *pitch = new QLabel(
        QStringLiteral("Complete control of your VPS from one powerful dashboard"), this);
    pitch->setWordWrap(true);
    pitch->setFont(AppTheme::headingFont(20, QFont::DemiBold));
    auto *heading = new QLabel(QStringLiteral("All Features Included"), this);
    heading->setProperty("role", QStringLiteral("heading"));

    auto *grid = new QGridLayout;
    grid->setSpacing(Spacing::m);
    int index = 0;
    for (const Feature &feature : features) {
        // Tiles fill rows of three: index 7 goes to row 2, column 1. The tenth tile (index 9) sits
        // alone in row 3, column 0.
        grid->addWidget(tile(feature, this), index / 3, index % 3);
        ++index;
    }
    // Equal stretch makes each column take a third of the width, even in a row that is not full.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    auto *footer = new QLabel(this);
    footer->setTextFormat(Qt::RichText);
    // Rich text lets the icon glyph use the icon font and primary colour, while the words that
    // follow a non-breaking space keep the label's own font.
    footer->setText(QStringLiteral("<span style=\"font-family:'%1'; color:%2\">%3</span>&nbsp;%4")
                        .arg(Icons::fontFamily(),
                             primary.name(),
                             Icons::text(static_cast<MaterialIcon>(0xef76)),
                             QStringLiteral("99.9% Uptime • 24/7 Support • SSL Security")));
    // The accessible name is the plain text, so the icon glyph in the rich text is not read out.
    footer->setAccessibleName(QStringLiteral("99.9% Uptime • 24/7 Support • SSL Security"));
    footer->setProperty("role", QStringLiteral("muted"));

    auto *layout = new QVBoxLayout(this);
    // The leading margin is wider than the other three by Spacing::l.
    layout->setContentsMargins(Spacing::xxl + Spacing::l, Spacing::xxl, Spacing::xxl, Spacing::xxl);
    layout->setSpacing(Spacing::l);
    layout->addLayout(brand);
    layout->addSpacing(Spacing::s);
    layout->addWidget(pitch);
    layout->addSpacing(Spacing::s);
    layout->addWidget(heading);
    layout->addLayout(grid);
    // The stretch pushes the footer to the bottom of the panel.
    layout->addStretch(1);
    layout->addWidget(footer);
}

} // namespace corvane::ui
