#pragma once

#include "core/app/clock.h"
#include "core/files/file_item.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QPoint>

#include <memory>

class QTimer;

namespace corvane::ui {

// The entries of the current directory, drawn rather than built from widgets so that a folder
// of thousands of entries stays quick: a list of tiles (icon box, name, size and age, a more
// button) or a grid of six columns of cards. A tap on a folder opens it, a tap on a file or a
// long press on anything asks for its options. Pulling the list down past its top refreshes.
// Symbolic links carry a small link badge on their icon. Assistive technology sees the entries
// as a list of items (see FileEntriesAccessible).
class FileEntriesView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileEntriesView)

public:
    enum class Mode { list, grid };

    static constexpr int gridColumns = 6;
    static constexpr int gridSpacing = 12;
    static constexpr double gridAspect = 1.22;
    static constexpr int listRowHeight = 64;
    static constexpr int longPressMs = 500;

    explicit FileEntriesView(QWidget *parent = nullptr);

    void setItems(const QList<core::FileItem> &items);
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    int count() const { return int(m_items.size()); }
    const core::FileItem &itemAt(int index) const { return m_items.at(index); }

    // Where each entry and its parts are, in viewport coordinates.
    QRect itemRect(int index) const;
    QRect moreButtonRect(int index) const;
    int indexAt(const QPoint &viewportPos) const;
    // The second line of an entry as shown: size and age for files, age for folders; a broken
    // link says so in place of its size.
    QString subtitle(int index) const;
    // What an entry is and how big, for those who cannot see the icon: "Folder",
    // "File, 2.0 KB", "Link to folder", "Broken link" and the like.
    QString description(int index) const;

    // What a tap does: a folder (or a link to one) opens, anything else offers its options.
    void activate(int index);
    void requestOptions(int index);
    // The clock ages are told from; the system's unless set.
    void setClock(std::shared_ptr<const core::Clock> clock);

Q_SIGNALS:
    void opened(const corvane::core::FileItem &item);
    void optionsRequested(const corvane::core::FileItem &item);
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect contentRect(int index) const;
    int contentHeight() const;
    int cellWidth() const;
    int cellHeight() const;
    void updateScrollRange();
    void paintListTile(QPainter &painter, int index, const QRect &rect) const;
    void paintGridCard(QPainter &painter, int index, const QRect &rect) const;
    void
    paintIconBox(QPainter &painter, const core::FileItem &item, const QRect &box, bool grid) const;
    void paintLinkBadge(QPainter &painter, const core::FileItem &item, const QRect &box) const;
    void paintEmpty(QPainter &painter) const;
    void longPressed();

    QList<core::FileItem> m_items;
    Mode m_mode = Mode::list;
    std::shared_ptr<const core::Clock> m_clock;
    QTimer *m_longPress;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_longPressFired = false;
    int m_hovered = -1;
    int m_overscroll = 0;
};

} // namespace corvane::ui
