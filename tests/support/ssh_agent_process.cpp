/*
 * Runs a private ssh-agent for one test, together with the OpenSSH tools that feed it. The
 * constructor starts the agent in the foreground on a socket in the given directory and polls
 * until that socket exists. add runs ssh-add against that socket only, and the destructor stops
 * the agent. Failures surface as core::Failure carrying the tool's own output.
 */
#include "support/ssh_agent_process.h"

#include "core/app/failure.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

namespace corvane::test {

namespace {

using core::Failure;

constexpr int agentStartLimitMs = 10'000;
constexpr int toolLimitMs = 30'000;

// Runs an OpenSSH tool to its end; its output is the failure text when it does not succeed.
void runSshTool(QProcess &tool, const QString &program, const QStringList &arguments)
{
    // Merging the channels lets readAll return stdout and stderr together as the failure text.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForStarted(toolLimitMs))
        throw Failure(program + QStringLiteral(" did not start: ") + tool.errorString());
    // Closing stdin gives any prompt an immediate end of input instead of a wait.
    tool.closeWriteChannel();
    // A timeout, a crash and a non-zero exit code all count as failure.
    if (!tool.waitForFinished(toolLimitMs) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        throw Failure(program + QStringLiteral(" failed: ")
                      + QString::fromLocal8Bit(tool.readAll()).trimmed());
}

} // namespace

SshAgentProcess::SshAgentProcess(const QString &directory)
    : m_socketPath(directory + QStringLiteral("/agent.sock"))
{
    // The agent's stdout is discarded, while its stderr passes through to the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // -D keeps the agent in the foreground, so m_process is the agent itself and ending it ends
    // the agent; -a sets the socket path.
    m_process.start(QStringLiteral("ssh-agent"),
                    {QStringLiteral("-D"), QStringLiteral("-a"), m_socketPath});
    if (!m_process.waitForStarted(agentStartLimitMs))
        throw Failure(QStringLiteral("ssh-agent did not start: ") + m_process.errorString());
    // The agent creates its socket once it listens; nothing else announces that it is ready.
    const QDeadlineTimer deadline(agentStartLimitMs);
    while (!QFileInfo::exists(m_socketPath)) {
        // Polling stops early if the agent exits before its socket appears.
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            throw Failure(QStringLiteral("ssh-agent did not open ") + m_socketPath);
        QThread::msleep(20);
    }
}

SshAgentProcess::~SshAgentProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate comes first; kill follows only if the agent is still running after the limit.
    m_process.terminate();
    if (!m_process.waitForFinished(toolLimitMs)) {
        m_process.kill();
        m_process.waitForFinished(toolLimitMs);
    }
}

void SshAgentProcess::add(const QString &keyPath)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The socket goes only into the child's environment.
    environment.insert(QStringLiteral("SSH_AUTH_SOCK"), m_socketPath);
    // A key that wanted a passphrase must fail here rather than wait for one.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("SSH_ASKPASS"));
    tool.setProcessEnvironment(environment);
    runSshTool(tool, QStringLiteral("ssh-add"), {QStringLiteral("-q"), keyPath});
}

void SshAgentProcess::generateKey(const QString &path)
{
    QProcess tool;
    // The empty string after -N asks for no passphrase.
    runSshTool(tool,
               QStringLiteral("ssh-keygen"),
               {QStringLiteral("-q"),
                QStringLiteral("-t"),
                QStringLiteral("ed25519"),
                QStringLiteral("-N"),
                QString(),
                QStringLiteral("-C"),
                QStringLiteral("stranger"),
                QStringLiteral("-f"),
                path});
}

} // namespace corvane::test
