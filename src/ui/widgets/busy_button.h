#pragma once

#include "ui/widgets/material_icon.h"

#include <QPushButton>

namespace corvane::ui {

class ProgressRing;

// An outlined button with an icon that shows a small progress ring in place of its label
// while its work runs.
class BusyButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyButton)

public:
    BusyButton(MaterialIcon glyph, const QString &label, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    ProgressRing *ring() const { return m_ring; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshIcon();

    MaterialIcon m_glyph;
    QString m_label;
    bool m_busy = false;
    ProgressRing *m_ring;
};

} // namespace corvane::ui
