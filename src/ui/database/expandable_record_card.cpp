/*
 * Shows one record as a card whose header toggles an animated body that lists each column with its
 * value. The header is a button that paints only its focus ring and carries the arrow, the title
 * and the edit and delete buttons; edit and delete only emit the card's position. The body's
 * labels are built lazily on the first expansion. A QVariantAnimation drives the body's maximum
 * height between 0 and its size hint, hides the body at the end of a collapse and lifts the cap at
 * the end of an expansion.
 */
#include "ui/database/expandable_record_card.h"

#include "ui/database/database_glyphs.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/glyph_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace corvane::ui {

namespace {

constexpr int cardHeaderHeight = 44;

// The header is one button so that the whole row toggles the card; it paints only its focus.
class CardHeader final : public QAbstractButton
{
public:
    explicit CardHeader(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {200, cardHeaderHeight}; }
    QSize minimumSizeHint() const override { return {100, cardHeaderHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without focus nothing is painted, so the card's own frame shows through the header.
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ThemeColors::of(*this).primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(1, 1, -1, -1), Spacing::radiusSmall, Spacing::radiusSmall);
    }
};

} // namespace

ExpandableRecordCard::ExpandableRecordCard(int position,
                                           const QStringList &columns,
                                           const core::SqlRow &row,
                                           QWidget *parent)
    : QFrame(parent)
    , m_position(position)
    , m_columns(columns)
    , m_row(row)
    , m_header(new CardHeader(this))
    , m_arrow(new GlyphButton(database_glyphs::arrowDown,
                              QStringLiteral("Expand"),
                              22,
                              GlyphButton::Tone::muted,
                              m_header))
    , m_edit(new GlyphButton(MaterialIcon::edit,
                             QStringLiteral("Edit record"),
                             18,
                             GlyphButton::Tone::primary,
                             m_header))
    , m_delete(new GlyphButton(MaterialIcon::trash,
                               QStringLiteral("Delete record"),
                               18,
                               GlyphButton::Tone::muted,
                               m_header))
    , m_body(new QWidget(this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("record_") + QString::number(position));
    setProperty("card", true);
    // The title counts from 1 while the object name and the emitted position count from 0:
    // position 0 gives "record_0" and "Record 1".
    const QString title = QStringLiteral("Record ") + QString::number(position + 1);
    m_header->setAccessibleName(title);
    m_header->setAccessibleDescription(QStringLiteral("Collapsed"));
    // The arrow ignores the mouse and takes no focus, so a click on it falls through to the header
    // and toggles the card; the label is treated the same way below.
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow->setFocusPolicy(Qt::NoFocus);
    m_arrow->setAccessibleName(QStringLiteral("Expand"));
    m_edit->setObjectName(QStringLiteral("editRecord"));
    m_delete->setObjectName(QStringLiteral("deleteRecord"));
    auto *label = new QLabel(title, m_header);
    label->setObjectName(QStringLiteral("recordTitle"));
    label->setProperty("role", QStringLiteral("heading"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(Spacing::xs, 0, Spacing::xs, 0);
    headerRow->setSpacing(Spacing::xs);
    headerRow->addWidget(m_arrow);
    headerRow->addWidget(label, 1);
    headerRow->addWidget(m_edit);
    headerRow->addWidget(m_delete);

    // The body starts collapsed, with zero height and hidden, to match m_expanded being false.
    m_body->setMaximumHeight(0);
    m_body->hide();
    auto *bodyLayout = new QVBoxLayout(m_body);
    // The wide left margin indents the entries past the header's arrow.
    bodyLayout->setContentsMargins(Spacing::xl + Spacing::s, 0, Spacing::m, Spacing::m);
    bodyLayout->setSpacing(Spacing::s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::xs, 0, Spacing::xs, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body);

    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Each animation step caps the body's height, and the layout above lets the card grow or
    // shrink with it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_body->setMaximumHeight(value.toInt());
    });
    // A finished collapse hides the body so it takes no room, and a finished expansion removes the
    // cap so that wrapped text or width changes can still resize the body.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_expanded)
            m_body->hide();
        else
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    connect(m_header, &QAbstractButton::clicked, this, &ExpandableRecordCard::toggle);
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(m_position); });
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(m_position); });
}

void ExpandableRecordCard::buildEntries()
{
    // Entries are built at most once: the function returns once labels exist. With no columns
    // nothing is built, and each later call again builds nothing.
    if (!m_values.isEmpty() || m_columns.isEmpty())
        return;
    // The cast relies on the constructor having given m_body a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    for (const QString &column : std::as_const(m_columns)) {
        auto *name = new QLabel(column, m_body);
        name->setProperty("role", QStringLiteral("caption"));
        const core::SqlValue value = m_row.value(column);
        // A null value shows the word NULL in the muted role, so it looks different from an empty
        // string, which shows an empty label; plain-text format shows markup in values literally.
        auto *text = new QLabel(value.isNull() ? QStringLiteral("NULL") : value.toString(), m_body);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (value.isNull())
            text->setProperty("role", QStringLiteral("muted"));
        auto *entry = new QVBoxLayout;
        entry->setSpacing(1);
        entry->addWidget(name);
        entry->addWidget(text);
        layout->addLayout(entry);
        m_values << text;
    }
}

void ExpandableRecordCard::setExpanded(bool expanded)
{
    // Repeating the current state does nothing, so the animation is not restarted.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    buildEntries();
    m_arrow->setGlyph(expanded ? database_glyphs::arrowUp : database_glyphs::arrowDown);
    m_header->setAccessibleDescription(expanded ? QStringLiteral("Expanded")
                                                : QStringLiteral("Collapsed"));
    // Any running animation is stopped first, so that m_body->height() below reads the height it
    // reached.
    m_animation->stop();
    // The full height is read after buildEntries, so labels built just now are counted.
    const int full = m_body->sizeHint().height();
    // A hidden body starts from 0 and a visible one from its current height; reversing midway, say
    // at 60 of 120 pixels, runs back from 60 instead of jumping.
    const int from = m_body->isVisible() ? m_body->height() : 0;
    // The body is shown for both directions: an expansion needs it visible to grow, and a collapse
    // keeps it visible until the finished handler hides it.
    m_body->show();
    m_animation->setStartValue(from);
    m_animation->setEndValue(expanded ? full : 0);
    m_animation->start();
}

QStringList ExpandableRecordCard::valueTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_values)
        texts << label->text();
    return texts;
}

bool ExpandableRecordCard::showsEntries() const
{
    // isVisible also needs the card and its ancestors to be shown, so an expanded card on a hidden
    // page reports false.
    return m_expanded && m_body->isVisible();
}

} // namespace corvane::ui
