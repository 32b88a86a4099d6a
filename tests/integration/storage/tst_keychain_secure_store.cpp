/*
 * Exercises KeychainSecureStore against a real Secret Service keyring, both directly and through
 * an EncryptionService that scrambles values before they reach the store. Every case reads
 * DBUS_SESSION_BUS_ADDRESS: the keyring cases skip when it contains "nowhere", and missingKeyring
 * runs only then, so the one binary serves both processes. All entries live under the per-run
 * service name in m_service.
 */
#include "core/app/failure.h"
#include "core/storage/encryption_service.h"
#include "core/storage/keychain_secure_store.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QTest>
#include <QUuid>

using namespace corvane::core;
using corvane::test::awaitTask;

// Runs against the Secret Service keyring of the test servers. The missingKeyring case is run
// as its own process with the session bus pointed nowhere.
class TestKeychainSecureStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storeGetDelete();
    void clearAllRemovesEveryEntry();
    void missingKeyring();

private:
    // A service name of its own per run, so runs never see each other's entries.
    const QString m_service = QStringLiteral("Corvane test %1").arg(QUuid::createUuid().toString());
};

void TestKeychainSecureStore::storeGetDelete()
{
    if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nowhere")))
        QSKIP("runs against the real keyring only");
    KeychainSecureStore store(m_service);
    EncryptionService vault(store, QStringLiteral("0123456789abcdefghijklmno"));

    // storeCredentials hands back the scrambled form; the raw store read below must equal it,
    // showing the keyring receives the scrambled value while getCredentials still returns the
    // plain "pä55".
    const QString scrambled
        = awaitTask(vault.storeCredentials(QStringLiteral("password_1"), QStringLiteral("pä55")));
    QCOMPARE(awaitTask(store.read(QStringLiteral("password_1"))),
             std::optional<QString>(scrambled));
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("password_1"))),
             std::optional<QString>(QStringLiteral("pä55")));

    // Overwriting replaces the value.
    awaitTask(vault.storeCredentials(QStringLiteral("password_1"), QStringLiteral("new")));
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("password_1"))),
             std::optional<QString>(QStringLiteral("new")));

    awaitTask(vault.deleteCredentials(QStringLiteral("password_1")));
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("password_1"))), std::nullopt);
    awaitTask(vault.deleteCredentials(QStringLiteral("password_1"))); // absent: no failure
}

void TestKeychainSecureStore::clearAllRemovesEveryEntry()
{
    if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nowhere")))
        QSKIP("runs against the real keyring only");
    {
        // Scoped so this instance is destroyed before removeAll, which then has to find the three
        // keys from what the keyring kept rather than from this object's memory.
        KeychainSecureStore store(m_service);
        awaitTask(store.write(QStringLiteral("password_1"), QStringLiteral("a")));
        awaitTask(store.write(QStringLiteral("private_key_2"), QStringLiteral("b")));
        awaitTask(store.write(QStringLiteral("auth_token"), QStringLiteral("c")));
    }
    // A new instance (as after a restart) still knows which entries to remove.
    KeychainSecureStore store(m_service);
    awaitTask(store.removeAll());
    for (const char *key : {"password_1", "private_key_2", "auth_token"})
        QCOMPARE(awaitTask(store.read(QString::fromLatin1(key))), std::nullopt);
}

void TestKeychainSecureStore::missingKeyring()
{
    if (!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QStringLiteral("nowhere")))
        QSKIP("runs in its own process without a keyring");
    KeychainSecureStore store(m_service);
    try {
        // The write must throw a Failure; if it returns normally, QFAIL ends the case.
        awaitTask(store.write(QStringLiteral("k"), QStringLiteral("v")));
        QFAIL("writing without a keyring must fail");
    } catch (const Failure &failure) {
        // Only the message prefix is fixed; on a mismatch the whole message is printed.
        QVERIFY2(failure.message().startsWith(QStringLiteral("Secure store unavailable")),
                 qPrintable(failure.message()));
    }
    // A read without a keyring throws too, so an unreachable keyring is never reported as an
    // absent entry (std::nullopt).
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(store.read(QStringLiteral("k"))));
}

CORVANE_TEST_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
