#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace corvane::ui {

// Shown when the file manager could not connect: a red error icon, what happened and a button
// to try again.
class ConnectionLostCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionLostCard)

public:
    explicit ConnectionLostCard(QWidget *parent = nullptr);

    QPushButton *reconnectButton() const { return m_reconnect; }
    QString heading() const;
    QString message() const;

Q_SIGNALS:
    void reconnectRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcon();

    QLabel *m_icon;
    QLabel *m_heading;
    QLabel *m_message;
    QPushButton *m_reconnect;
};

} // namespace corvane::ui
