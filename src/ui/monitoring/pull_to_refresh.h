#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <optional>

class QFrame;
class QScrollArea;
class QWidget;

namespace corvane::ui {

// Pulling a list down from its top asks for a refresh: dragging it down with the mouse (or a
// finger) past a threshold and letting go, or turning the wheel further up while it is at the
// top. An indicator follows the pull and stays until finish() is called.
class PullToRefresh final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullToRefresh)

public:
    static constexpr int threshold = 64;

    explicit PullToRefresh(QScrollArea &area);

    // Follows the gesture over the widget and everything in it.
    void watch(QWidget &widget);
    void finish();
    bool isRefreshing() const { return m_refreshing; }
    QWidget *indicator() const;

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop() const;
    void setPull(qreal distance);
    void trigger();

    QScrollArea &m_area;
    QFrame *m_indicator;
    std::optional<QPointF> m_pressedAt;
    qreal m_pull = 0;
    int m_wheel = 0;
    bool m_refreshing = false;
    QTimer m_wheelSettled;
};

} // namespace corvane::ui
