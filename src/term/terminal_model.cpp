#include "term/terminal_model.h"

#include "term/key_mapping.h"

#include <QElapsedTimer>

#include <algorithm>

namespace corvane::term {

namespace {

// How long one turn of the event loop may spend on queued output before it lets the window
// paint and take input again; and how much it interprets between looks at the clock.
constexpr qint64 sliceNanoseconds = 10'000'000;
constexpr qsizetype sliceBytes = 64 * 1024;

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

} // namespace

TerminalModel::TerminalModel(int columns, int rows, int scrollbackLines, QObject *parent)
    : QObject(parent)
{
    TerminalEmulator::Events events;
    events.output = [this](const char *bytes, size_t length) {
        Q_EMIT input(QByteArray(bytes, qsizetype(length)));
    };
    events.bell = [this] { Q_EMIT bell(); };
    events.title = [this](const QString &title) { Q_EMIT titleChanged(title); };
    events.altScreen = [this](bool active) { Q_EMIT altScreenChanged(active); };
    m_emulator = std::make_unique<TerminalEmulator>(
        std::max(rows, 1), std::max(columns, 1), scrollbackLines, std::move(events));
    m_emulator->takeChanged();

    m_queueTimer.setSingleShot(true);
    m_queueTimer.setInterval(0);
    QObject::connect(&m_queueTimer, &QTimer::timeout, this, &TerminalModel::interpretQueued);
}

TerminalModel::~TerminalModel() = default;

void TerminalModel::write(QByteArrayView bytes)
{
    if (!m_queue.empty()) {
        enqueue(bytes.toByteArray());
        return;
    }
    interpret(bytes.data(), bytes.size());
    notifyIfChanged();
}

void TerminalModel::writeText(const QString &text)
{
    write(QByteArrayView(text.toUtf8()));
}

void TerminalModel::enqueue(QByteArray chunk)
{
    if (chunk.isEmpty())
        return;
    m_queuedBytes += chunk.size();
    m_queue.push_back(std::move(chunk));
    if (!m_queueTimer.isActive())
        m_queueTimer.start();
}

void TerminalModel::flush()
{
    m_queueTimer.stop();
    while (!m_queue.empty()) {
        const QByteArray chunk = std::move(m_queue.front());
        m_queue.pop_front();
        interpret(chunk.constData() + m_queueOffset, chunk.size() - m_queueOffset);
        m_queueOffset = 0;
    }
    const bool hadQueue = std::exchange(m_queuedBytes, 0) > 0;
    notifyIfChanged();
    if (hadQueue)
        Q_EMIT queueShrunk(0);
}

void TerminalModel::interpretQueued()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_queue.empty() && clock.nsecsElapsed() < sliceNanoseconds) {
        const QByteArray &chunk = m_queue.front();
        const qsizetype length = std::min(sliceBytes, chunk.size() - m_queueOffset);
        interpret(chunk.constData() + m_queueOffset, length);
        m_queueOffset += length;
        m_queuedBytes -= length;
        if (m_queueOffset == chunk.size()) {
            m_queue.pop_front();
            m_queueOffset = 0;
        }
    }
    if (!m_queue.empty())
        m_queueTimer.start();
    notifyIfChanged();
    Q_EMIT queueShrunk(m_queuedBytes);
}

void TerminalModel::interpret(const char *bytes, qsizetype length)
{
    if (length > 0)
        m_emulator->write(bytes, size_t(length));
}

void TerminalModel::notifyIfChanged()
{
    if (m_emulator->takeChanged())
        Q_EMIT contentChanged();
}

void TerminalModel::resize(int columns, int rows, int pixelWidth, int pixelHeight)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (columns == this->columns() && rows == this->rows())
        return;
    m_emulator->resize(rows, columns);
    notifyIfChanged();
    Q_EMIT sizeChanged(columns, rows, pixelWidth, pixelHeight);
}

TerminalCell TerminalModel::cell(int row, int column) const
{
    const TerminalLine &cells = line(row);
    if (column < 0 || column >= int(cells.size()))
        return {};
    return cells[size_t(column)];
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
        const TerminalLine &cells = line(row);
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
    m_emulator->clearAltScreen();
    notifyIfChanged();
}

bool TerminalModel::sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const KeyStroke stroke = KeyMapping::map(qtKey, modifiers, text);
    if (stroke.vtermKey != 0)
        m_emulator->key(stroke.vtermKey, stroke.modifiers);
    else if (!stroke.bytes.isEmpty())
        Q_EMIT input(stroke.bytes);
    return !stroke.isEmpty();
}

void TerminalModel::sendText(const QString &text)
{
    if (!text.isEmpty())
        Q_EMIT input(text.toUtf8());
}

void TerminalModel::paste(const QString &text)
{
    if (text.isEmpty())
        return;
    // Terminals send Enter as CR; a pasted end marker must not end the paste early.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    normalized.remove(QLatin1String("\x1b[201~"));
    m_emulator->startPaste();
    Q_EMIT input(normalized.toUtf8());
    m_emulator->endPaste();
}

// libvterm reports buttons even to a program that never asked for the mouse.
void TerminalModel::sendMouseMove(TerminalPosition at, Qt::KeyboardModifiers modifiers)
{
    if (mouseMode() == MouseMode::None)
        return;
    m_emulator->mouseMove(at.row, at.column, modifierBits(modifiers));
}

void TerminalModel::sendMouseButton(int button,
                                    bool pressed,
                                    TerminalPosition at,
                                    Qt::KeyboardModifiers modifiers)
{
    if (mouseMode() == MouseMode::None)
        return;
    m_emulator->mouseMove(at.row, at.column, modifierBits(modifiers));
    m_emulator->mouseButton(button, pressed, modifierBits(modifiers));
}

void TerminalModel::setFocused(bool focused)
{
    m_emulator->setFocused(focused);
}

} // namespace corvane::term
