#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace corvane::ui {

// An on/off switch: a rounded track with a knob that slides to the side it is set to.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideKnob(qreal from);

    QVariantAnimation *m_knob; // 0 = off side, 1 = on side
};

} // namespace corvane::ui
