#pragma once

#include <QFrame>

class QLabel;

namespace corvane::ui {

class ToggleSwitch;

// The bar over a pane while its tab broadcasts: a switch that selects the pane as a receiver
// of what is typed, and a "Broadcast" badge on every pane that receives.
class BroadcastMarker final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BroadcastMarker)

public:
    explicit BroadcastMarker(QWidget *parent = nullptr);

    // The name of the pane, for the switch's accessible name.
    void setPaneName(const QString &name);
    void setReceiving(bool receiving);
    bool isReceiving() const;
    ToggleSwitch *receiveSwitch() const { return m_switch; }

Q_SIGNALS:
    void receivingToggled(bool receiving);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    ToggleSwitch *m_switch;
    QLabel *m_caption;
    QLabel *m_badge;
};

} // namespace corvane::ui
