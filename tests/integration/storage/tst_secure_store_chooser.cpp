#include "core/storage/secure_store_chooser.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using Choice = SecureStoreChooser::Choice;

namespace {

bool withoutKeyring()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nowhere"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
}

QByteArray markerOf(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("secure-store")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs against the Secret Service keyring of the test servers; run again as its own process
// with the session bus pointed nowhere, where the cases that need the keyring are skipped.
class TestSecureStoreChooser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runningKeyringIsChosen();
    void noKeyringChoosesTheVaultFile();
    void existingVaultFileIsKept();
    void keyringThatHeldTheSecretsIsNeverReplaced_data();
    void keyringThatHeldTheSecretsIsNeverReplaced();
};

void TestSecureStoreChooser::runningKeyringIsChosen()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    const SecureStoreChooser chooser(dir.filePath(QStringLiteral("vault.bin")));
    QVERIFY(awaitTask(chooser.keychainAnswers()));
    QCOMPARE(awaitTask(chooser.choose()), Choice::keychain);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vault.bin"))));
    // Remembered, for a later start where the keyring is slow.
    QCOMPARE(markerOf(dir), QByteArray("keyring\n"));
    QCOMPARE(chooser.rememberedChoice(), std::optional(Choice::keychain));
}

void TestSecureStoreChooser::noKeyringChoosesTheVaultFile()
{
    if (!withoutKeyring())
        QSKIP("runs in its own process without a keyring");
    QTemporaryDir dir;
    const SecureStoreChooser chooser(dir.filePath(QStringLiteral("vault.bin")));
    QVERIFY(!awaitTask(chooser.keychainAnswers()));
    QCOMPARE(awaitTask(chooser.choose()), Choice::vaultFile);
    // Choosing makes nothing: the file comes with the first secret. Nor is the choice
    // remembered before then: a keyring that answers at the next start is still taken.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vault.bin"))));
    QCOMPARE(chooser.rememberedChoice(), std::nullopt);
}

// Secrets saved while no keyring answered stay reachable when one answers later.
void TestSecureStoreChooser::existingVaultFileIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vault.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("CORVAULT");
    file.close();
    QCOMPARE(awaitTask(SecureStoreChooser(path).choose()), Choice::vaultFile);
    QCOMPARE(markerOf(dir), QByteArray("vault\n"));
}

void TestSecureStoreChooser::keyringThatHeldTheSecretsIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("store");
    QTest::newRow("remembered") << QByteArray("keyring\n") << QByteArray();
    // Written before the choice was remembered: records whose secrets are elsewhere.
    QTest::newRow("records with secrets")
        << QByteArray() << QByteArray(R"({"servers":[{"id":"1","password":"@vault"}]})");
    QTest::newRow("signed in") << QByteArray() << QByteArray(R"({"user_data":{"id":42}})");
}

// When the keyring that holds the secrets does not answer, not even when asked twice, that is
// what the choice says: never a vault that would orphan them.
void TestSecureStoreChooser::keyringThatHeldTheSecretsIsNeverReplaced()
{
    if (!withoutKeyring())
        QSKIP("runs in its own process without a keyring");
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, store);
    QTemporaryDir dir;
    if (!marker.isEmpty())
        writeFile(dir.filePath(QStringLiteral("secure-store")), marker);
    const QString storePath = dir.filePath(QStringLiteral("store.json"));
    if (!store.isEmpty())
        writeFile(storePath, store);
    const SecureStoreChooser chooser(dir.filePath(QStringLiteral("vault.bin")),
                                     QStringLiteral("Corvane settings"),
                                     std::chrono::seconds(2),
                                     storePath);
    QCOMPARE(awaitTask(chooser.choose()), Choice::keychainNotAnswering);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vault.bin"))));
    QCOMPARE(markerOf(dir), marker);

    // A store without secrets elsewhere, from a first start, still goes to the vault.
    writeFile(storePath, R"({"servers":[{"id":"1","password":null}]})");
    if (marker.isEmpty())
        QCOMPARE(awaitTask(chooser.choose()), Choice::vaultFile);
}

CORVANE_TEST_MAIN(TestSecureStoreChooser)
#include "tst_secure_store_chooser.moc"
