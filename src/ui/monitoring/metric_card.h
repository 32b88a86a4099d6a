#pragma once

#include "ui/widgets/material_icon.h"

#include <QColor>
#include <QFrame>

class QLabel;

namespace corvane::ui {

class CardHeader;
class MeterBar;
struct ThemeColors;

// One percentage figure: icon and title, the value in its status colour and a bar filled to it.
class MetricCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MetricCard)

public:
    MetricCard(MaterialIcon glyph, const QString &title, QWidget *parent = nullptr);

    // Green below 50, orange from 50 to below 75, red from 75.
    static QColor statusColor(double percent, const ThemeColors &colors);

    void setValue(double percent);
    double value() const { return m_value; }
    QString title() const;
    QString valueText() const;
    QColor valueColor() const { return m_color; }
    MeterBar *bar() const { return m_bar; }
    bool isPressed() const { return m_pressed; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshColor();

    double m_value = 0;
    QColor m_color;
    bool m_pressed = false;
    CardHeader *m_header;
    QLabel *m_valueLabel;
    MeterBar *m_bar;
};

} // namespace corvane::ui
