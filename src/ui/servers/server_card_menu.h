#pragma once

#include <QWidget>

class QScreen;

namespace corvane::ui {

class NavItem;

// The popup of a server card's "more" button: "Edit", and "Delete" in red. It closes itself
// before it reports the choice.
class ServerCardMenu final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerCardMenu)

public:
    explicit ServerCardMenu(QWidget *parent = nullptr);

    // Opens under the anchor's right edge, or above it when there is no room below. The
    // anchor, in global coordinates, is drawn rather than a widget of its own.
    void popup(const QRect &anchor, const QScreen *screen);

    NavItem *editItem() const { return m_edit; }
    NavItem *deleteItem() const { return m_delete; }

Q_SIGNALS:
    void editChosen();
    void deleteChosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    NavItem *m_edit;
    NavItem *m_delete;
};

} // namespace corvane::ui
