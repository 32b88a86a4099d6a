#pragma once

#include <QFrame>
#include <QTimer>

namespace corvane::ui {

// A card that answers a tap and a long press, as list entries on a touch screen do. A mouse
// gets the long press from the right button as well, a keyboard from Return or Space (a tap)
// and the menu key (a long press).
class PressableCard : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PressableCard)

public:
    static constexpr int longPressMs = 500;

    explicit PressableCard(QWidget *parent = nullptr);

    // What a tap and a long press do, for callers that are not a pointer or a key (assistive
    // technology); a card that is turned off ignores them.
    void tap();
    void longPress();
    // Whether anything listens for a long press.
    bool hasLongPress() const;

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTimer m_hold;
    bool m_pressed = false;
};

} // namespace corvane::ui
