#include "core/terminal/terminal_controller.h"

#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/servers/server_connector.h"
#include "core/ssh/ssh_service.h"
#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"

#include <QLoggingCategory>
#include <QPointer>

namespace corvane::core {

namespace {

Q_LOGGING_CATEGORY(lcTerminal, "corvane.terminal")

// The shell's size, once the view has settled, follows this long after it opened.
constexpr std::chrono::milliseconds firstResizeDelay{500};

// Output waiting for the terminal beyond which the shell is asked to hold the rest back, and
// below which it may send again: memory stays flat under a flood, and what is on screen is
// never far behind the shell, so Ctrl+C shows its effect at once.
constexpr qint64 pauseAboveBytes = 1024 * 1024;
constexpr qint64 resumeBelowBytes = 256 * 1024;

// Every channel of one connection is served by the same server process: the parent of this
// command is the parent of the login shell too. That shell is the child of it that owns a
// terminal; the command prints each process of that terminal's foreground group other than
// the shell itself. Run by /bin/sh whatever the login shell is, and kept on one line for
// shells that take no line break inside quotes.
const QString foregroundCheckCommand
    = QStringLiteral(R"(exec /bin/sh -c 'list=$(ps -A -o pid=,ppid=,tty=) || exit 1; )"
                     R"(printf "%s\n" "$list" | while read -r pid ppid tty; do )"
                     R"([ "$ppid" = "$PPID" ] || continue; )"
                     R"(case "$tty" in ""|"?"|"??"|"-") continue ;; esac; )"
                     R"(ps -o pid=,stat=,comm= -t "$tty" | while read -r p stat comm; do )"
                     R"(case "$stat" in *+*) [ "$p" = "$pid" ] || echo "$p $comm" ;; esac; )"
                     R"(done; done')");

// A check that takes longer is given up: closing the terminal must not wait on it.
constexpr std::chrono::milliseconds foregroundCheckTimeout{5000};

const QString connectingText = QStringLiteral("\x1b[32mConnecting to server...\x1b[0m\r\n");
const QString connectedText = QStringLiteral("\x1b[32m✓ Connected successfully!\x1b[0m\r\n");
const QString reconnectedText = QStringLiteral("\x1b[32m✓ Reconnected\x1b[0m\r\n");

QString errorText(const QString &what, const QString &detail)
{
    return QStringLiteral("\r\n\x1b[31m[Error] %1: %2\x1b[0m\r\n").arg(what, detail);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

TerminalController::TerminalController(SSHService &ssh,
                                       StorageService &storage,
                                       EncryptionService &vault,
                                       Navigator &navigator,
                                       QString serverId,
                                       QObject *parent)
    : QObject(parent)
    , m_ssh(ssh)
    , m_storage(storage)
    , m_vault(vault)
    , m_navigator(navigator)
    , m_serverId(std::move(serverId))
    , m_viewController(std::make_unique<term::TerminalViewController>())
    , m_reconnector([this] { return reopenShell(); })
{
    QObject::connect(&m_reconnector,
                     &SessionReconnector::stopped,
                     this,
                     &TerminalController::dropReconnectAttempt);
    m_firstResize.setSingleShot(true);
    m_firstResize.setInterval(firstResizeDelay);
    QObject::connect(&m_firstResize, &QTimer::timeout, this, &TerminalController::sendFirstSize);
}

TerminalController::~TerminalController()
{
    cancelOutputSubscription();
}

void TerminalController::onInit()
{
    m_terminal = std::make_unique<term::TerminalModel>();
    QObject::connect(m_terminal.get(),
                     &term::TerminalModel::queueShrunk,
                     this,
                     &TerminalController::resumeOutputIfCaughtUp);
    QObject::connect(
        m_terminal.get(), &term::TerminalModel::input, this, &TerminalController::sendInput);
    // The terminal being typed into comes first on a busy machine: the others read their output
    // in the background.
    QObject::connect(m_terminal.get(),
                     &term::TerminalModel::focusChanged,
                     this,
                     [this](bool focused) { m_ssh.setInBackground(!focused); });
    QObject::connect(m_terminal.get(),
                     &term::TerminalModel::sizeChanged,
                     this,
                     [this](int columns, int rows, int, int) { resizeShell(columns, rows); });
    connect();
}

void TerminalController::onClose()
{
    cancelOutputSubscription();
    m_firstResize.stop();
    m_reconnector.cancel();
    // A connect still under way finds its attempt outdated and leaves the terminal alone.
    ++m_attempt;
    m_ssh.disconnect();
    m_viewController.reset();
}

QCoro::Task<void> TerminalController::connect()
{
    QPointer<TerminalController> self(this);
    const quint64 attempt = ++m_attempt;
    m_firstResize.stop();
    const auto current = [&self, attempt] { return self && self->m_attempt == attempt; };
    // Connecting by hand replaces whatever retrying was under way.
    m_reconnector.cancel();
    setLoading(true);
    m_terminal->writeText(connectingText);
    QString failure;
    try {
        auto connecting = connectToServer(m_ssh, m_storage, m_vault, m_serverId);
        co_await connecting;
        if (!current())
            co_return;
        // Listening from before the shell starts keeps its greeting; the output waits for the
        // success line so that it comes first.
        subscribeOutput();
        m_holdingOutput = true;
        auto starting = m_ssh.startInteractiveShell();
        co_await starting;
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!current())
        co_return;
    m_holdingOutput = false;
    if (!failure.isEmpty()) {
        m_heldOutput.clear();
        m_terminal->writeText(errorText(QStringLiteral("Connection failed"), failure));
        qCDebug(lcTerminal).noquote() << QStringLiteral("Connection error: ") + failure;
        setLoading(false);
        co_return;
    }
    setConnected(true);
    setLoading(false);
    m_terminal->writeText(connectedText);
    for (QByteArray &chunk : m_heldOutput)
        m_terminal->enqueue(std::move(chunk));
    m_heldOutput.clear();
    m_firstResize.start();
}

// The reconnector's attempt: a new connection and a shell of the view's size, announced by a
// short line below what the old shell left on the screen. Throws what stopped it.
QCoro::Task<void> TerminalController::reopenShell()
{
    QPointer<TerminalController> self(this);
    const quint64 attempt = ++m_attempt;
    const auto current = [&self, attempt] { return self && self->m_attempt == attempt; };
    const int columns
        = m_terminal->columns() > 0 ? m_terminal->columns() : SSHService::defaultShellColumns;
    const int rows = m_terminal->rows() > 0 ? m_terminal->rows() : SSHService::defaultShellRows;
    std::exception_ptr failure;
    try {
        auto connecting = connectToServer(m_ssh, m_storage, m_vault, m_serverId);
        co_await connecting;
        if (!current())
            throw Failure(QStringLiteral("The terminal was closed"));
        subscribeOutput();
        m_holdingOutput = true;
        auto starting = m_ssh.startInteractiveShell(columns, rows);
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (current()) {
        m_holdingOutput = false;
        if (failure)
            m_heldOutput.clear();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!current())
        throw Failure(QStringLiteral("The terminal was closed"));
    setConnected(true);
    m_terminal->writeText(reconnectedText);
    for (QByteArray &chunk : m_heldOutput)
        m_terminal->enqueue(std::move(chunk));
    m_heldOutput.clear();
    // The view may have changed its size while the attempt ran.
    sendFirstSize();
}

QCoro::Task<bool> TerminalController::runsForegroundProgram()
{
    if (!m_isConnected || !m_ssh.isShellActive()) {
        qCDebug(lcTerminal).noquote() << QStringLiteral("Foreground check skipped: not connected");
        co_return false;
    }
    const QPointer<TerminalController> self(this);
    CommandOptions options;
    options.timeout = foregroundCheckTimeout;
    options.separateErrorOutput = true;
    CommandResult result;
    try {
        auto running = m_ssh.runCommand(foregroundCheckCommand, options);
        result = co_await running;
    } catch (const std::exception &error) {
        qCDebug(lcTerminal).noquote()
            << QStringLiteral("Foreground check failed: ") + failureText(error);
        co_return false;
    }
    if (!self)
        co_return false;
    if (result.exitStatus != 0) {
        qCDebug(lcTerminal).noquote()
            << QStringLiteral("Foreground check failed: exit status %1 %2")
                   .arg(result.exitStatus)
                   .arg(result.errorOutput.trimmed());
        co_return false;
    }
    QStringList programs;
    for (const QString &line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "<pid> <command name>"
        const QString name = line.trimmed().section(QLatin1Char(' '), 1).trimmed();
        if (!name.isEmpty())
            programs << name;
    }
    if (!programs.isEmpty())
        qCDebug(lcTerminal).noquote()
            << QStringLiteral("Foreground program: ") + programs.join(QStringLiteral(", "));
    co_return !programs.isEmpty();
}

// Stopping while an attempt runs: its connection is not wanted any more.
void TerminalController::dropReconnectAttempt()
{
    ++m_attempt;
    m_holdingOutput = false;
    m_heldOutput.clear();
    m_ssh.disconnect();
}

void TerminalController::onConnectionLost(const QString &reason)
{
    showOutputError(reason);
    if (!m_isConnected)
        return;
    m_firstResize.stop();
    setConnected(false);
    m_reconnector.connectionLost(reason);
}

void TerminalController::sendFirstSize()
{
    if (m_isConnected && m_terminal->columns() > 0 && m_terminal->rows() > 0)
        m_ssh.resizeTerminal(m_terminal->columns(), m_terminal->rows());
}

void TerminalController::setConnected(bool connected)
{
    publish(this, m_isConnected, connected, &TerminalController::isConnectedChanged);
}

void TerminalController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &TerminalController::isLoadingChanged);
}

void TerminalController::subscribeOutput()
{
    cancelOutputSubscription();
    m_outputPaused = false; // a new shell starts out sending
    m_outputSubscription << QObject::connect(
        &m_ssh, &SSHService::rawOutput, this, &TerminalController::showOutput)
                         << QObject::connect(&m_ssh,
                                             &SSHService::connectionLost,
                                             this,
                                             &TerminalController::onConnectionLost);
}

void TerminalController::cancelOutputSubscription()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_outputSubscription))
        QObject::disconnect(connection);
    m_outputSubscription.clear();
    m_heldOutput.clear();
}

// Bytes go to the terminal as they came: the emulator decodes UTF-8 across chunk boundaries.
void TerminalController::showOutput(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    if (m_holdingOutput)
        m_heldOutput << chunk;
    else
        m_terminal->enqueue(chunk);
    if (!m_outputPaused && m_terminal->queuedBytes() > pauseAboveBytes) {
        m_outputPaused = true;
        m_ssh.pauseOutput(true);
    }
}

void TerminalController::resumeOutputIfCaughtUp(qint64 stillQueued)
{
    if (m_outputPaused && stillQueued < resumeBelowBytes) {
        m_outputPaused = false;
        m_ssh.pauseOutput(false);
    }
}

void TerminalController::showOutputError(const QString &reason)
{
    // Queued behind the output that came before it.
    m_terminal->enqueue(errorText(QStringLiteral("SSH output error"), reason).toUtf8());
    qCDebug(lcTerminal).noquote() << QStringLiteral("SSH Output Error: ") + reason;
}

void TerminalController::sendInput(const QByteArray &bytes)
{
    const bool shellActive = m_ssh.isShellActive();
    if (!m_isConnected || !shellActive) {
        qCDebug(lcTerminal).noquote()
            << QStringLiteral("❌ Cannot send: connected=%1, shellActive=%2")
                   .arg(flag(m_isConnected), flag(shellActive));
        return;
    }
    qCDebug(lcTerminal).noquote() << QStringLiteral("📤 Sending %1 bytes to SSH").arg(bytes.size());
    m_ssh.sendRawBytes(bytes);
}

void TerminalController::resizeShell(int columns, int rows)
{
    qCDebug(lcTerminal).noquote()
        << QStringLiteral("📏 Terminal resize: %1x%2").arg(columns).arg(rows);
    if (m_isConnected)
        m_ssh.resizeTerminal(columns, rows);
}

} // namespace corvane::core
