#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace corvane::ui {

// An indeterminate progress ring. It only animates while it is visible.
class ProgressRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRing)

public:
    explicit ProgressRing(int diameter = 40, QWidget *parent = nullptr);

    // An invalid colour (the default) paints in the theme's primary colour.
    void setColor(const QColor &color);
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    QVariantAnimation *m_animation;
};

} // namespace corvane::ui
