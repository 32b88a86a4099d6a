#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace corvane::ui {

// Keeps a bar at the bottom of the page clear of the window's floating assistant button: it
// tells the bar how many pixels at its right end the button covers (0 when none), again
// whenever the bar or the button moves, resizes, shows or hides.
class AssistantClearance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssistantClearance)

public:
    using Apply = std::function<void(int pixels)>;

    AssistantClearance(QWidget &bar, Apply apply);

    int room() const { return m_room; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QWidget &m_bar;
    Apply m_apply;
    QPointer<QWidget> m_button;
    int m_room = -1;
};

} // namespace corvane::ui
