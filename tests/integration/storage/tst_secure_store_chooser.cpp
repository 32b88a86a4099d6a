#include "core/storage/keychain_secure_store.h"
#include "core/storage/secrets_mover.h"
#include "core/storage/secure_store_chooser.h"
#include "core/storage/vault_file.h"
#include "core/storage/vault_file_secure_store.h"
#include "support/await_task.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/without_keyring.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::withoutKeyring;
using Choice = SecureStoreChooser::Choice;

namespace {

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
    void keyringMarkerOutranksALeftOverVault();
    void vaultMovesIntoTheRealKeyring();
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

// A vault file beside the keyring marker dates from before the choice was remembered: the keyring
// stays in use, and the marker says so still.
void TestSecureStoreChooser::keyringMarkerOutranksALeftOverVault()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("secure-store")), "keyring\n");
    writeFile(dir.filePath(QStringLiteral("vault.bin")), "CORVAULT");
    const SecureStoreChooser chooser(dir.filePath(QStringLiteral("vault.bin")));
    QCOMPARE(awaitTask(chooser.choose()), Choice::keychain);
    QCOMPARE(markerOf(dir), QByteArray("keyring\n"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vault.bin"))));
}

void TestSecureStoreChooser::vaultMovesIntoTheRealKeyring()
{
    if (withoutKeyring())
        QSKIP("runs against the real keyring only");
    QTemporaryDir dir;
    const QString vaultPath = dir.filePath(QStringLiteral("vault.bin"));
    const QString service
        = QStringLiteral("Corvane move test %1").arg(QCoreApplication::applicationPid());
    corvane::test::ScriptedDialogs dialogs;
    dialogs.masterPasswordAnswers = {QStringLiteral("master"), QStringLiteral("master")};
    {
        VaultFile vault(vaultPath, dialogs, VaultFile::KdfCost::minimal());
        VaultFileSecureStore secrets(vault, service);
        awaitTask(secrets.write(QStringLiteral("password_1"), QStringLiteral("pä55wörd")));
        awaitTask(secrets.write(QStringLiteral("auth_token"), QStringLiteral("token")));
    }
    const SecureStoreChooser chooser(vaultPath, service);
    QCOMPARE(awaitTask(chooser.choose()), Choice::vaultFile);
    KeychainSecureStore keyring(service);
    {
        VaultFile vault(vaultPath, dialogs, VaultFile::KdfCost::minimal());
        VaultFileSecureStore secrets(vault, service);
        SecretsMover mover(chooser, vaultPath);
        QCOMPARE(awaitTask(mover.moveToKeyring(
                     {{&secrets, &keyring, {}}}, SecureStoreMigration::Existing::replace, {})),
                 2);
    }
    QVERIFY(!QFile::exists(vaultPath));
    QCOMPARE(markerOf(dir), QByteArray("keyring\n"));
    // A new store over the same service, as at the next start.
    KeychainSecureStore later(service);
    QCOMPARE(awaitTask(later.read(QStringLiteral("password_1"))),
             std::optional(QStringLiteral("pä55wörd")));
    QCOMPARE(awaitTask(later.read(QStringLiteral("auth_token"))),
             std::optional(QStringLiteral("token")));
    QCOMPARE(awaitTask(later.keys()),
             (QStringList{QStringLiteral("auth_token"), QStringLiteral("password_1")}));
    awaitTask(later.removeAll());
}

CORVANE_TEST_MAIN(TestSecureStoreChooser)
#include "tst_secure_store_chooser.moc"
