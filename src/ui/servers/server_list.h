#pragma once

#include <QListView>
#include <QMargins>
#include <QPersistentModelIndex>

namespace corvane::ui {

// A scrolling column of server cards over a model of servers (ServerListModel, filtered or
// not). Only the visible cards are drawn, so its cost does not grow with the list. It reports
// taps and menu choices by server id.
class ServerList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerList)

public:
    explicit ServerList(QWidget *parent = nullptr);

    // Whether the row of the controller's selected server is drawn selected.
    void setMarksSelection(bool marks);
    bool marksSelection() const { return m_marksSelection; }
    void setContentMargins(const QMargins &margins);
    const QMargins &contentMargins() const { return m_margins; }

    // The row's card, and its "more" button, in viewport coordinates; the rectangles include
    // the card's shadow room, and not the list's margins.
    QRect cardBounds(const QModelIndex &index) const;
    QRect moreButtonRect(const QModelIndex &index) const;
    QModelIndex indexOfId(const QString &id) const;
    QModelIndex indexOfName(const QString &name) const;
    // Whether the row is drawn as the selected server.
    bool isShownSelected(const QModelIndex &index) const;

    // Opens the row's "Edit"/"Delete" menu under its "more" button.
    void openMenu(const QModelIndex &index);
    // What a tap on the row's card does, for callers that are not a pointer or a key
    // (assistive technology).
    void press(const QModelIndex &index) { tap(index); }

    // What the delegate draws a card in: the part of the row's rectangle left once the
    // list's margins are taken off.
    QRect cardBoundsWithin(const QRect &rowRect, const QModelIndex &index) const;
    const QPersistentModelIndex &pressedIndex() const { return m_pressed; }
    bool pressedOnMore() const { return m_pressedOnMore; }
    const QPersistentModelIndex &moreHoveredIndex() const { return m_moreHovered; }

Q_SIGNALS:
    void cardTapped(const QString &id);
    void editRequested(const QString &id);
    void deleteRequested(const QString &id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The row whose card (not its margins) is under the point, if any.
    QModelIndex cardAt(const QPoint &point) const;
    void tap(const QModelIndex &index);
    void setMoreHovered(const QModelIndex &index);
    void repaintRow(const QModelIndex &index);

    bool m_marksSelection = true;
    QMargins m_margins;
    QPersistentModelIndex m_pressed;
    bool m_pressedOnMore = false;
    QPersistentModelIndex m_moreHovered;
};

} // namespace corvane::ui
