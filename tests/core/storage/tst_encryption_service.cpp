#include "core/app/failure.h"
#include "core/storage/encryption_service.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QTest>

using corvane::core::EncryptionService;
using corvane::core::Failure;
using corvane::test::awaitTask;
using corvane::test::MemorySecureStore;

namespace {
const QString keyText = QStringLiteral("0123456789abcdefghijklmno"); // 25 characters
}

class TestEncryptionService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void knownScrambledForm();
    void emptyTextStaysEmpty();
    void undecodableInputYieldsEmpty_data();
    void undecodableInputYieldsEmpty();
    void emptyKey();
    void vaultStoresScrambledValues();
    void storeFailuresReachCaller();
};

void TestEncryptionService::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "s3cret!";
    QTest::newRow("non-ascii") << QStringLiteral("pässwörd ✓ 密码 🔑");
    QTest::newRow("longer than key") << QString(200, QLatin1Char('x')) + QStringLiteral("end");
    QTest::newRow("pem key") << QStringLiteral(
        "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n-----END OPENSSH PRIVATE KEY-----\n");
}

void TestEncryptionService::roundTrip()
{
    QFETCH(QString, text);
    MemorySecureStore store;
    EncryptionService vault(store, keyText);
    const QString scrambled = vault.encrypt(text);
    QVERIFY(scrambled != text);
    QCOMPARE(vault.decrypt(scrambled), text);
}

void TestEncryptionService::knownScrambledForm()
{
    // Other installations read these values: the format is XOR with the repeated key, Base64.
    MemorySecureStore store;
    EncryptionService vault(store, QStringLiteral("k"));
    // 'a' ^ 'k' = 0x0A, 'b' ^ 'k' = 0x09, 'c' ^ 'k' = 0x08
    QCOMPARE(vault.encrypt(QStringLiteral("abc")),
             QString::fromLatin1(QByteArray("\x0a\x09\x08").toBase64()));
}

void TestEncryptionService::emptyTextStaysEmpty()
{
    MemorySecureStore store;
    EncryptionService vault(store, keyText);
    QCOMPARE(vault.encrypt(QString()), QString());
    QCOMPARE(vault.decrypt(QString()), QString());
}

void TestEncryptionService::undecodableInputYieldsEmpty_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::newRow("not base64") << "***not base64***";
    // 0xff ^ '0' = 0xcf: a lone continuation-less lead byte is invalid UTF-8 after unscrambling.
    QTest::newRow("invalid utf-8") << QString::fromLatin1(QByteArray("\xcf").toBase64());
}

void TestEncryptionService::undecodableInputYieldsEmpty()
{
    QFETCH(QString, scrambled);
    MemorySecureStore store;
    EncryptionService vault(store, keyText);
    QCOMPARE(vault.decrypt(scrambled), QString());
}

void TestEncryptionService::emptyKey()
{
    MemorySecureStore store;
    EncryptionService vault(store, QString());
    QVERIFY_THROWS_EXCEPTION(Failure, vault.encrypt(QStringLiteral("x")));
    QCOMPARE(vault.decrypt(QStringLiteral("eA==")), QString());
}

void TestEncryptionService::vaultStoresScrambledValues()
{
    MemorySecureStore store;
    EncryptionService vault(store, keyText);
    const QString scrambled
        = awaitTask(vault.storeCredentials(QStringLiteral("password_1"), QStringLiteral("pw")));
    QCOMPARE(store.entries.value(QStringLiteral("password_1")), scrambled);
    QVERIFY(scrambled != QStringLiteral("pw"));
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("password_1"))),
             std::optional<QString>(QStringLiteral("pw")));
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("absent"))), std::nullopt);

    // A stored value that does not unscramble reads as "", not as absent.
    store.entries.insert(QStringLiteral("broken"), QStringLiteral("%%%"));
    QCOMPARE(awaitTask(vault.getCredentials(QStringLiteral("broken"))),
             std::optional<QString>(QString()));

    awaitTask(vault.deleteCredentials(QStringLiteral("password_1")));
    awaitTask(vault.deleteCredentials(QStringLiteral("never stored")));
    QVERIFY(!store.entries.contains(QStringLiteral("password_1")));

    store.entries.insert(QStringLiteral("auth_token"), QStringLiteral("t"));
    awaitTask(vault.clearAllCredentials());
    QVERIFY(store.entries.isEmpty());
}

void TestEncryptionService::storeFailuresReachCaller()
{
    MemorySecureStore store;
    store.failing = true;
    EncryptionService vault(store, keyText);
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(vault.getCredentials(QStringLiteral("k"))));
    QVERIFY_THROWS_EXCEPTION(
        Failure, awaitTask(vault.storeCredentials(QStringLiteral("k"), QStringLiteral("v"))));
}

CORVANE_TEST_MAIN(TestEncryptionService)
#include "tst_encryption_service.moc"
