// Importing hosts of the OpenSSH configuration through the server list controller: keys go to
// the vault as the form puts them there, never into the record; hosts already listed, or
// picked twice, are not added again; unreadable keys leave the server without one; a failure
// stops the import with the usual toast and keeps what was stored before it.
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/sshconfig/ssh_config_entry.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/read_file.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QSet>
#include <QTest>

using namespace corvane::core;
using namespace corvane::test;

namespace {

const QString importTestKey = QStringLiteral(
    "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ==\n"
    "-----END OPENSSH PRIVATE KEY-----\n");
// PEM marks its encryption in the header, which is all the import looks at.
const QString importLockedKey
    = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n\nMIIE\n"
                     "-----END RSA PRIVATE KEY-----\n");

SshConfigEntry importEntry(const QString &alias,
                           const QString &host,
                           int port,
                           const QString &user,
                           const QString &identityFile = {})
{
    SshConfigEntry entry;
    entry.alias = alias;
    entry.hostName = host;
    entry.port = port;
    entry.user = user;
    entry.identityFile = identityFile;
    return entry;
}

struct ImportFixture
{
    ImportFixture()
        : controller(*data.storage, *data.vault, navigator, toaster, dialogs, [](Dialogs &) {
            return std::unique_ptr<SSHService>();
        })
    {}

    QString writeKey(const QString &name, const QString &text)
    {
        const QString path = data.dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qWarning("Cannot write %s", qPrintable(path));
        file.write(text.toUtf8());
        return path;
    }

    std::optional<ServerModel> stored(const QString &name) const
    {
        for (const ServerModel &server : data.storage->getAllServers()) {
            if (server.name == name)
                return server;
        }
        return std::nullopt;
    }

    std::optional<QString> secret(const QString &prefix, const QString &id)
    {
        return awaitTask(data.vault->getCredentials(prefix + id));
    }

    LocalData data;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    ServerController controller;
};

} // namespace

class TestServerImport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importsPickedHostsWithTheirKeysInTheVault();
    void keysStayInTheirFilesUnlessCopied();
    void listedHostsAreNotAddedAgain();
    void failureStopsTheImportAndKeepsWhatWasStored();
};

void TestServerImport::importsPickedHostsWithTheirKeysInTheVault()
{
    ImportFixture app;
    const QString key = app.writeKey(QStringLiteral("id_web"), importTestKey);
    const QString locked = app.writeKey(QStringLiteral("id_locked"), importLockedKey);
    SshConfigEntry unusable = importEntry(QStringLiteral("token"),
                                          QStringLiteral("t.example"),
                                          22,
                                          QStringLiteral("me"),
                                          QStringLiteral("~/keys/%C"));
    unusable.keyProblem = QStringLiteral("%C is only known while connecting");
    const QList<SshConfigEntry> picked{
        importEntry(QStringLiteral("web"), QStringLiteral("web.example"), 2222, "deploy", key),
        importEntry(QStringLiteral("agent"), QStringLiteral("a.example"), 22, QStringLiteral("me")),
        importEntry(QStringLiteral("gone"),
                    QStringLiteral("g.example"),
                    22,
                    QStringLiteral("me"),
                    app.data.dir.filePath(QStringLiteral("no such key"))),
        unusable,
        importEntry(QStringLiteral("locked"), QStringLiteral("l.example"), 22, "root", locked),
    };

    const int added = awaitTask(
        app.controller.importServers(picked,
                                     {{QStringLiteral("locked"), QStringLiteral("pass")}},
                                     {QStringLiteral("web"), QStringLiteral("locked")}));

    QCOMPARE(added, 5);
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|5 servers imported, 2 without a key"));
    QCOMPARE(app.toaster.toasts.last().role, Toast::Role::Success);
    QCOMPARE(app.controller.servers().size(), 5);
    // No back step: the import closes no page.
    QVERIFY(app.navigator.steps.isEmpty());
    QVERIFY(!app.controller.isLoading());

    QSet<QString> ids;
    for (const ServerModel &server : app.controller.servers())
        ids << server.id;
    QCOMPARE(ids.size(), 5);

    const std::optional<ServerModel> web = app.stored(QStringLiteral("web"));
    QVERIFY(web);
    QCOMPARE(web->host, QStringLiteral("web.example"));
    QCOMPARE(web->port, 2222);
    QCOMPARE(web->username, QStringLiteral("deploy"));
    QCOMPARE(web->privateKey, ServerModel::secretMarker);
    QCOMPARE(web->password, std::nullopt);
    QCOMPARE(app.secret(QStringLiteral("private_key_"), web->id), importTestKey);
    QCOMPARE(app.secret(QStringLiteral("passphrase_"), web->id), std::nullopt);

    const std::optional<ServerModel> lockedServer = app.stored(QStringLiteral("locked"));
    QVERIFY(lockedServer);
    QCOMPARE(app.secret(QStringLiteral("private_key_"), lockedServer->id), importLockedKey);
    QCOMPARE(app.secret(QStringLiteral("passphrase_"), lockedServer->id), QStringLiteral("pass"));

    for (const QString &name :
         {QStringLiteral("agent"), QStringLiteral("gone"), QStringLiteral("token")}) {
        const std::optional<ServerModel> server = app.stored(name);
        QVERIFY2(server, qPrintable(name));
        QCOMPARE(server->privateKey, std::nullopt);
        QCOMPARE(server->password, std::nullopt);
        QCOMPARE(app.secret(QStringLiteral("private_key_"), server->id), std::nullopt);
    }

    // The key is in the vault only, never in the store on disk.
    const QByteArray onDisk = readFile(app.data.dir.filePath(QStringLiteral("store.json")));
    QVERIFY(onDisk.contains("web.example"));
    QVERIFY(!onDisk.contains("b3BlbnNzaC1rZXktdjEA"));
    QVERIFY(!onDisk.contains("Proc-Type"));
}

// By default the record points at the key file and holds no key: nothing of the key reaches
// the vault or the store; only the passphrase, when one was typed, is kept in the vault.
void TestServerImport::keysStayInTheirFilesUnlessCopied()
{
    ImportFixture app;
    const QString key = app.writeKey(QStringLiteral("id_web"), importTestKey);
    const QString locked = app.writeKey(QStringLiteral("id_locked"), importLockedKey);
    const QList<SshConfigEntry> picked{
        importEntry(QStringLiteral("web"), QStringLiteral("web.example"), 22, "deploy", key),
        importEntry(QStringLiteral("locked"), QStringLiteral("l.example"), 22, "root", locked),
        importEntry(QStringLiteral("copied"), QStringLiteral("c.example"), 22, "root", key),
    };
    QCOMPARE(awaitTask(app.controller.importServers(
                 picked,
                 {{QStringLiteral("locked"), QStringLiteral("pass")}},
                 {QStringLiteral("copied"), QStringLiteral("not picked")})),
             3);
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|3 servers imported"));

    const std::optional<ServerModel> web = app.stored(QStringLiteral("web"));
    QVERIFY(web);
    QCOMPARE(web->privateKeyPath, std::optional(key));
    QCOMPARE(web->privateKey, std::nullopt);
    QCOMPARE(web->password, std::nullopt);
    QCOMPARE(web->privateKeyPassphrase, std::nullopt);
    QCOMPARE(app.secret(QStringLiteral("private_key_"), web->id), std::nullopt);

    const std::optional<ServerModel> lockedServer = app.stored(QStringLiteral("locked"));
    QVERIFY(lockedServer);
    QCOMPARE(lockedServer->privateKeyPath, std::optional(locked));
    QCOMPARE(lockedServer->privateKey, std::nullopt);
    QCOMPARE(lockedServer->privateKeyPassphrase, std::optional(ServerModel::secretMarker));
    QCOMPARE(app.secret(QStringLiteral("private_key_"), lockedServer->id), std::nullopt);
    QCOMPARE(app.secret(QStringLiteral("passphrase_"), lockedServer->id), QStringLiteral("pass"));

    const std::optional<ServerModel> copied = app.stored(QStringLiteral("copied"));
    QVERIFY(copied);
    QCOMPARE(copied->privateKeyPath, std::nullopt);
    QCOMPARE(copied->privateKey, ServerModel::secretMarker);
    QCOMPARE(app.secret(QStringLiteral("private_key_"), copied->id), importTestKey);

    // Exactly one key text in the vault: the copied one.
    int keysInVault = 0;
    for (const QString &name : app.data.secrets.entries.keys())
        keysInVault += name.startsWith(QStringLiteral("private_key_")) ? 1 : 0;
    QCOMPARE(keysInVault, 1);
    const QByteArray onDisk = readFile(app.data.dir.filePath(QStringLiteral("store.json")));
    QVERIFY(onDisk.contains("id_web"));
    QVERIFY(!onDisk.contains("b3BlbnNzaC1rZXktdjEA"));
}

void TestServerImport::listedHostsAreNotAddedAgain()
{
    ImportFixture app;
    ServerModel listed = ServerModel::create(
        QStringLiteral("mine"), QStringLiteral("Web.Example"), 22, QStringLiteral("deploy"));
    awaitTask(app.data.storage->saveServer(listed));
    app.controller.loadServers();
    QVERIFY(app.controller.hasServer(QStringLiteral("web.example"), 22, QStringLiteral("deploy")));
    QVERIFY(!app.controller.hasServer(QStringLiteral("web.example"), 23, QStringLiteral("deploy")));
    QVERIFY(!app.controller.hasServer(QStringLiteral("web.example"), 22, QStringLiteral("Deploy")));

    const QList<SshConfigEntry> duplicates{
        importEntry(QStringLiteral("web"), QStringLiteral("web.example"), 22, "deploy"),
        importEntry(QStringLiteral("other-port"), QStringLiteral("web.example"), 2200, "deploy"),
        importEntry(QStringLiteral("same-again"), QStringLiteral("WEB.example"), 2200, "deploy"),
    };
    QCOMPARE(awaitTask(app.controller.importServers(duplicates)), 1);
    QCOMPARE(app.toaster.last(), QStringLiteral("Success|1 server imported"));
    QStringList names;
    for (const ServerModel &server : app.data.storage->getAllServers())
        names << server.name;
    QCOMPARE(names, (QStringList{QStringLiteral("mine"), QStringLiteral("other-port")}));

    QCOMPARE(awaitTask(app.controller.importServers(duplicates)), 0);
    QCOMPARE(app.toaster.last(), QStringLiteral("Info|No new servers to import"));
    QCOMPARE(app.data.storage->getAllServers().size(), 2);
}

void TestServerImport::failureStopsTheImportAndKeepsWhatWasStored()
{
    ImportFixture app;
    const QString key = app.writeKey(QStringLiteral("id_web"), importTestKey);
    app.data.secrets.failing = true;
    const QList<SshConfigEntry> picked{
        importEntry(QStringLiteral("first"), QStringLiteral("f.example"), 22, "me"),
        importEntry(QStringLiteral("keyed"), QStringLiteral("k.example"), 22, "me", key),
        importEntry(QStringLiteral("never"), QStringLiteral("n.example"), 22, "me"),
    };

    QCOMPARE(awaitTask(app.controller.importServers(picked, {}, {QStringLiteral("keyed")})), 1);
    QVERIFY(app.toaster.last().startsWith(QStringLiteral("Error|Failed to import servers: ")));
    QCOMPARE(app.toaster.toasts.last().role, Toast::Role::Error);
    QCOMPARE(app.controller.servers().size(), 1);
    QCOMPARE(app.controller.servers().first().name, QStringLiteral("first"));
    QVERIFY(!app.controller.isLoading());
}

CORVANE_TEST_MAIN(TestServerImport)
#include "tst_server_import.moc"
