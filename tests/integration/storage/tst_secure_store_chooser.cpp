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
}

void TestSecureStoreChooser::noKeyringChoosesTheVaultFile()
{
    if (!withoutKeyring())
        QSKIP("runs in its own process without a keyring");
    QTemporaryDir dir;
    const SecureStoreChooser chooser(dir.filePath(QStringLiteral("vault.bin")));
    QVERIFY(!awaitTask(chooser.keychainAnswers()));
    QCOMPARE(awaitTask(chooser.choose()), Choice::vaultFile);
    // Choosing makes nothing: the file comes with the first secret.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vault.bin"))));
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
}

CORVANE_TEST_MAIN(TestSecureStoreChooser)
#include "tst_secure_store_chooser.moc"
