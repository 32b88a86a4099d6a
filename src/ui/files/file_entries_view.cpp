/*
 * Paints a folder listing itself, either as full-width list tiles or as a grid of cards, inside a
 * scroll area without item widgets. contentRect places each entry in content coordinates, itemRect
 * shifts it by the scroll value, and indexAt inverts that for hit tests. Paint, mouse and
 * accessibility code all share these geometry helpers. Clicks, long presses and a pull or wheel
 * past the top are turned into opened, optionsRequested and refreshRequested. setItems resets the
 * pressed and hover indices because they refer to positions in the old list.
 */
#include "ui/files/file_entries_view.h"

#include "core/app/system_clock.h"
#include "core/files/file_kind.h"
#include "core/files/relative_date.h"
#include "ui/files/file_entries_accessible.h"
#include "ui/files/file_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/material_icon.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

namespace corvane::ui {

namespace {

constexpr int margin = Spacing::l;
constexpr int listGap = Spacing::s;
constexpr int listIconBox = 42;
constexpr int gridIconBox = 52;
constexpr int moreButtonSize = 32;
// A drag or wheel past the top of the list by this much asks for a refresh.
constexpr int pullThreshold = 80;

// Linear blend per colour channel: a share of 0 gives a, and 1 gives b. The result is always
// opaque.
QColor mixed(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(a.redF() * (1 - share) + b.redF() * share,
                            a.greenF() * (1 - share) + b.greenF() * share,
                            a.blueF() * (1 - share) + b.blueF() * share);
}

QFont sized(QFont font, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

// Relative dates use the system clock until setClock supplies another one.
FileEntriesView::FileEntriesView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_clock(std::make_shared<core::SystemClock>())
    , m_longPress(new QTimer(this))
{
    // Once for the application: views made later are found by their class name.
    static const bool accessible = [] {
        // The static local runs this once per process. Every view made later is matched by its
        // class name in FileEntriesAccessible::create.
        QAccessible::installFactory(&FileEntriesAccessible::create);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("fileEntries"));
    setAccessibleName(QStringLiteral("Files"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tracking is needed so hover highlights follow the mouse with no button held.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; border: none; }"));
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(longPressMs);
    connect(m_longPress, &QTimer::timeout, this, &FileEntriesView::longPressed);
    // Entries are painted at positions offset by the scroll value, so each scroll must repaint the
    // viewport.
    connect(
        verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void FileEntriesView::setItems(const QList<core::FileItem> &items)
{
    m_items = items;
    m_pressed = -1;
    m_hovered = -1;
    updateScrollRange();
    viewport()->update();
    // The accessible children are cached by position, so assistive tools are told the list was
    // reordered and should ask again.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void FileEntriesView::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    updateScrollRange();
    viewport()->update();
}

void FileEntriesView::setClock(std::shared_ptr<const core::Clock> clock)
{
    // Repainted because subtitles show ages measured against this clock.
    m_clock = core::SystemClock::orDefault(std::move(clock));
    viewport()->update();
}

int FileEntriesView::cellWidth() const
{
    // Divides the width left after the margins and gaps; max(1, …) keeps cells at least one pixel
    // wide in a very narrow viewport.
    const int available = viewport()->width() - 2 * margin - (gridColumns - 1) * gridSpacing;
    return std::max(1, available / gridColumns);
}

int FileEntriesView::cellHeight() const
{
    // Height follows from the width and gridAspect, truncated to whole pixels.
    return int(cellWidth() / gridAspect);
}

QRect FileEntriesView::contentRect(int index) const
{
    // List rows are stacked: index 2 starts at margin + 2 × (listRowHeight + listGap) from the
    // top.
    if (m_mode == Mode::list) {
        const int width = viewport()->width() - 2 * margin;
        return {margin, margin + index * (listRowHeight + listGap), width, listRowHeight};
    }
    // Grid entries fill row by row: with gridColumns of 3, index 7 is in row 2, column 1.
    const int row = index / gridColumns;
    const int column = index % gridColumns;
    return {margin + column * (cellWidth() + gridSpacing),
            margin + row * (cellHeight() + gridSpacing),
            cellWidth(),
            cellHeight()};
}

int FileEntriesView::contentHeight() const
{
    if (m_items.isEmpty())
        return 0;
    // Measured to the bottom of the last entry plus one bottom margin; an empty list has no
    // height.
    return contentRect(count() - 1).bottom() + 1 + margin;
}

QRect FileEntriesView::itemRect(int index) const
{
    return contentRect(index).translated(0, -verticalScrollBar()->value());
}

QRect FileEntriesView::moreButtonRect(int index) const
{
    // The grid has no more button, so an empty rectangle makes every contains() test fail.
    if (m_mode != Mode::list)
        return {};
    const QRect tile = itemRect(index);
    return {tile.right() - Spacing::s - moreButtonSize,
            tile.center().y() - moreButtonSize / 2,
            moreButtonSize,
            moreButtonSize};
}

int FileEntriesView::indexAt(const QPoint &viewportPos) const
{
    // Works in content coordinates. It guesses the entry from the row pitch, then checks that the
    // point really lies inside that entry.
    const QPoint content = viewportPos + QPoint(0, verticalScrollBar()->value());
    int guess = 0;
    if (m_mode == Mode::list) {
        guess = (content.y() - margin) / (listRowHeight + listGap);
    } else {
        const int row = (content.y() - margin) / (cellHeight() + gridSpacing);
        const int column = (content.x() - margin) / (cellWidth() + gridSpacing);
        guess = row * gridColumns + std::clamp(column, 0, gridColumns - 1);
    }
    // Integer division truncates toward zero, so a point in the top margin would compute index 0.
    // The explicit y test rejects it.
    if (content.y() < margin || guess < 0 || guess >= count())
        return -1;
    // Points in gaps or side margins fall outside the guessed rectangle and give -1.
    return contentRect(guess).contains(content) ? guess : -1;
}

QString FileEntriesView::subtitle(int index) const
{
    const core::FileItem &item = m_items.at(index);
    const QString age = core::relativeDate(item.modified, m_clock->now());
    // Broken links show no size. Folders show only their age; files show size, a bullet and the
    // age.
    if (item.isBrokenLink)
        return QStringLiteral("Broken link  •  ") + age;
    return item.isDirectory ? age : item.sizeFormatted() + QStringLiteral("  •  ") + age;
}

QString FileEntriesView::description(int index) const
{
    // Spoken text for one entry. A broken link is named just that. Other links say what they point
    // to, adding the size only for files. Plain folders and files follow.
    const core::FileItem &item = m_items.at(index);
    if (item.isBrokenLink)
        return QStringLiteral("Broken link");
    const QString kind = item.isDirectory ? QStringLiteral("folder") : QStringLiteral("file");
    if (item.isSymlink)
        return QStringLiteral("Link to ") + kind
               + (item.isDirectory ? QString() : QStringLiteral(", ") + item.sizeFormatted());
    if (item.isDirectory)
        return QStringLiteral("Folder");
    return QStringLiteral("File, ") + item.sizeFormatted();
}

void FileEntriesView::activate(int index)
{
    if (index < 0 || index >= count())
        return;
    const core::FileItem item = m_items.at(index);
    // Folders open; a file, having nothing to open into, asks for its options instead.
    if (item.isDirectory)
        Q_EMIT opened(item);
    else
        Q_EMIT optionsRequested(item);
}

void FileEntriesView::requestOptions(int index)
{
    if (index >= 0 && index < count())
        Q_EMIT optionsRequested(m_items.at(index));
}

void FileEntriesView::updateScrollRange()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(listRowHeight / 2);
    // Scrolls only as far as the content is taller than the viewport. For example, 900 pixels of
    // content in a 600-pixel viewport gives a range of 0 to 300.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void FileEntriesView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Grid cell sizes depend on the viewport width, so a resize changes the content height and the
    // scroll range.
    updateScrollRange();
}

void FileEntriesView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_items.isEmpty()) {
        paintEmpty(painter);
        return;
    }
    const QRect visible = viewport()->rect();
    for (int i = 0; i < count(); ++i) {
        const QRect rect = itemRect(i);
        // Entries wholly outside the viewport are skipped, though every index is still checked.
        if (!rect.intersects(visible))
            continue;
        if (m_mode == Mode::list)
            paintListTile(painter, i, rect);
        else
            paintGridCard(painter, i, rect);
    }
}

void FileEntriesView::paintEmpty(QPainter &painter) const
{
    const ThemeColors colors = ThemeColors::of(*this);
    painter.setPen(colors.muted);
    painter.setFont(sized(AppTheme::bodyFont(), 14));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("This folder is empty"));
}

void FileEntriesView::paintIconBox(QPainter &painter,
                                   const core::FileItem &item,
                                   const QRect &box,
                                   bool grid) const
{
    const ThemeColors colors = ThemeColors::of(*this);
    // Icon boxes use the folder or file colour with a white glyph. Grid files instead get a
    // neutral box and a body-coloured glyph.
    QColor base = item.isDirectory ? FileIcons::folderColor() : FileIcons::fileColor();
    QColor glyphColor = Qt::white;
    if (grid && !item.isDirectory) {
        base = colors.dark ? colors.border : mixed(colors.surfaceAlt, colors.border, 0.6);
        glyphColor = colors.body;
    }
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    // The gradient runs from a lighter top-left corner to the base colour at the bottom right.
    gradient.setColorAt(
        0, grid && !item.isDirectory ? base.lighter(108) : mixed(base, Qt::white, 0.25));
    gradient.setColorAt(1, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // Corner radius and glyph size scale with the box: a 42-pixel box gets a radius of about 10.9
    // pixels and a 23-pixel glyph.
    painter.drawRoundedRect(box, box.width() * 0.26, box.width() * 0.26);
    const char32_t glyph = item.isDirectory ? FileIcons::folderGlyph()
                                            : FileIcons::glyph(core::fileKindOf(item.name));
    const int glyphSize = box.width() * 55 / 100;
    const QPixmap pixmap
        = Icons::icon(glyph, glyphColor).pixmap(QSize(glyphSize, glyphSize), devicePixelRatioF());
    painter.drawPixmap(
        QRect(box.center() - QPoint(glyphSize / 2, glyphSize / 2), QSize(glyphSize, glyphSize)),
        pixmap);
    if (item.isSymlink)
        paintLinkBadge(painter, item, box);
}

void FileEntriesView::paintLinkBadge(QPainter &painter,
                                     const core::FileItem &item,
                                     const QRect &box) const
{
    const ThemeColors colors = ThemeColors::of(*this);
    // The badge is two fifths of the box but never under 14 pixels: 16 for the 42-pixel list box,
    // 20 for a 52-pixel grid box.
    const int size = std::max(14, box.width() * 2 / 5);
    // Over the box's lower right corner, ringed in the tile's colour so it stands apart.
    const QRect badge(box.right() - size * 3 / 4, box.bottom() - size * 3 / 4, size, size);
    painter.setPen(QPen(colors.surface, 2));
    painter.setBrush(item.isBrokenLink ? colors.error : colors.heading);
    painter.drawEllipse(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5));
    const int glyphSize = size * 3 / 4;
    painter.drawPixmap(
        QRect(badge.center() - QPoint(glyphSize / 2, glyphSize / 2) + QPoint(1, 1),
              QSize(glyphSize, glyphSize)),
        Icons::icon(item.isBrokenLink ? MaterialIcon::linkOff : MaterialIcon::link, colors.surface)
            .pixmap(QSize(glyphSize, glyphSize), devicePixelRatioF()));
}

void FileEntriesView::paintListTile(QPainter &painter, int index, const QRect &rect) const
{
    const ThemeColors colors = ThemeColors::of(*this);
    const core::FileItem &item = m_items.at(index);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(index == m_hovered ? colors.surfaceAlt : colors.surface);
    painter.drawRoundedRect(
        QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), Spacing::radiusLarge, Spacing::radiusLarge);

    // The icon box is vertically centred in the tile, one pixel lower.
    const QRect box(rect.left() + Spacing::m,
                    rect.center().y() - listIconBox / 2 + 1,
                    listIconBox,
                    listIconBox);
    paintIconBox(painter, item, box, false);

    const QRect more = moreButtonRect(index);
    const int textLeft = box.right() + Spacing::m;
    // The text runs from the icon box to just short of the more button, and the name and subtitle
    // are elided to that width.
    const int textWidth = more.left() - Spacing::s - textLeft;
    const QFont nameFont = sized(AppTheme::bodyFont(), 14, QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(colors.heading);
    const QString name = QFontMetrics(nameFont).elidedText(item.name, Qt::ElideRight, textWidth);
    painter.drawText(
        QRect(textLeft, rect.top() + 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    const QFont smallFont = sized(AppTheme::bodyFont(), 12);
    painter.setFont(smallFont);
    painter.setPen(colors.muted);
    painter.drawText(
        QRect(textLeft, rect.top() + 34, textWidth, 18),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(smallFont).elidedText(subtitle(index), Qt::ElideRight, textWidth));

    const int glyph = 20;
    painter.drawPixmap(QRect(more.center() - QPoint(glyph / 2, glyph / 2), QSize(glyph, glyph)),
                       Icons::icon(MaterialIcon::moreVert, colors.muted)
                           .pixmap(QSize(glyph, glyph), devicePixelRatioF()));
}

void FileEntriesView::paintGridCard(QPainter &painter, int index, const QRect &rect) const
{
    const ThemeColors colors = ThemeColors::of(*this);
    const core::FileItem &item = m_items.at(index);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(index == m_hovered ? colors.surfaceAlt : colors.surface);
    painter.drawRoundedRect(
        QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), Spacing::radiusLarge, Spacing::radiusLarge);

    // The icon box is 52 pixels at most and shrinks to nine twenty-fifths of the card height on
    // small cards.
    const int boxSize = std::min(gridIconBox, rect.height() * 9 / 25);
    const QRect box(rect.center().x() - boxSize / 2, rect.top() + Spacing::m, boxSize, boxSize);
    paintIconBox(painter, item, box, true);

    const QFont nameFont = sized(AppTheme::bodyFont(), 13, QFont::DemiBold);
    const QFontMetrics metrics(nameFont);
    const int textWidth = rect.width() - 2 * Spacing::s;
    // Folders have no size line, which leaves that room to the name.
    const int sizeHeight = item.isDirectory ? 0 : 14;
    const int nameTop = box.bottom() + Spacing::xs + 2;
    const int nameHeight
        = std::min(2 * metrics.lineSpacing(), rect.bottom() - Spacing::s - sizeHeight - nameTop);
    // Two lines at most: the second one ends with an ellipsis when the name goes on.
    QString first = item.name;
    QString second;
    // Finds the longest leading part of the name that fits one line, trying shorter prefixes until
    // one fits.
    const int fit = [&] {
        for (int n = int(item.name.size()); n > 0; --n) {
            if (metrics.horizontalAdvance(item.name.left(n)) <= textWidth)
                return n;
        }
        return 0;
    }();
    // The split is by characters, not words. It happens only when the name overflows and the space
    // allows two lines; otherwise the name is elided on one line.
    if (fit < item.name.size() && nameHeight >= 2 * metrics.lineSpacing()) {
        first = item.name.left(fit);
        second = metrics.elidedText(item.name.mid(fit), Qt::ElideRight, textWidth);
    } else {
        first = metrics.elidedText(item.name, Qt::ElideRight, textWidth);
    }
    painter.setFont(nameFont);
    painter.setPen(colors.heading);
    const QRect nameRect(rect.left() + Spacing::s, nameTop, textWidth, nameHeight);
    painter.drawText(nameRect,
                     Qt::AlignHCenter | Qt::AlignTop,
                     second.isEmpty() ? first : first + u'\n' + second);
    if (!item.isDirectory) {
        painter.setFont(sized(AppTheme::bodyFont(), 11));
        // Shows the size, or "Broken link" in the error colour.
        painter.setPen(item.isBrokenLink ? colors.error : colors.muted);
        painter.drawText(
            QRect(
                rect.left(), rect.bottom() - Spacing::s - sizeHeight + 1, rect.width(), sizeHeight),
            Qt::AlignCenter,
            item.isBrokenLink ? QStringLiteral("Broken link") : item.sizeFormatted());
    }
}

void FileEntriesView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The position and entry under the press are kept for the drag and release checks that follow.
    m_pressPos = event->position().toPoint();
    m_pressed = indexAt(m_pressPos);
    m_longPressFired = false;
    m_overscroll = 0;
    // The long-press timer starts only over an entry.
    if (m_pressed >= 0)
        m_longPress->start();
}

void FileEntriesView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int hovered = indexAt(pos);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        // The cursor becomes a hand only over an entry.
        viewport()->setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int pulled = pos.y() - m_pressPos.y();
    // Moving more than Spacing::s pixels counts as a drag and cancels the long press.
    if (std::abs(pulled) > Spacing::s)
        m_longPress->stop();
    // In list mode at the top, a downward pull of over 80 pixels asks for a refresh once per
    // press. Setting m_overscroll blocks repeats, and clearing m_pressed stops the release from
    // activating an entry.
    if (m_mode == Mode::list && verticalScrollBar()->value() == 0 && pulled > pullThreshold
        && m_overscroll == 0) {
        m_overscroll = pulled;
        m_pressed = -1;
        Q_EMIT refreshRequested();
    }
}

void FileEntriesView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress->stop();
    // The pressed index is always cleared, whatever the release decides.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || m_longPressFired || pressed < 0)
        return;
    const QPoint pos = event->position().toPoint();
    // Releasing over a different entry, or none, cancels the click.
    if (indexAt(pos) != pressed)
        return;
    // A click on the more button asks for options even on a folder; anywhere else activates the
    // entry.
    if (moreButtonRect(pressed).contains(pos))
        requestOptions(pressed);
    else
        activate(pressed);
}

void FileEntriesView::longPressed()
{
    if (m_pressed < 0 || m_pressed >= count())
        return;
    // The flag keeps the coming release from also activating the entry.
    m_longPressFired = true;
    requestOptions(m_pressed);
}

void FileEntriesView::wheelEvent(QWheelEvent *event)
{
    // In list mode at the top, upward wheel turns add up instead of scrolling. Three standard
    // notches (3 × 120 = 360) ask for a refresh and reset the count.
    if (m_mode == Mode::list && verticalScrollBar()->value() == 0 && event->angleDelta().y() > 0) {
        m_overscroll += event->angleDelta().y();
        if (m_overscroll >= 3 * QWheelEvent::DefaultDeltasPerStep) {
            m_overscroll = 0;
            Q_EMIT refreshRequested();
        }
        // Accepted so the scroll area does not also handle the turn.
        event->accept();
        return;
    }
    // Any other wheel turn resets the count, so notches must be consecutive at the top.
    m_overscroll = 0;
    QAbstractScrollArea::wheelEvent(event);
}

void FileEntriesView::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    // With the mouse gone, no tile should stay highlighted.
    m_hovered = -1;
    viewport()->update();
}

} // namespace corvane::ui
