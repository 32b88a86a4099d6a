#pragma once

#include <QWidget>

namespace corvane::ui {

class ProgressRing;

// Greys out what is under it and takes every click and key while the file manager is busy.
class LoadingOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingOverlay)

public:
    explicit LoadingOverlay(QWidget *parent);

    ProgressRing *ring() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ProgressRing *m_ring;
};

} // namespace corvane::ui
