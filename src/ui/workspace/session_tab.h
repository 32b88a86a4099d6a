#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <functional>

class QSplitter;
class QVBoxLayout;

namespace corvane::ui {

class BroadcastMarker;
class SessionPane;

// A tab of the workspace: one session, or terminals split side by side and one above another to
// any depth, with draggable dividers. The pane that last had the keyboard focus is the current
// one: splitting and closing act on it. Closing the last pane empties the tab.
//
// While broadcasting is on, every pane shows a marker with a switch that selects it as a
// receiver of what is typed; receivers stay marked until broadcasting ends. What is typed is
// relayed by whoever listens to inputTyped.
class SessionTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionTab)

public:
    // Builds a pane inside the given parent and opens the route there.
    using PaneFactory
        = std::function<SessionPane *(QWidget *parent, const QString &route, const QVariant &)>;

    SessionTab(PaneFactory factory, QWidget *parent = nullptr);
    ~SessionTab() override;

    using PaneEntry = QPair<QString, QVariant>; // route and argument

    // The first pane.
    SessionPane *open(const QString &route, const QVariant &argument);
    // Builds the panes in the layout layoutTree() gave; panes the tree does not place are left
    // out, and a tree that places none opens the first pane alone.
    void build(const QVariantMap &tree, const QList<PaneEntry> &panes);
    // Splits the current pane: Qt::Horizontal puts the new pane on its right, Qt::Vertical below.
    SessionPane *split(Qt::Orientation orientation, const QString &route, const QVariant &argument);
    // Closes the pane and ends its session; the tab empties with its last pane.
    void closePane(SessionPane *pane);

    // Every pane, left to right and top to bottom.
    QList<SessionPane *> panes() const;
    SessionPane *currentPane() const;
    // Makes the pane current and gives its page the keyboard focus.
    void focusPane(SessionPane *pane);
    // Focuses the nearest pane in the direction (Qt::LeftArrow, ...); false when there is none.
    bool moveFocus(Qt::ArrowType direction);

    bool isBroadcasting() const { return m_broadcasting; }
    void setBroadcasting(bool on);
    bool receivesBroadcast(SessionPane *pane) const;
    void setReceivesBroadcast(SessionPane *pane, bool receives);
    // The panes that get what is typed while broadcasting is on.
    QList<SessionPane *> receivers() const;

    // The splitter layout, for a restart: {"pane": index} leaves inside {"split": "right" or
    // "down", "sizes": [...], "children": [...]} nodes, the indexes into panes().
    QVariantMap layoutTree() const;

Q_SIGNALS:
    void emptied();
    // A pane's first page asked to close it; whoever owns the tab decides.
    void paneCloseRequested(SessionPane *pane);
    void panesChanged();
    void currentPaneChanged(SessionPane *pane);
    void broadcastingChanged(bool on);

private:
    QWidget *buildNode(QWidget *parent, const QVariantMap &node, const QList<PaneEntry> &panes);
    SessionPane *addPane(QWidget *parent, const QString &route, const QVariant &argument);
    void adopt(SessionPane *pane);
    void replaceInParent(QWidget *old, QWidget *replacement);
    void collapse(QSplitter *splitter);
    void collectPanes(QWidget *node, QList<SessionPane *> &into) const;
    QVariantMap treeOf(QWidget *node, const QList<SessionPane *> &order) const;
    void showMarkers();

    PaneFactory m_factory;
    QVBoxLayout *m_layout;
    QWidget *m_root = nullptr; // a pane or a splitter
    QPointer<SessionPane> m_current;
    bool m_broadcasting = false;
    QSet<SessionPane *> m_receivers;
};

} // namespace corvane::ui
