#pragma once

#include <QCoro/QCoroTask>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

#include <sys/types.h>

class QLocalServer;

namespace corvane::core {

// Keeps one running copy of the program per data folder: two copies would each rewrite the
// whole store and undo each other's changes. The first copy locks the folder and listens for
// later ones, which only ask it to come to the front.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Outcome {
        first,          // this copy holds the lock; later copies reach it
        alreadyRunning, // another living copy holds the lock
        unavailable,    // the folder cannot be locked at all (no right to write there)
    };

    explicit SingleInstance(QString dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data folder's lock without waiting. A lock left by a copy that died is taken
    // over.
    Outcome acquire();
    // Asks the copy holding the lock to bring its window to the front and to follow the given
    // command-line arguments (without the program name); false when it could not be reached in
    // time.
    QCoro::Task<bool> activateRunning(QStringList arguments = {},
                                      std::chrono::milliseconds timeout = std::chrono::seconds(2));

    QString lockFilePath() const;
    // The full path of the local socket, one per data folder, so installations with their own
    // folder (as tests have) never reach each other. It lies in the user's private runtime
    // folder, or in the data folder when there is none: a name in a shared folder such as /tmp
    // could be taken first by another user, who would then receive the later copies' requests.
    static QString serverNameFor(const QString &dataDir);

    // The user a copy at the other end must run as, on either side; the current one unless a
    // test says otherwise.
    void setTrustedUid(uid_t uid) { m_trustedUid = uid; }

Q_SIGNALS:
    // A later copy asked this one to come to the front, with the arguments it was started with
    // (empty for none).
    void activationRequested(const QStringList &arguments);

private:
    void listen();
    void serveConnection();
    bool isTrusted(qintptr socketDescriptor) const;

    QString m_dataDir;
    // Locked with flock(2): the kernel lets go when the process ends, however it ends, so no
    // stale lock is ever left, and nothing has to reach the disk before the window shows.
    QFile m_lockFile;
    bool m_locked = false;
    QLocalServer *m_server = nullptr;
    uid_t m_trustedUid;
};

} // namespace corvane::core
