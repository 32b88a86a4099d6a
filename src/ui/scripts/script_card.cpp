/*
 * Builds a collapsible tile for one template. A header shows an icon, the name and summary lines.
 * A hidden details panel holds a grid of repository, deploy path, build command and output, plus
 * four buttons that each emit the stored template through its own signal. The arrow, or a left
 * click above the details, toggles the panel through setExpanded, which also swaps the arrow glyph
 * and tooltip. applyColours derives every colour from the theme at construction and on each
 * palette change, and it relies on buildDetails having created the detail box, icon labels and
 * buttons first.
 */
#include "ui/scripts/script_card.h"

#include "ui/scripts/script_accent.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Glyphs for the detail rows, in the order buildDetails lists them.
constexpr auto gitGlyph = MaterialIcon::code;
constexpr auto folderGlyph = MaterialIcon::folder;
constexpr auto buildGlyph = MaterialIcon::build;
constexpr auto outputGlyph = MaterialIcon::insertDriveFile;

} // namespace

ScriptCard::ScriptCard(core::ScriptTemplateModel script, QWidget *parent)
    : QFrame(parent)
    , m_script(std::move(script))
{
    setObjectName(QStringLiteral("scriptCard"));
    setProperty("card", true);
    setAccessibleName(m_script.name);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("scriptIcon"));
    m_icon->setFixedSize(44, 44);
    m_icon->setAlignment(Qt::AlignCenter);
    auto *name = new QLabel(m_script.name, this);
    name->setObjectName(QStringLiteral("scriptName"));
    // Plain text makes a name containing tag-like characters show literally instead of being
    // parsed as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    QFont bold = name->font();
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(15);
    name->setFont(bold);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    // Type and Branch lines are always present; a third PM2 line is added only when usePm2 is set.
    QStringList lines{QStringLiteral("Type: ") + m_script.serverType,
                      QStringLiteral("Branch: ") + m_script.branch};
    // The PM2 line prefers the process id and falls back to the app name; with neither it reads
    // just "PM2: ". For example, no id and app name "api" gives "PM2: api".
    if (m_script.usePm2)
        lines << QStringLiteral("PM2: ")
                     + (m_script.pm2ProcessId ? *m_script.pm2ProcessId
                                              : m_script.pm2AppName.value_or(QString()));
    for (const QString &line : std::as_const(lines)) {
        auto *label = new QLabel(line, this);
        label->setObjectName(QStringLiteral("summaryLine"));
        label->setTextFormat(Qt::PlainText);
        label->setProperty("role", QStringLiteral("caption"));
        label->setWordWrap(true);
        texts->addWidget(label);
        // Kept in display order so summaryLines can read the texts back.
        m_summary << label;
    }
    m_expand = new GlyphButton(MaterialIcon::expandMore,
                               QStringLiteral("Show details"),
                               22,
                               GlyphButton::Tone::muted,
                               this);
    m_expand->setObjectName(QStringLiteral("expandButton"));
    // The arrow flips the current state instead of setting a fixed one, so it stays in step with
    // clicks on the head.
    connect(m_expand, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    auto *head = new QHBoxLayout;
    head->setSpacing(Spacing::m);
    head->addWidget(m_icon, 0, Qt::AlignTop);
    head->addLayout(texts, 1);
    head->addWidget(m_expand, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::m, Spacing::m, Spacing::m);
    column->setSpacing(Spacing::m);
    column->addLayout(head);
    // buildDetails assigns m_details, so it must run before the next line. Hiding the details
    // there makes every card start collapsed.
    column->addWidget(buildDetails());
    m_details->setVisible(false);
    // Runs last so that m_detailBox, m_detailIcons and m_upload all exist when it colours them.
    applyColours();
}

QWidget *ScriptCard::buildDetails()
{
    // As side effects this sets m_details, m_detailBox, m_detailIcons and the four buttons. It
    // then returns the details widget for the caller to place.
    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("scriptDetails"));
    m_detailBox = new QFrame(m_details);
    m_detailBox->setObjectName(QStringLiteral("detailBox"));
    auto *grid = new QGridLayout(m_detailBox);
    grid->setContentsMargins(Spacing::m, Spacing::m, Spacing::m, Spacing::m);
    grid->setHorizontalSpacing(Spacing::s);
    grid->setVerticalSpacing(Spacing::s);
    // Each row is a glyph, a label and a value. The output row joins path and file with an arrow,
    // so "dist" and "app.js" give "dist → app.js".
    const std::pair<MaterialIcon, std::pair<QString, QString>> rows[] = {
        {gitGlyph, {QStringLiteral("GitHub"), m_script.githubUrl}},
        {folderGlyph, {QStringLiteral("Deploy Path"), m_script.deployPath}},
        {buildGlyph, {QStringLiteral("Build Command"), m_script.buildCommand}},
        {outputGlyph,
         {QStringLiteral("Output"),
          m_script.buildOutputPath + QStringLiteral(" → ") + m_script.outputFileName}},
    };
    int row = 0;
    for (const auto &[glyph, texts] : rows) {
        auto *icon = new QLabel(m_detailBox);
        // The glyph is stored as an unsigned property, so applyColours can redraw each icon in the
        // current colour without a separate list.
        icon->setProperty("glyph", QVariant::fromValue(static_cast<uint>(glyph)));
        m_detailIcons << icon;
        auto *label = new QLabel(texts.first, m_detailBox);
        label->setProperty("role", QStringLiteral("muted"));
        QFont small = label->font();
        small.setPixelSize(12);
        label->setFont(small);
        // A fixed label width keeps the value column aligned across rows; column 2 then takes all
        // the spare width.
        label->setFixedWidth(labelWidth);
        auto *value = new ElidedLabel(texts.second, m_detailBox);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setAccessibleName(texts.first);
        grid->addWidget(icon, row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(value, row, 2);
        ++row;
    }
    grid->setColumnStretch(2, 1);

    m_view = new ActionButton(
        MaterialIcon::code, QStringLiteral("View Script"), ActionButton::Kind::outlined, m_details);
    m_view->setObjectName(QStringLiteral("viewButton"));
    m_upload = new ActionButton(
        MaterialIcon::upload, QStringLiteral("Upload"), ActionButton::Kind::primary, m_details);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    m_edit = new ActionButton(
        MaterialIcon::edit, QStringLiteral("Edit"), ActionButton::Kind::outlined, m_details);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_delete = new QPushButton(QStringLiteral("Delete"), m_details);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("kind", QStringLiteral("danger"));
    // All four buttons share one minimum height so both rows line up.
    for (QPushButton *button : {m_view, m_upload, m_edit, m_delete})
        button->setMinimumHeight(38);

    auto *first = new QHBoxLayout;
    first->setSpacing(Spacing::s);
    // A stretch of 1 on each button splits each row evenly between its two buttons.
    first->addWidget(m_view, 1);
    first->addWidget(m_upload, 1);
    auto *second = new QHBoxLayout;
    second->setSpacing(Spacing::s);
    second->addWidget(m_edit, 1);
    second->addWidget(m_delete, 1);
    auto *column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s);
    column->addWidget(m_detailBox);
    column->addLayout(first);
    column->addLayout(second);

    // Each signal carries m_script, the card's own copy of the template.
    connect(m_view, &QPushButton::clicked, this, [this] { Q_EMIT viewRequested(m_script); });
    connect(m_upload, &QPushButton::clicked, this, [this] { Q_EMIT uploadRequested(m_script); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_script); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_script); });
    return m_details;
}

bool ScriptCard::isExpanded() const
{
    // isHidden is used rather than isVisible, so the answer does not depend on whether the card
    // itself is on screen yet.
    return !m_details->isHidden();
}

void ScriptCard::setExpanded(bool expanded)
{
    m_details->setVisible(expanded);
    // The cast relies on m_expand being the GlyphButton made in the constructor, since the field
    // is only declared as a QToolButton.
    static_cast<GlyphButton *>(m_expand)->setGlyph(expanded ? MaterialIcon::expandLess
                                                            : MaterialIcon::expandMore);
    m_expand->setToolTip(expanded ? QStringLiteral("Hide details")
                                  : QStringLiteral("Show details"));
    // The accessible name follows the tooltip, so it reads Show or Hide details to match the
    // state.
    m_expand->setAccessibleName(m_expand->toolTip());
}

QStringList ScriptCard::summaryLines() const
{
    QStringList lines;
    for (const QLabel *label : m_summary)
        lines << label->text();
    return lines;
}

// The test compares the click's y with the top of the details widget, so a click inside the open
// panel, or on its buttons, does not toggle it.
void ScriptCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The whole head of the tile toggles it, as the arrow does.
    if (event->button() == Qt::LeftButton && event->position().y() < m_details->y())
        setExpanded(!isExpanded());
    // The event is passed to QFrame whether or not it toggled the panel.
    QFrame::mouseReleaseEvent(event);
}

void ScriptCard::changeEvent(QEvent *event)
{
    // Base handling runs first. A palette change then recomputes every colour, because the style
    // sheets and pixmaps hold fixed values taken from the old theme.
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void ScriptCard::applyColours()
{
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor green = scriptGreen(colors);
    // Pixmaps are rendered at the device pixel ratio so they stay sharp on scaled screens.
    const qreal ratio = devicePixelRatioF();
    m_icon->setPixmap(Icons::pixmap(MaterialIcon::description, green, 24, ratio));
    // The icon backdrop is the same green at 15% opacity. A 22px radius on the 44px label makes it
    // a circle.
    m_icon->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 22px;")
                              .arg(withAlpha(green, 0.15).name(QColor::HexArgb)));
    m_detailBox->setStyleSheet(
        QStringLiteral("#detailBox { background-color: %1; border-radius: 8px; }")
            .arg(colors.surfaceAlt.name()));
    for (QLabel *icon : std::as_const(m_detailIcons))
        icon->setPixmap(Icons::pixmap(
            static_cast<MaterialIcon>(icon->property("glyph").toUInt()), colors.muted, 18, ratio));
    // Restyles Upload as a filled green button, overriding the look of its primary kind.
    m_upload->setStyleSheet(filledButtonStyle(green));
}

} // namespace corvane::ui
