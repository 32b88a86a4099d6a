#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace corvane::ui {

// An on/off switch: a rounded track with a knob that slides to the side it is on.
class SlideSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlideSwitch)

public:
    explicit SlideSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVariantAnimation *m_slide;
};

} // namespace corvane::ui
