/*
 * Delays one direction of a socket pair. take() stamps each chunk it reads with a due time on one
 * monotonic clock; arm() keeps a single-shot timer set for the oldest chunk; deliver() writes
 * every chunk that is now due. Once the source has ended and the queue is empty, it closes the far
 * side.
 */
#include "delayed_stream.h"

#include <QTcpSocket>

DelayedStream::DelayedStream(QTcpSocket *from,
                             QTcpSocket *to,
                             std::chrono::milliseconds delay,
                             QObject *parent)
    : QObject(parent)
    , m_from(from)
    , m_to(to)
    , m_delayNs(std::chrono::nanoseconds(delay).count())
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, &DelayedStream::deliver);
    QObject::connect(m_from, &QTcpSocket::readyRead, this, &DelayedStream::take);
    // On disconnect it takes the last bytes first, then sets m_ended so that deliver() can close
    // the far side once the queue drains.
    QObject::connect(m_from, &QTcpSocket::disconnected, this, [this] {
        take();
        m_ended = true;
        deliver();
    });
    // Bytes already buffered before the connection was made would not raise readyRead again.
    take();
}

void DelayedStream::take()
{
    if (m_from->bytesAvailable() == 0)
        return;
    QByteArray bytes = m_from->readAll();
    m_queue.push_back({m_clock.nsecsElapsed() + m_delayNs, std::move(bytes)});
    arm();
}

void DelayedStream::deliver()
{
    const qint64 now = m_clock.nsecsElapsed();
    while (!m_queue.empty() && m_queue.front().dueNs <= now) {
        m_to->write(m_queue.front().bytes);
        m_queue.pop_front();
    }
    if (m_queue.empty() && m_ended)
        m_to->disconnectFromHost();
    arm();
}

void DelayedStream::arm()
{
    if (m_queue.empty() || m_timer.isActive())
        return;
    const qint64 waitNs = std::max<qint64>(0, m_queue.front().dueNs - m_clock.nsecsElapsed());
    // Rounds up to whole milliseconds: a chunk due in 1.2 ms waits 2 ms, not 1.
    m_timer.start(int((waitNs + 999'999) / 1'000'000));
}
