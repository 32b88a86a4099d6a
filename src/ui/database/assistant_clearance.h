#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace corvane::ui {

// Keeps a bar at the bottom of the page clear of the window's floating assistant button: it
// tells the bar how many pixels at its right end (or, for a whole page, at its bottom) the
// button covers (0 when none), again whenever the bar or the button moves, resizes, shows or
// hides.
class AssistantClearance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssistantClearance)

public:
    using Apply = std::function<void(int pixels)>;
    enum class Edge { right, bottom };

    AssistantClearance(QWidget &bar, Apply apply, Edge edge = Edge::right);

    int room() const { return m_room; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QWidget &m_bar;
    Apply m_apply;
    Edge m_edge;
    QPointer<QWidget> m_button;
    int m_room = -1;
};

} // namespace corvane::ui
