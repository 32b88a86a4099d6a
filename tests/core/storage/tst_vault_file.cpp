/*
 * Tests a VaultFile that keeps the entries of several named stores in one encrypted file behind a
 * master password. The tests use it through VaultFileSecureStore views and through direct read and
 * write calls. Before each test, init gives a fresh temporary directory, a reset ScriptedDialogs
 * whose queued answers play the master-password dialog, and a ManualClock stopped at one instant,
 * so the names of kept-aside files can be predicted. openVault builds each vault at minimal
 * key-derivation cost, and makeVault leaves a known file for later reopening. The checks cover
 * creation versus unlock, wrong and cancelled passwords, damaged files moved aside, file
 * permissions, clear text in the file, and concurrent operations sharing one dialog answer.
 */
#include "core/app/failure.h"
#include "core/storage/vault_file.h"
#include "core/storage/vault_file_secure_store.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::ScriptedDialogs;
using Mode = MasterPasswordRequest::Mode;

namespace {

const QString masterPassword = QStringLiteral("correct horse battery");
// Names of the two stores that share the one vault file; the tests check that clearing one leaves
// the other intact.
const QString credentials = QStringLiteral("Corvane");
const QString settings = QStringLiteral("Corvane settings");

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one; the cancel-at-creation row relies on this for its before/after comparison.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes shorter, damaged contents replace the whole file rather than only overwrite its
// start.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The vault file under the cheapest key derivation, with the dialogs scripted.
class TestVaultFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void firstUseCreatesAndReopensWithTheRightPassword();
    void wrongPasswordIsRefusedWithoutTouchingTheFile();
    void cancelledUnlockStaysLockedForTheRun_data();
    void cancelledUnlockStaysLockedForTheRun();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void unreadableFilesOfTheSameSecondAreAllKept();
    void fileIsPrivateAndHoldsNoClearText();
    void operationsDuringTheDialogShareOneAnswer();

private:
    // A vault over the test's file, answering the master-password dialog with `answers`.
    std::unique_ptr<VaultFile> openVault(std::deque<std::optional<QString>> answers);
    // A vault holding one password and one setting, written under masterPassword.
    void makeVault();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    ScriptedDialogs m_dialogs;
    std::shared_ptr<corvane::test::ManualClock> m_clock;
};

// Runs before every test function, so no file, queued answer or recorded request carries over
// between tests.
void TestVaultFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The data subdirectory is not created here: the vault creates it on its first write, and
    // tests that write the file themselves call mkpath first.
    m_path = m_dir->filePath(QStringLiteral("data/vault.bin"));
    m_dialogs = ScriptedDialogs();
    // The clock never advances, so every aside file found during a test is named after this one
    // instant, formatted as year-month-day, a hyphen, then hour-minute-second.
    m_clock = std::make_shared<corvane::test::ManualClock>(
        QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5)));
}

// Answers are consumed front to back, with nullopt standing for a cancelled dialog. Clearing the
// recorded requests makes later size checks count only this vault's dialogs.
std::unique_ptr<VaultFile> TestVaultFile::openVault(std::deque<std::optional<QString>> answers)
{
    m_dialogs.masterPasswordAnswers = std::move(answers);
    m_dialogs.masterPasswordRequests.clear();
    return std::make_unique<VaultFile>(m_path, m_dialogs, VaultFile::KdfCost::minimal(), m_clock);
}

// The vault and both stores are destroyed at the end of this scope, so a later openVault starts
// from the file alone, as after a restart.
void TestVaultFile::makeVault()
{
    const auto vault = openVault({masterPassword});
    VaultFileSecureStore store(*vault, credentials);
    VaultFileSecureStore other(*vault, settings);
    awaitTask(store.write(QStringLiteral("password_1"), QStringLiteral("pä55wörd")));
    awaitTask(other.write(QStringLiteral("scrambler_key"), QStringLiteral("key-text")));
}

void TestVaultFile::firstUseCreatesAndReopensWithTheRightPassword()
{
    {
        const auto vault = openVault({masterPassword});
        VaultFileSecureStore store(*vault, credentials);
        VaultFileSecureStore other(*vault, settings);
        // Constructing the vault and its stores does not create the file; only the first write
        // does.
        QVERIFY(!QFile::exists(m_path));
        awaitTask(store.write(QStringLiteral("password_1"), QStringLiteral("first")));
        // Overwrites the first value; the reopened vault below must return only this one.
        awaitTask(store.write(QStringLiteral("password_1"), QStringLiteral("pä55wörd")));
        awaitTask(store.write(QStringLiteral("private_key_1"), QStringLiteral("-----BEGIN")));
        awaitTask(store.write(QStringLiteral("auth_token"), QStringLiteral("token")));
        awaitTask(other.write(QStringLiteral("scrambler_key"), QStringLiteral("key-text")));
        awaitTask(store.remove(QStringLiteral("private_key_1")));
        awaitTask(store.remove(QStringLiteral("never_written"))); // absent: no failure
        // Seven operations lead to a single create request: the password is asked for once and
        // kept for the rest of this vault's life.
        QCOMPARE(m_dialogs.masterPasswordRequests.size(), 1);
        QCOMPARE(m_dialogs.masterPasswordRequests.front().mode, Mode::create);
        QVERIFY(m_dialogs.masterPasswordRequests.front().problem.isEmpty());
        QVERIFY(QFile::exists(m_path));
    }

    // As after a restart: the right password opens what was left.
    const auto vault = openVault({masterPassword});
    // The file now exists, so this vault's single request is an unlock rather than a create.
    VaultFileSecureStore store(*vault, credentials);
    VaultFileSecureStore other(*vault, settings);
    QCOMPARE(awaitTask(store.read(QStringLiteral("password_1"))),
             std::optional<QString>(QStringLiteral("pä55wörd")));
    QCOMPARE(awaitTask(store.read(QStringLiteral("private_key_1"))), std::nullopt);
    QCOMPARE(m_dialogs.masterPasswordRequests.size(), 1);
    QCOMPARE(m_dialogs.masterPasswordRequests.front().mode, Mode::unlock);

    // Clearing one store leaves the other store's entries in the shared file.
    awaitTask(store.removeAll());
    QCOMPARE(awaitTask(store.read(QStringLiteral("password_1"))), std::nullopt);
    QCOMPARE(awaitTask(store.read(QStringLiteral("auth_token"))), std::nullopt);
    QCOMPARE(awaitTask(other.read(QStringLiteral("scrambler_key"))),
             std::optional<QString>(QStringLiteral("key-text")));
    // A fresh vault over the same file shows that removeAll reached the disk and did not change
    // only memory.
    const auto reopened = openVault({masterPassword});
    QCOMPARE(awaitTask(reopened->read(credentials, QStringLiteral("password_1"))), std::nullopt);
    QCOMPARE(awaitTask(reopened->read(settings, QStringLiteral("scrambler_key"))),
             std::optional<QString>(QStringLiteral("key-text")));
}

void TestVaultFile::wrongPasswordIsRefusedWithoutTouchingTheFile()
{
    makeVault();
    const QByteArray before = contentsOf(m_path);

    // The first answer fails and the dialog is shown again with a problem text; the second answer
    // unlocks it.
    const auto vault = openVault({QStringLiteral("wrong password"), masterPassword});
    QCOMPARE(awaitTask(vault->read(credentials, QStringLiteral("password_1"))),
             std::optional<QString>(QStringLiteral("pä55wörd")));
    const auto &requests = m_dialogs.masterPasswordRequests;
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).mode, Mode::unlock);
    QCOMPARE(requests.at(1).problem,
             QStringLiteral("The master password is not correct. Try again."));
    // A failed unlock neither rewrites the file nor moves it aside; a wrong password is not taken
    // for damage.
    QCOMPARE(contentsOf(m_path), before);
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("data"))).entryList(QDir::Files)
            == QStringList{QStringLiteral("vault.bin")});
}

void TestVaultFile::cancelledUnlockStaysLockedForTheRun_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QStringList>("typedBeforeCancel");
    QTest::newRow("cancel at creation") << false << QStringList();
    QTest::newRow("cancel at unlock") << true << QStringList();
    QTest::newRow("cancel after a wrong password") << true << QStringList{QStringLiteral("wrong")};
}

// Cancelling the dialog, whether at creation, at unlock, or after wrong attempts, leaves every
// later operation of this vault failing.
void TestVaultFile::cancelledUnlockStaysLockedForTheRun()
{
    QFETCH(bool, existing);
    QFETCH(QStringList, typedBeforeCancel);
    if (existing)
        makeVault();
    const QByteArray before = contentsOf(m_path);

    std::deque<std::optional<QString>> answers(typedBeforeCancel.cbegin(),
                                               typedBeforeCancel.cend());
    // The cancel comes after any wrong passwords typed in that row.
    answers.push_back(std::nullopt);
    answers.push_back(masterPassword); // never asked for: the run stays locked
    const auto vault = openVault(std::move(answers));
    VaultFileSecureStore store(*vault, credentials);
    try {
        awaitTask(store.read(QStringLiteral("password_1")));
        QFAIL("a locked vault must not answer");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("Saved passwords are locked")),
                 qPrintable(failure.message()));
    }
    QVERIFY_THROWS_EXCEPTION(Failure,
                             awaitTask(store.write(QStringLiteral("k"), QStringLiteral("v"))));
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(store.removeAll()));
    // One request per typed password, plus the cancelled one: the third row gives 1 + 1 = 2.
    QCOMPARE(m_dialogs.masterPasswordRequests.size(), typedBeforeCancel.size() + 1);
    QVERIFY(!vault->isUnlocked());
    // A cancelled creation leaves no file behind, and a cancelled unlock leaves the existing file
    // as it was.
    QCOMPARE(QFile::exists(m_path), existing);
    QCOMPARE(contentsOf(m_path), before);
}

void TestVaultFile::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QString>("damage");
    // Damage found in the header needs no password; damage in the ciphertext is found once the
    // right password has been given.
    QTest::addColumn<bool>("askedToUnlockFirst");
    QTest::newRow("not a vault") << "garbage" << false;
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("magic changed") << "magic" << false;
    QTest::newRow("cut short") << "truncate" << false;
    QTest::newRow("header only") << "header" << false;
    QTest::newRow("cost out of range") << "cost" << false;
    QTest::newRow("ciphertext changed") << "flip" << true;
}

void TestVaultFile::unreadableFileIsKeptAside()
{
    QFETCH(QString, damage);
    QFETCH(bool, askedToUnlockFirst);
    makeVault();
    // The damage kinds are: replace everything, empty the file, change the first byte, drop the
    // last 7 bytes, keep only the first 40 bytes, set the byte at offset 9 + 7 = 16, or flip the
    // low bit of the last byte.
    QByteArray bytes = contentsOf(m_path);
    if (damage == QLatin1String("garbage"))
        bytes = QByteArrayLiteral("{\"password_1\": \"not encrypted\"}");
    else if (damage == QLatin1String("empty"))
        bytes.clear();
    else if (damage == QLatin1String("magic"))
        bytes[0] = 'X';
    else if (damage == QLatin1String("truncate"))
        bytes.chop(7);
    else if (damage == QLatin1String("header"))
        bytes.truncate(40);
    else if (damage == QLatin1String("cost"))
        bytes[9 + 7] = '\x7f'; // the highest byte of the operations limit
    else
        bytes[bytes.size() - 1] = static_cast<char>(bytes.at(bytes.size() - 1) ^ 0x01);
    writeFile(m_path, bytes);

    // With ciphertext damage the header still passes, so the right password is asked for and given
    // first. Decryption then fails and the create dialog takes the new password. Header damage
    // goes straight to create.
    std::deque<std::optional<QString>> answers;
    if (askedToUnlockFirst)
        answers.push_back(masterPassword);
    answers.push_back(QStringLiteral("a new master password"));
    const auto vault = openVault(std::move(answers));
    // A new, empty vault takes its place.
    QCOMPARE(awaitTask(vault->read(credentials, QStringLiteral("password_1"))), std::nullopt);
    awaitTask(vault->write(credentials, QStringLiteral("password_2"), QStringLiteral("new")));

    const auto &requests = m_dialogs.masterPasswordRequests;
    // For example, the ciphertext row records an unlock and then a create (2 requests); the header
    // rows record only the create (1).
    QCOMPARE(requests.size(), askedToUnlockFirst ? 2 : 1);
    QCOMPARE(requests.back().mode, Mode::create);
    QVERIFY2(
        requests.back().problem.contains(QStringLiteral("could not be read and was kept aside")),
        qPrintable(requests.back().problem));

    // The damaged file is kept as it was, beside the new one.
    const QDir data(m_dir->filePath(QStringLiteral("data")));
    // Only the name pattern is matched, so finding exactly one entry also shows that no other
    // aside file was made.
    const QStringList aside
        = data.entryList({QStringLiteral("vault.bin.unreadable-*")}, QDir::Files);
    // Named by the time it was found.
    QCOMPARE(aside, QStringList{QStringLiteral("vault.bin.unreadable-20240315-103005")});
    // The aside file holds the damaged bytes unchanged, and the problem text names it so it can be
    // found.
    QCOMPARE(contentsOf(data.filePath(aside.constFirst())), bytes);
    QVERIFY(requests.back().problem.contains(aside.constFirst()));
    // The new vault has been written at the original path over the damaged contents.
    QVERIFY(contentsOf(m_path) != bytes);
}

// The clock is stopped, so both damaged files are found in the same second. The second one gets a
// "-2" suffix instead of replacing the first.
void TestVaultFile::unreadableFilesOfTheSameSecondAreAllKept()
{
    const QDir data(m_dir->filePath(QStringLiteral("data")));
    for (const QByteArray &bytes : {QByteArrayLiteral("first"), QByteArrayLiteral("second")}) {
        // The vault from the previous round was created at this path, and the directory must exist
        // before writeFile can succeed.
        QVERIFY(data.mkpath(QStringLiteral(".")));
        writeFile(m_path, bytes);
        const auto vault = openVault({QStringLiteral("a new master password")});
        // The read finds the damage, moves the file aside and creates a new vault with the
        // scripted password.
        QCOMPARE(awaitTask(vault->read(credentials, QStringLiteral("password_1"))), std::nullopt);
    }
    QCOMPARE(contentsOf(data.filePath(QStringLiteral("vault.bin.unreadable-20240315-103005"))),
             QByteArrayLiteral("first"));
    QCOMPARE(contentsOf(data.filePath(QStringLiteral("vault.bin.unreadable-20240315-103005-2"))),
             QByteArrayLiteral("second"));
}

void TestVaultFile::fileIsPrivateAndHoldsNoClearText()
{
    const QString secret = QStringLiteral("s3cret-Pässword-0815");
    const auto vault = openVault({masterPassword});
    awaitTask(vault->write(credentials, QStringLiteral("password_42"), secret));
    awaitTask(vault->write(credentials, QStringLiteral("password_43"), secret + secret));

    // The file must be readable and writable by its owner, with no group or other bits set.
    const auto permissions = QFile::permissions(m_path);
    QVERIFY(permissions.testFlag(QFileDevice::ReadOwner));
    QVERIFY(permissions.testFlag(QFileDevice::WriteOwner));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(permissions & others, QFileDevice::Permissions());

    // Taken after both writes, so both secrets are in this snapshot.
    const QByteArray bytes = contentsOf(m_path);
    // The same contents written again come out different: every write has a nonce of its own.
    awaitTask(vault->write(credentials, QStringLiteral("password_43"), secret + secret));
    // Same contents give the same size, so the differing bytes come from the fresh nonce and not
    // from a change in length.
    QCOMPARE(contentsOf(m_path).size(), bytes.size());
    QVERIFY(contentsOf(m_path) != bytes);
    // The secret is checked as UTF-8, raw UTF-16, and Base64 of its UTF-8 form. The key name and
    // the master password are checked too, so keys are not stored in the clear either.
    for (const QByteArray &clear :
         {secret.toUtf8(),
          QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2),
          secret.toUtf8().toBase64(),
          QByteArrayLiteral("password_42"),
          masterPassword.toUtf8()})
        QVERIFY2(!bytes.contains(clear), clear.constData());
}

void TestVaultFile::operationsDuringTheDialogShareOneAnswer()
{
    makeVault();
    const auto vault = openVault({masterPassword});
    // Started together, as the start-up reads are: the second waits for the first one's unlock.
    auto first = vault->read(credentials, QStringLiteral("password_1"));
    // Both tasks are started before either is awaited, so the second starts while the first one's
    // dialog is still pending.
    auto second = vault->read(settings, QStringLiteral("scrambler_key"));
    QCOMPARE(awaitTask(std::move(first)), std::optional<QString>(QStringLiteral("pä55wörd")));
    QCOMPARE(awaitTask(std::move(second)), std::optional<QString>(QStringLiteral("key-text")));
    // One dialog answered both reads.
    QCOMPARE(m_dialogs.masterPasswordRequests.size(), 1);
}

CORVANE_TEST_MAIN(TestVaultFile)
#include "tst_vault_file.moc"
