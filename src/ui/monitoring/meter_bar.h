#pragma once

#include <QColor>
#include <QWidget>

namespace corvane::ui {

// A thin horizontal bar filled to a fraction in one colour on a light track.
class MeterBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MeterBar)

public:
    static constexpr int barHeight = 6;

    explicit MeterBar(QWidget *parent = nullptr);

    // Clamped to 0..1.
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return {120, barHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    QColor m_color;
};

} // namespace corvane::ui
