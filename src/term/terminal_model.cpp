#include "term/terminal_model.h"

#include "term/key_mapping.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace corvane::term {

namespace {

// The most the parser interprets between looks at the lock the readers wait for.
constexpr qsizetype sliceBytes = 16 * 1024;
// While output keeps coming, the parser hands its state over at most this often: several times
// a frame, so the view always has a recent screen to draw, yet rarely enough that copying it
// costs nothing next to interpreting it.
constexpr qint64 syncIntervalNs = 4'000'000;

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int modifierBits(Qt::KeyboardModifiers modifiers)
{
    // libvterm's bits: shift 1, alt 2, ctrl 4.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0)
           | (modifiers & Qt::ControlModifier ? 4 : 0);
}

void appendCell(QString &text, const TerminalCell &cell)
{
    if (cell.width() == 0)
        return;
    const char32_t chars[] = {cell.character ? cell.character : U' ', cell.mark};
    text += QString::fromUcs4(chars, cell.mark ? 2 : 1);
}

bool hasText(const TerminalCell &cell)
{
    return cell.character != 0 && cell.character != U' ';
}

// libvterm does not say which lines wrapped; a line written up to its last column most likely
// did, and copying it joined to the next keeps a long command or path in one piece.
bool isWrapped(const TerminalLine &cells, int columns)
{
    if (int(cells.size()) < columns || columns < 1)
        return false;
    const TerminalCell &last = cells[size_t(columns - 1)];
    return hasText(last)
           || (last.width() == 0 && columns > 1 && hasText(cells[size_t(columns - 2)]));
}

// Moves the calling thread to the idle scheduling class or back to the normal one. Idle, not
// a higher nice value: an unprivileged thread may come back from it, so focus can come and go as
// often as it likes. Measured with bench_workspace, eight terminals at full output took the
// echo of a key in a ninth from 3 to 6 times its idle delay down to about 1.5 to 2.7 times.
void runInBackground([[maybe_unused]] bool background)
{
#ifdef __linux__
    sched_param parameters{};
    parameters.sched_priority = 0;
    pthread_setschedparam(pthread_self(), background ? SCHED_IDLE : SCHED_OTHER, &parameters);
#endif
}

} // namespace

TerminalModel::TerminalModel(int columns, int rows, int scrollbackLines, QObject *parent)
    : QObject(parent)
    , m_history(scrollbackLines)
{
    // Each runs while the emulator's lock is held, on whichever thread interprets; what it
    // tells goes out on the model's thread once the readers see the state it belongs to.
    TerminalEmulator::Events events;
    events.output = [this](const char *bytes, size_t length) {
        post([this, bytes = QByteArray(bytes, qsizetype(length))] { Q_EMIT input(bytes); });
    };
    events.bell = [this] { post([this] { Q_EMIT bell(); }); };
    events.title
        = [this](const QString &title) { post([this, title] { Q_EMIT titleChanged(title); }); };
    events.altScreen
        = [this](bool active) { post([this, active] { Q_EMIT altScreenChanged(active); }); };
    m_emulator = std::make_unique<TerminalEmulator>(
        std::max(rows, 1), std::max(columns, 1), scrollbackLines, std::move(events));
    m_events.clear();
    sync();
}

TerminalModel::~TerminalModel()
{
    stopParser();
}

void TerminalModel::write(QByteArrayView bytes)
{
    bool queued = false;
    {
        std::lock_guard queue(m_queueLock);
        queued = !m_queue.empty();
    }
    // Only this thread adds to the queue: found empty, it stays empty.
    if (queued) {
        enqueue(bytes.toByteArray());
        return;
    }
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->write(bytes.data(), size_t(bytes.size()));
    }
    sync();
}

void TerminalModel::writeText(const QString &text)
{
    write(QByteArrayView(text.toUtf8()));
}

void TerminalModel::enqueue(QByteArray chunk)
{
    if (chunk.isEmpty())
        return;
    m_enqueuedBytes += chunk.size();
    m_queuedBytes += chunk.size();
    {
        std::lock_guard queue(m_queueLock);
        m_queue.push_back(std::move(chunk));
    }
    m_queueFilled.notify_one();
    startParser();
}

void TerminalModel::flush()
{
    {
        std::lock_guard lock(m_emulatorLock);
        drainQueue();
    }
    sync();
}

void TerminalModel::drainQueue()
{
    for (;;) {
        QByteArray chunk;
        qsizetype offset = 0;
        {
            std::lock_guard queue(m_queueLock);
            if (m_queue.empty())
                return;
            chunk = m_queue.front();
            offset = m_queueOffset;
        }
        m_emulator->write(chunk.constData() + offset, size_t(chunk.size() - offset));
        std::lock_guard queue(m_queueLock);
        m_parsedBytes += chunk.size() - offset;
        m_queue.pop_front();
        m_queueOffset = 0;
    }
}

void TerminalModel::startParser()
{
    if (!m_parser.joinable())
        m_parser = std::thread([this] { parseQueued(); });
}

void TerminalModel::stopParser()
{
    if (!m_parser.joinable())
        return;
    {
        std::lock_guard queue(m_queueLock);
        m_stopping = true;
    }
    m_queueFilled.notify_all();
    m_parser.join();
}

// The parser's thread: interprets the queue a slice at a time, letting go of the emulator in
// between so that a key press or a paint never waits longer than one slice.
void TerminalModel::parseQueued()
{
    for (;;) {
        {
            std::unique_lock queue(m_queueLock);
            m_queueFilled.wait(queue, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
        }
        if (const bool background = m_inBackground; background != m_parserInBackground) {
            m_parserInBackground = background;
            runInBackground(background);
        }
        bool drained = false;
        {
            std::lock_guard lock(m_emulatorLock);
            QByteArray chunk;
            qsizetype offset = 0;
            {
                std::lock_guard queue(m_queueLock);
                if (m_queue.empty()) // flushed by the model's thread meanwhile
                    continue;
                chunk = m_queue.front();
                offset = m_queueOffset;
            }
            const qsizetype length = std::min(sliceBytes, chunk.size() - offset);
            m_emulator->write(chunk.constData() + offset, size_t(length));
            std::lock_guard queue(m_queueLock);
            m_parsedBytes += length;
            m_queueOffset += length;
            if (m_queueOffset == chunk.size()) {
                m_queue.pop_front();
                m_queueOffset = 0;
            }
            drained = m_queue.empty();
        }
        const qint64 now = monotonicNs();
        const bool due
            = drained || m_syncMissed.exchange(false) || now - m_lastPostNs >= syncIntervalNs;
        if (due && !m_syncPosted.exchange(true)) {
            m_lastPostNs = now;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_syncPosted = false;
                    sync(false);
                },
                Qt::QueuedConnection);
        }
    }
}

void TerminalModel::post(std::function<void()> event)
{
    m_events.push_back(std::move(event));
}

void TerminalModel::sync(bool wait)
{
    std::vector<std::function<void()>> events;
    bool changed = false;
    qint64 parsed = 0;
    {
        // A parser that lost its processor while holding the lock would stall the window.
        std::unique_lock lock(m_emulatorLock, std::defer_lock);
        if (wait) {
            lock.lock();
        } else if (!lock.try_lock()) {
            m_syncMissed = true; // the parser is in a slice and posts again after it
            return;
        }
        const TerminalEmulator &emulator = *m_emulator;
        const bool screenChanged = m_emulator->takeChanged();
        if (m_emulator->scrolledOff().size() > 0) {
            m_emulator->scrolledOff().moveInto(m_history);
            changed = true;
        }
        if (screenChanged || m_screen.empty()) {
            changed = true;
            const int rows = emulator.rows();
            const bool reshaped = rows != int(m_screen.size()) || emulator.columns() != m_columns
                                  || emulator.isAltScreen() != m_altScreen
                                  || emulator.isReverseVideo() != m_reverseVideo;
            m_screen.resize(size_t(rows));
            if (reshaped)
                m_changedRows.assign(size_t(rows), true);
            for (int row = 0; row < rows; ++row) {
                const TerminalLine &source = emulator.line(row);
                TerminalLine &target = m_screen[size_t(row)];
                if (target.size() == source.size()
                    && std::memcmp(static_cast<const void *>(target.data()),
                                   static_cast<const void *>(source.data()),
                                   source.size() * sizeof(TerminalCell))
                           == 0)
                    continue;
                target = source;
                m_changedRows[size_t(row)] = true;
            }
            const TerminalPosition cursor = emulator.cursor();
            if (cursor != m_cursor || emulator.isCursorVisible() != m_cursorVisible) {
                for (const int row : {m_cursor.row, cursor.row})
                    if (row >= 0 && row < rows)
                        m_changedRows[size_t(row)] = true;
            }
            m_columns = emulator.columns();
            m_cursor = cursor;
            m_cursorVisible = emulator.isCursorVisible();
            m_altScreen = emulator.isAltScreen();
            m_reverseVideo = emulator.isReverseVideo();
            m_mouseMode = emulator.mouseMode();
            m_title = emulator.title();
        }
        m_linesAbove = emulator.linesAbove();
        events.swap(m_events);
        std::lock_guard queue(m_queueLock);
        parsed = m_parsedBytes;
    }
    const qint64 queued = m_enqueuedBytes - parsed;
    const bool shrunk = queued < m_queuedBytes;
    m_queuedBytes = queued;
    for (const std::function<void()> &event : events)
        event();
    if (changed)
        Q_EMIT contentChanged();
    if (shrunk)
        Q_EMIT queueShrunk(queued);
}

std::vector<bool> TerminalModel::takeChangedRows()
{
    std::vector<bool> rows(m_screen.size(), false);
    rows.swap(m_changedRows);
    rows.resize(m_screen.size(), true);
    return rows;
}

TerminalLine TerminalModel::line(int row) const
{
    if (row >= 0 && row < rows())
        return m_screen[size_t(row)];
    if (row < 0 && -row <= m_history.size())
        return m_history.line(-row - 1);
    return {};
}

void TerminalModel::resize(int columns, int rows, int pixelWidth, int pixelHeight)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (columns == this->columns() && rows == this->rows())
        return;
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->scrolledOff().moveInto(m_history);
        m_emulator->resize(rows, columns, m_history);
    }
    sync();
    Q_EMIT sizeChanged(columns, rows, pixelWidth, pixelHeight);
}

TerminalCell TerminalModel::cell(int row, int column) const
{
    if (row < 0 && -row <= m_history.size())
        return m_history.cell(-row - 1, column);
    if (row < 0 || row >= rows() || column < 0 || column >= int(m_screen[size_t(row)].size()))
        return {};
    return m_screen[size_t(row)][size_t(column)];
}

QString TerminalModel::lineText(int row) const
{
    return text({row, 0}, {row, columns() - 1});
}

QString TerminalModel::text(TerminalPosition from, TerminalPosition to) const
{
    if (to < from)
        std::swap(from, to);
    QString result;
    for (int row = from.row; row <= to.row; ++row) {
        const TerminalLine cells = line(row);
        const int first = row == from.row ? from.column : 0;
        const int last = row == to.row ? to.column : columns() - 1;
        int end = std::min(last + 1, int(cells.size()));
        while (end > first && !hasText(cells[size_t(end - 1)]))
            --end;
        for (int column = first; column < end; ++column)
            appendCell(result, cells[size_t(column)]);
        if (row != to.row && !(last == columns() - 1 && isWrapped(cells, columns())))
            result += QLatin1Char('\n');
    }
    return result;
}

void TerminalModel::clearAltScreen()
{
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->clearAltScreen();
    }
    sync();
}

bool TerminalModel::sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const KeyStroke stroke = KeyMapping::map(qtKey, modifiers, text);
    if (stroke.vtermKey != 0) {
        {
            std::lock_guard lock(m_emulatorLock);
            m_emulator->key(stroke.vtermKey, stroke.modifiers);
        }
        sync();
    } else if (!stroke.bytes.isEmpty())
        Q_EMIT input(stroke.bytes);
    return !stroke.isEmpty();
}

void TerminalModel::sendText(const QString &text)
{
    if (!text.isEmpty())
        Q_EMIT input(text.toUtf8());
}

QString TerminalModel::pasteText(const QString &text)
{
    // Terminals send Enter as CR.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // Dropped one by one, never by pattern: removing a marker could join its neighbours into
    // a new one.
    normalized.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\r')
            return false;
        return u < 0x20 || (u >= 0x80 && u <= 0x9f);
    });
    return normalized;
}

void TerminalModel::paste(const QString &text)
{
    const QString sent = pasteText(text);
    if (sent.isEmpty())
        return;
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->startPaste();
        post([this, bytes = sent.toUtf8()] { Q_EMIT input(bytes); });
        m_emulator->endPaste();
    }
    sync();
}

// libvterm reports buttons even to a program that never asked for the mouse.
void TerminalModel::sendMouseMove(TerminalPosition at, Qt::KeyboardModifiers modifiers)
{
    if (mouseMode() == MouseMode::None)
        return;
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->mouseMove(at.row, at.column, modifierBits(modifiers));
    }
    sync();
}

void TerminalModel::sendMouseButton(int button,
                                    bool pressed,
                                    TerminalPosition at,
                                    Qt::KeyboardModifiers modifiers)
{
    if (mouseMode() == MouseMode::None)
        return;
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->mouseMove(at.row, at.column, modifierBits(modifiers));
        m_emulator->mouseButton(button, pressed, modifierBits(modifiers));
    }
    sync();
}

void TerminalModel::setFocused(bool focused)
{
    if (m_inBackground.exchange(!focused) == focused)
        Q_EMIT focusChanged(focused);
    {
        std::lock_guard lock(m_emulatorLock);
        m_emulator->setFocused(focused);
    }
    sync();
}

} // namespace corvane::term
