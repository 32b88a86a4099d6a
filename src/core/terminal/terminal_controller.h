#pragma once

#include "core/app/lifecycle.h"
#include "core/ssh/session_reconnector.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace corvane::term {
class TerminalModel;
class TerminalViewController;
} // namespace corvane::term

namespace corvane::core {

class EncryptionService;
class Navigator;
class SSHService;
class StorageService;

// One visit of the terminal page: connects the shared SSH service to the server named by the
// route's argument, opens an interactive shell, and joins it to a terminal model. The shell's
// output streams into the model as raw bytes (so a character split between two chunks arrives
// whole); every key press and size change of the model goes back to the shell.
//
// When the connection drops, the terminal says so and the reconnector brings the session back:
// a new shell of the view's size continues in the same terminal, whose screen and scroll-back
// stay as they were.
class TerminalController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalController)
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    TerminalController(SSHService &ssh,
                       StorageService &storage,
                       EncryptionService &vault,
                       Navigator &navigator,
                       QString serverId,
                       QObject *parent = nullptr);
    ~TerminalController() override;

    QString serverId() const { return m_serverId; }
    bool isConnected() const { return m_isConnected; }
    bool isLoading() const { return m_isLoading; }
    // Built in onInit; what the view shows.
    term::TerminalModel *terminal() const { return m_terminal.get(); }
    // The view's selection; gone once the page has closed.
    term::TerminalViewController *viewController() const { return m_viewController.get(); }

    // Builds the terminal and starts connecting.
    void onInit() override;
    // Stops listening to the shell and disconnects.
    void onClose() override;

    // Connects (again), opens a new shell and streams its output into the terminal. Failures
    // are written into the terminal in red; this never throws.
    QCoro::Task<void> connect();

    // Whether the shell is running a program in the foreground (anything but the login shell
    // itself waiting at its prompt), asked over another channel of the same connection so
    // that nothing is typed into the shell. False when not connected or the answer cannot be
    // had, so that a failed check never keeps a terminal from closing.
    QCoro::Task<bool> runsForegroundProgram();

    // Retries after a dropped connection; the page shows its state and offers its actions.
    SessionReconnector &reconnector() { return m_reconnector; }

Q_SIGNALS:
    void isConnectedChanged(bool connected);
    void isLoadingChanged(bool loading);

private:
    void setConnected(bool connected);
    void setLoading(bool loading);
    void subscribeOutput();
    void cancelOutputSubscription();
    void showOutput(const QByteArray &chunk);
    void showOutputError(const QString &reason);
    void onConnectionLost(const QString &reason);
    QCoro::Task<void> reopenShell();
    void dropReconnectAttempt();
    void resumeOutputIfCaughtUp(qint64 stillQueued);
    void sendInput(const QByteArray &bytes);
    void resizeShell(int columns, int rows);
    void sendFirstSize();

    SSHService &m_ssh;
    StorageService &m_storage;
    EncryptionService &m_vault;
    Navigator &m_navigator;
    QString m_serverId;
    std::unique_ptr<term::TerminalModel> m_terminal;
    std::unique_ptr<term::TerminalViewController> m_viewController;
    QList<QMetaObject::Connection> m_outputSubscription;
    QTimer m_firstResize; // the terminal's size goes to a new shell a moment after it opens
    // Output of a shell that is still being announced waits here for the success line.
    QList<QByteArray> m_heldOutput;
    bool m_holdingOutput = false;
    bool m_outputPaused = false; // the shell was asked to hold its output back
    quint64 m_attempt = 0;       // the connect() whose outcome still counts
    bool m_isConnected = false;
    bool m_isLoading = true;
    SessionReconnector m_reconnector;
};

} // namespace corvane::core
