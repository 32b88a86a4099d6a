// OpenSSH user certificates: a test CA signs a fresh user key (which no authorized_keys
// lists), and a private sshd trusts the CA. The key and its certificate are stored as a form
// or an import would store them (in the vault) and the connect sequence offers them; a
// certificate the server cannot take says why.
#include "core/servers/server_connector.h"
#include "core/servers/server_draft.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/local_data.h"
#include "support/private_sshd.h"
#include "support/read_file.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QProcess>
#include <QTest>

using corvane::core::ServerDraft;
using corvane::core::SSHService;

namespace corvane::test {

namespace {

void sshKeygen(const QStringList &arguments)
{
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), arguments);
    if (!keygen.waitForFinished(30000) || keygen.exitCode() != 0)
        throw core::Failure(QStringLiteral("ssh-keygen %1 failed: %2")
                                .arg(arguments.join(QLatin1Char(' ')),
                                     QString::fromUtf8(keygen.readAllStandardError())));
}

} // namespace

class TestSshCertificates final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_keys;
    std::optional<PrivateSshd> m_sshd;

    QString keyFile(const QString &name) const { return m_keys.filePath(name); }

    // A new ed25519 key pair in the key folder.
    void makeKey(const QString &name)
    {
        sshKeygen({QStringLiteral("-q"),
                   QStringLiteral("-t"),
                   QStringLiteral("ed25519"),
                   QStringLiteral("-N"),
                   QString(),
                   QStringLiteral("-f"),
                   keyFile(name)});
    }

    // Signs the key's public half for the test account; "<name>-cert.pub" holds the result.
    void sign(const QString &name, const QString &validity)
    {
        sshKeygen({QStringLiteral("-q"),
                   QStringLiteral("-s"),
                   keyFile(QStringLiteral("ca")),
                   QStringLiteral("-I"),
                   QStringLiteral("corvane-test-") + name,
                   QStringLiteral("-n"),
                   m_servers->sshUser(),
                   QStringLiteral("-V"),
                   validity,
                   keyFile(name + QStringLiteral(".pub"))});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        makeKey(QStringLiteral("ca"));
        makeKey(QStringLiteral("user"));
        makeKey(QStringLiteral("other"));
        m_sshd.emplace(*m_servers);
        m_sshd->configure("TrustedUserCAKeys " + keyFile(QStringLiteral("ca.pub")).toUtf8());
        m_sshd->start();
    }

    // Columns: the window the CA signs for, whether the certificate is the other key's, and
    // what the connection error must say (empty: logs in).
    void certificateIsOfferedWithTheKey_data()
    {
        QTest::addColumn<QString>("validity");
        QTest::addColumn<bool>("otherKeys");
        QTest::addColumn<QStringList>("failureSays");

        QTest::newRow("valid") << QStringLiteral("-5m:+1h") << false << QStringList();
        QTest::newRow("expired") << QStringLiteral("-2d:-1d") << false
                                 << QStringList{QStringLiteral("refused the certificate"),
                                                QStringLiteral("it expired on")};
        QTest::newRow("not yet valid") << QStringLiteral("+1d:+2d") << false
                                       << QStringList{QStringLiteral("refused the certificate"),
                                                      QStringLiteral("it is valid only from")};
        QTest::newRow("of another key")
            << QStringLiteral("-5m:+1h") << true
            << QStringList{QStringLiteral("the certificate does not belong to the private key")};
    }

    void certificateIsOfferedWithTheKey()
    {
        QFETCH(QString, validity);
        QFETCH(bool, otherKeys);
        QFETCH(QStringList, failureSays);
        const QString signedKey = otherKeys ? QStringLiteral("other") : QStringLiteral("user");
        sign(signedKey, validity);

        LocalData local{QStringLiteral("certificate key")};
        ScriptedDialogs dialogs;
        SSHService ssh(dialogs, privateSettings(local.dir, m_sshd->knownHostsFile()));
        ServerDraft draft;
        draft.name = QStringLiteral("cert");
        draft.host = m_sshd->host();
        draft.port = QString::number(m_sshd->port());
        draft.username = m_servers->sshUser();
        draft.useKey = true;
        draft.privateKey = QString::fromUtf8(readFile(keyFile(QStringLiteral("user"))));
        draft.certificate
            = QString::fromUtf8(readFile(keyFile(signedKey + QStringLiteral("-cert.pub"))));
        const ServerDraft::Built built = run(draft.build(std::nullopt, *local.vault));
        // The certificate stays in the vault; the stored record holds only its marker.
        QVERIFY(built.server.certificate);
        run(local.storage->saveServer(built.server));
        QCOMPARE(local.storage->getServer(built.server.id).certificate,
                 core::ServerModel::secretMarker);

        QString failure;
        try {
            run(core::connectToServer(ssh, *local.storage, *local.vault, built.server.id));
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failureSays.isEmpty()) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(run(ssh.executeCommand(QStringLiteral("echo cert-$((6*7))"))).trimmed(),
                     QStringLiteral("cert-42"));
            run(ssh.disconnect());
            return;
        }
        for (const QString &part : std::as_const(failureSays))
            QVERIFY2(failure.contains(part), qPrintable(failure));
        QVERIFY(!ssh.isConnected());
    }

    void cleanupTestCase() { m_sshd.reset(); }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshCertificates)
#include "tst_ssh_certificates.moc"
