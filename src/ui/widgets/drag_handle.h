#pragma once

#include <QWidget>

namespace corvane::ui {

// The grip at the top of a bottom sheet.
class DragHandle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DragHandle)

public:
    explicit DragHandle(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvane::ui
