/*
 * Keeps a tree of splitters whose leaves are session panes, rooted at m_root inside a single
 * zero-margin vertical layout. Panes come from the factory through addPane, which also gives each
 * one a hidden broadcast marker and wires its focus and close signals. open, build and split grow
 * the tree, while closePane and collapse shrink it, swapping a splitter that is left with one
 * child for that child. panes() walks the tree depth first, and layoutTree and build use that
 * order for their indexes. m_current follows the focused pane and m_receivers the chosen broadcast
 * receivers, which showMarkers copies onto each pane's marker.
 */
#include "ui/workspace/session_tab.h"

#include "ui/app/router.h"
#include "ui/terminal/terminal_view.h"
#include "ui/workspace/broadcast_marker.h"
#include "ui/workspace/session_pane.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace corvane::ui {

// Zero margins and spacing let the root pane or splitter fill the whole tab.
SessionTab::SessionTab(PaneFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sessionTab"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

SessionTab::~SessionTab()
{
    // Each pane ends its session while the tab is still whole: closing its pages runs code that
    // walks the window's widgets, which a tab halfway through deleting its children would break.
    for (SessionPane *pane : findChildren<SessionPane *>())
        delete pane;
}

// The pane becomes both the root and the current pane and goes straight into the tab's layout,
// with no splitter around it; split and build fall back to this when there is nothing else to
// attach to.
SessionPane *SessionTab::open(const QString &route, const QVariant &argument)
{
    auto *pane = addPane(this, route, argument);
    m_root = pane;
    m_layout->addWidget(pane);
    m_current = pane;
    Q_EMIT panesChanged();
    return pane;
}

// An empty pane list leaves the tab empty and emits nothing, so the caller must check panes()
// afterwards.
void SessionTab::build(const QVariantMap &tree, const QList<PaneEntry> &panes)
{
    if (panes.isEmpty())
        return;
    QWidget *root = buildNode(this, tree, panes);
    // A null root means the tree placed no pane at all: an unknown split direction, an
    // out-of-range index, or a splitter none of whose children could be built.
    if (!root) {
        open(panes.first().first, panes.first().second);
        return;
    }
    m_root = root;
    m_layout->addWidget(root);
    // The first pane in tree order starts as current, but nothing takes the keyboard focus here.
    m_current = this->panes().value(0);
    Q_EMIT panesChanged();
}

// Recurses over a node of layoutTree(): a {"pane": index} leaf becomes a pane, a {"split": ...}
// node a splitter, and anything unusable becomes null so the caller can drop it. For example,
// {"split": "right", "children": [{"pane": 0}, {"pane": 9}]} with two entries builds pane 0, drops
// index 9, and returns pane 0 on its own with no splitter.
QWidget *
SessionTab::buildNode(QWidget *parent, const QVariantMap &node, const QList<PaneEntry> &panes)
{
    if (node.contains(QStringLiteral("pane"))) {
        bool isIndex = false;
        const int index = node.value(QStringLiteral("pane")).toInt(&isIndex);
        // A missing, non-numeric or out-of-range index builds nothing. The same index used twice
        // builds two separate panes on the same route.
        if (!isIndex || index < 0 || index >= panes.size())
            return nullptr;
        return addPane(parent, panes.at(index).first, panes.at(index).second);
    }
    const QString direction = node.value(QStringLiteral("split")).toString();
    // Any other value, including a missing "split" key, drops the whole subtree under this node.
    if (direction != QStringLiteral("right") && direction != QStringLiteral("down"))
        return nullptr;
    auto *splitter = new QSplitter(
        direction == QStringLiteral("right") ? Qt::Horizontal : Qt::Vertical, parent);
    // Dividers stop at each pane's minimum size, so no pane can be dragged down to nothing and
    // vanish from view.
    splitter->setChildrenCollapsible(false);
    splitter->setObjectName(QStringLiteral("paneSplitter"));
    for (const QVariant &child : node.value(QStringLiteral("children")).toList()) {
        if (QWidget *built = buildNode(splitter, child.toMap(), panes))
            splitter->addWidget(built);
    }
    // A splitter with fewer than two children has nothing to divide, so it is dissolved.
    if (splitter->count() < 2) {
        QWidget *only = splitter->count() == 1 ? splitter->widget(0) : nullptr;
        // The surviving child has to leave the splitter first, because deleting a splitter also
        // deletes the children it still holds.
        if (only)
            only->setParent(parent);
        delete splitter;
        return only;
    }
    QList<int> sizes;
    for (const QVariant &size : node.value(QStringLiteral("sizes")).toList())
        sizes << size.toInt();
    // Saved sizes only apply when their count matches the children that were actually built, as
    // with [300, 500] for two children. If a child was dropped, the splitter keeps its default
    // division.
    if (sizes.size() == splitter->count())
        splitter->setSizes(sizes);
    return splitter;
}

SessionPane *
SessionTab::split(Qt::Orientation orientation, const QString &route, const QVariant &argument)
{
    SessionPane *current = currentPane();
    if (!current)
        return open(route, argument);
    // Only a splitter running the same way can simply take one more child; any other parent needs
    // a new splitter wrapped around the current pane.
    auto *parentSplitter = qobject_cast<QSplitter *>(current->parentWidget());
    SessionPane *pane = nullptr;
    if (parentSplitter && parentSplitter->orientation() == orientation) {
        // Same direction: the new pane takes half of the current one's room.
        const int at = parentSplitter->indexOf(current);
        QList<int> sizes = parentSplitter->sizes();
        pane = addPane(parentSplitter, route, argument);
        parentSplitter->insertWidget(at + 1, pane);
        // Worked example: sizes [400, 600] with the current pane at index 0 give a half of 200,
        // and the result is [200, 200, 600]. The sizes are read before the insert, so they still
        // line up with the old children.
        const int half = sizes.value(at) / 2;
        sizes[at] -= half;
        sizes.insert(at + 1, half);
        parentSplitter->setSizes(sizes);
    } else {
        // The room the current pane has now is shared out: the new shell starts at its size.
        const int room = orientation == Qt::Horizontal ? current->width() : current->height();
        // The splitter is created without a parent; replaceInParent gives it the current pane's
        // old place.
        auto *splitter = new QSplitter(orientation);
        splitter->setChildrenCollapsible(false);
        splitter->setObjectName(QStringLiteral("paneSplitter"));
        splitter->setAccessibleName(orientation == Qt::Horizontal
                                        ? QStringLiteral("Panes side by side")
                                        : QStringLiteral("Panes one above another"));
        // This has to run before current moves into the new splitter, because replaceInParent
        // finds the old place through current's parent widget.
        replaceInParent(current, splitter);
        splitter->addWidget(current);
        pane = addPane(splitter, route, argument);
        splitter->addWidget(pane);
        // The odd pixel goes to the new pane: a room of 801 splits as 400 and 401.
        splitter->setSizes({room / 2, room - room / 2});
    }
    // New panes start with their marker hidden, so the marker must be set to the tab's
    // broadcasting state here.
    showMarkers();
    Q_EMIT panesChanged();
    focusPane(pane);
    return pane;
}

// Does nothing for a null pane or a pane from another tab.
void SessionTab::closePane(SessionPane *pane)
{
    if (!pane || !isAncestorOf(pane))
        return;
    // The closed pane's position in the old order decides which pane takes over as current.
    const QList<SessionPane *> before = panes();
    const int index = before.indexOf(pane);
    m_receivers.remove(pane);
    // The splitter is read before the reparent below, which takes the pane out of that splitter
    // and leaves it with one child fewer.
    auto *splitter = qobject_cast<QSplitter *>(pane->parentWidget());
    // Out of the layout at once, gone once the slot that asked for it has returned: the pane's
    // own back button may be what is running.
    pane->hide();
    pane->setParent(this);
    pane->deleteLater();
    // The root pane is the only pane of the tab, so closing it leaves no tree to repair and the
    // tab reports itself empty.
    if (pane == m_root) {
        m_root = nullptr;
        m_current = nullptr;
        Q_EMIT panesChanged();
        Q_EMIT emptied();
        return;
    }
    if (splitter)
        collapse(splitter);
    const QList<SessionPane *> after = panes();
    // The pane to the left in panes() order takes over, or the new first pane when the first one
    // closed. With [A, B, C], closing B (index 1) gives A, and closing A (index 0) clamps -1 to 0
    // and gives B.
    if (m_current == pane || !m_current)
        m_current = after.value(std::clamp(index - 1, 0, int(after.size()) - 1));
    Q_EMIT panesChanged();
    if (m_current)
        focusPane(m_current);
}

// Depth first in splitter order: a right split lists its left child's panes before its right
// child's.
QList<SessionPane *> SessionTab::panes() const
{
    QList<SessionPane *> all;
    if (m_root)
        collectPanes(m_root, all);
    return all;
}

// When m_current is null, for instance after its pane was deleted, the first pane stands in;
// m_current itself is left unchanged.
SessionPane *SessionTab::currentPane() const
{
    if (m_current)
        return m_current;
    const auto all = panes();
    return all.isEmpty() ? nullptr : all.first();
}

// currentPaneChanged is only emitted on a real change. The focus goes to a terminal inside the
// pane when it has one, otherwise to the page on top of its router.
void SessionTab::focusPane(SessionPane *pane)
{
    if (!pane)
        return;
    if (m_current != pane) {
        m_current = pane;
        Q_EMIT currentPaneChanged(pane);
    }
    QWidget *target = pane->findChild<TerminalView *>();
    if (!target)
        target = pane->router().currentPage();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

// Positions are compared in the tab's own coordinates, so panes in nested splitters compare
// directly.
bool SessionTab::moveFocus(Qt::ArrowType direction)
{
    SessionPane *from = currentPane();
    if (!from)
        return false;
    const QRect origin(from->mapTo(this, QPoint(0, 0)), from->size());
    SessionPane *best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (SessionPane *pane : panes()) {
        if (pane == from)
            continue;
        const QRect rect(pane->mapTo(this, QPoint(0, 0)), pane->size());
        // Only panes lying entirely past the matching edge count; a pane that overlaps the origin
        // on that axis is never chosen.
        bool lies = false;
        int distance = 0;
        switch (direction) {
        case Qt::LeftArrow:
            lies = rect.right() < origin.left();
            distance = origin.left() - rect.right();
            break;
        case Qt::RightArrow:
            lies = rect.left() > origin.right();
            distance = rect.left() - origin.right();
            break;
        case Qt::UpArrow:
            lies = rect.bottom() < origin.top();
            distance = origin.top() - rect.bottom();
            break;
        default:
            lies = rect.top() > origin.bottom();
            distance = rect.top() - origin.bottom();
            break;
        }
        if (!lies)
            continue;
        // Among the panes in that direction, the nearest one; ties go to the one most in line.
        const int offAxis = (direction == Qt::LeftArrow || direction == Qt::RightArrow)
                                ? std::abs(rect.center().y() - origin.center().y())
                                : std::abs(rect.center().x() - origin.center().x());
        // Gaps weigh four times as much as misalignment. Moving right, a pane 5 pixels away and
        // 100 off-centre scores 120 and beats one 40 pixels away that is exactly in line, which
        // scores 160.
        const int score = distance * 4 + offAxis;
        if (score < bestDistance) {
            bestDistance = score;
            best = pane;
        }
    }
    if (!best)
        return false;
    focusPane(best);
    return true;
}

// Turning broadcasting off keeps m_receivers, so turning it back on brings back the same
// receivers.
void SessionTab::setBroadcasting(bool on)
{
    if (on == m_broadcasting)
        return;
    m_broadcasting = on;
    // Turned on, the pane being typed into receives; the others are chosen one by one.
    if (on && m_receivers.isEmpty() && currentPane())
        m_receivers.insert(currentPane());
    showMarkers();
    Q_EMIT broadcastingChanged(on);
}

// Only checks membership and ignores whether broadcasting is on, unlike receivers().
bool SessionTab::receivesBroadcast(SessionPane *pane) const
{
    return m_receivers.contains(pane);
}

// A null pane or a request that changes nothing leaves the markers untouched.
void SessionTab::setReceivesBroadcast(SessionPane *pane, bool receives)
{
    if (!pane || receives == m_receivers.contains(pane))
        return;
    if (receives)
        m_receivers.insert(pane);
    else
        m_receivers.remove(pane);
    showMarkers();
}

// Empty while broadcasting is off; otherwise the receivers in panes() order, with panes that have
// left the tree excluded.
QList<SessionPane *> SessionTab::receivers() const
{
    QList<SessionPane *> result;
    if (!m_broadcasting)
        return result;
    for (SessionPane *pane : panes()) {
        if (m_receivers.contains(pane))
            result << pane;
    }
    return result;
}

QVariantMap SessionTab::layoutTree() const
{
    return m_root ? treeOf(m_root, panes()) : QVariantMap();
}

SessionPane *SessionTab::addPane(QWidget *parent, const QString &route, const QVariant &argument)
{
    SessionPane *pane = m_factory(parent, route, argument);
    adopt(pane);
    return pane;
}

// The marker sits as the pane's banner and stays hidden until showMarkers shows it. Focus arriving
// in a pane only updates m_current, without moving the focus again as focusPane would. A close
// request is passed up rather than acted on.
void SessionTab::adopt(SessionPane *pane)
{
    auto *marker = new BroadcastMarker(pane);
    marker->setObjectName(QStringLiteral("broadcastMarker"));
    marker->hide();
    pane->setBanner(marker);
    connect(marker, &BroadcastMarker::receivingToggled, this, [this, pane](bool receives) {
        setReceivesBroadcast(pane, receives);
    });
    connect(pane, &SessionPane::focused, this, [this](SessionPane *focused) {
        if (m_current == focused)
            return;
        m_current = focused;
        Q_EMIT currentPaneChanged(focused);
    });
    connect(pane, &SessionPane::closeRequested, this, &SessionTab::paneCloseRequested);
}

// Inside a splitter the replacement takes the old widget's index and the splitter's sizes are put
// back. Otherwise the old widget was the root, and the replacement becomes the new root in the
// tab's layout.
void SessionTab::replaceInParent(QWidget *old, QWidget *replacement)
{
    if (auto *splitter = qobject_cast<QSplitter *>(old->parentWidget())) {
        const QList<int> sizes = splitter->sizes();
        splitter->replaceWidget(splitter->indexOf(old), replacement);
        splitter->setSizes(sizes);
        return;
    }
    // The layout hands back the item that held the old widget; it is ours to delete.
    delete m_layout->replaceWidget(old, replacement);
    // The replacement may come from a splitter that is about to be deleted, so the tab takes it
    // over and shows it.
    replacement->setParent(this);
    replacement->show();
    m_root = replacement;
}

// Runs after a pane has left the splitter; a splitter still holding two or more children is left
// as it is.
void SessionTab::collapse(QSplitter *splitter)
{
    if (splitter->count() != 1)
        return;
    QWidget *only = splitter->widget(0);
    replaceInParent(splitter, only);
    only->show();
    // The splitter is hidden and unparented at once, so it leaves the widget tree before the
    // deferred delete runs.
    splitter->hide();
    splitter->setParent(nullptr);
    splitter->deleteLater();
}

void SessionTab::collectPanes(QWidget *node, QList<SessionPane *> &into) const
{
    if (auto *pane = qobject_cast<SessionPane *>(node)) {
        into << pane;
        return;
    }
    if (auto *splitter = qobject_cast<QSplitter *>(node)) {
        for (int i = 0; i < splitter->count(); ++i)
            collectPanes(splitter->widget(i), into);
    }
}

// The inverse of buildNode: leaves carry their index in the given order, and splitters carry their
// direction, current sizes and children. Any node that is not a pane is read as a splitter.
QVariantMap SessionTab::treeOf(QWidget *node, const QList<SessionPane *> &order) const
{
    if (auto *pane = qobject_cast<SessionPane *>(node))
        return {{QStringLiteral("pane"), order.indexOf(pane)}};
    auto *splitter = qobject_cast<QSplitter *>(node);
    QVariantList children;
    QVariantList sizes;
    for (int i = 0; i < splitter->count(); ++i)
        children << treeOf(splitter->widget(i), order);
    for (int size : splitter->sizes())
        sizes << size;
    return {{QStringLiteral("split"),
             splitter->orientation() == Qt::Horizontal ? QStringLiteral("right")
                                                       : QStringLiteral("down")},
            {QStringLiteral("sizes"), sizes},
            {QStringLiteral("children"), children}};
}

// Also refreshes each marker's pane name, so a retitled pane shows its new name the next time
// markers are redrawn.
void SessionTab::showMarkers()
{
    for (SessionPane *pane : panes()) {
        auto *marker = pane->findChild<BroadcastMarker *>(QString(), Qt::FindDirectChildrenOnly);
        if (!marker)
            continue;
        marker->setPaneName(pane->title());
        marker->setVisible(m_broadcasting);
        marker->setReceiving(m_receivers.contains(pane));
    }
}

} // namespace corvane::ui
