#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace corvane::ui {

// An on/off switch: a rounded track with a knob on the side it is on. Flipped by the user (a
// click, Space, Return or Enter) the knob slides across; set from code, to mirror a state that
// changed elsewhere, it jumps.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation *m_slide; // 0 = off side, 1 = on side
};

} // namespace corvane::ui
