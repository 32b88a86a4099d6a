#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>

class QTcpSocket;

// One direction of a proxied connection: every chunk read from one socket is written to the
// other once its delay has passed since it was read. Nothing is throttled: however much
// arrives, all of it waits the same time, as on a long link with plenty of bandwidth.
class DelayedStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DelayedStream)

public:
    DelayedStream(QTcpSocket *from,
                  QTcpSocket *to,
                  std::chrono::milliseconds delay,
                  QObject *parent);

private:
    struct Chunk
    {
        qint64 dueNs;
        QByteArray bytes;
    };

    void take();
    void deliver();
    void arm();

    QTcpSocket *m_from;
    QTcpSocket *m_to;
    qint64 m_delayNs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::deque<Chunk> m_queue;
    bool m_ended = false;
};
