#include "core/app/failure.h"
#include "core/storage/secrets_mover.h"
#include "core/storage/secure_store_chooser.h"
#include "core/storage/secure_store_migration.h"
#include "core/storage/vault_file.h"
#include "core/storage/vault_file_secure_store.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::MemorySecureStore;
using corvane::test::ScriptedDialogs;
using Entries = QMap<QString, QString>;
using Existing = SecureStoreMigration::Existing;

namespace {

const QString masterPassword = QStringLiteral("correct horse battery");
const QString credentials = QStringLiteral("Corvane");
const QString settings = QStringLiteral("Corvane settings");

const Entries vaultSecrets = {{QStringLiteral("password_1"), QStringLiteral("pä55wörd")},
                              {QStringLiteral("private_key_1"), QStringLiteral("-----BEGIN")},
                              {QStringLiteral("passphrase_1"), QStringLiteral("phrase")},
                              {QStringLiteral("auth_token"), QStringLiteral("token")}};
const Entries vaultSettings = {{QStringLiteral("scrambler_key"), QStringLiteral("key-text")},
                               {QStringLiteral("ai_api_token"), QStringLiteral("ai")}};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Entries entriesOf(SecureStore &store)
{
    Entries entries;
    const QStringList keys = awaitTask(store.keys());
    for (const QString &key : keys)
        entries.insert(key, awaitTask(store.read(key)).value_or(QString()));
    return entries;
}

} // namespace

// Moving the secrets between the vault file (real, under the cheapest key derivation) and the
// keyring (in memory): nothing leaves the old store, and the remembered choice does not switch,
// before every entry reads back from the new one.
class TestSecretsMover final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void vaultMovesToTheKeyringBeforeItIsDeleted();
    void failedMoveToTheKeyringChangesNothing_data();
    void failedMoveToTheKeyringChangesNothing();
    void leftOverVaultFillsOnlyWhatTheKeyringLacks();
    void keyringMovesToANewVault();
    void failedMoveToTheVaultChangesNothing_data();
    void failedMoveToTheVaultChangesNothing();
    void declinedOfferIsRemembered();
    void vaultMoveRequestIsRemembered();

private:
    std::unique_ptr<VaultFile> openVault(std::optional<QString> answer = masterPassword);
    // A vault file holding vaultSecrets and vaultSettings.
    void makeVault();
    QString marker() const { return QString::fromUtf8(contentsOf(m_chooser->markerPath())); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<SecureStoreChooser> m_chooser;
    MemorySecureStore m_keyringSecrets;
    MemorySecureStore m_keyringSettings;
};

void TestSecretsMover::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("vault.bin"));
    m_dialogs = ScriptedDialogs();
    m_chooser = std::make_unique<SecureStoreChooser>(m_path);
    m_keyringSecrets = MemorySecureStore();
    m_keyringSettings = MemorySecureStore();
}

std::unique_ptr<VaultFile> TestSecretsMover::openVault(std::optional<QString> answer)
{
    m_dialogs.masterPasswordAnswers = {answer};
    m_dialogs.masterPasswordRequests.clear();
    return std::make_unique<VaultFile>(m_path, m_dialogs, VaultFile::KdfCost::minimal());
}

void TestSecretsMover::makeVault()
{
    const auto vault = openVault();
    VaultFileSecureStore secrets(*vault, credentials);
    VaultFileSecureStore other(*vault, settings);
    for (auto it = vaultSecrets.cbegin(); it != vaultSecrets.cend(); ++it)
        awaitTask(secrets.write(it.key(), it.value()));
    for (auto it = vaultSettings.cbegin(); it != vaultSettings.cend(); ++it)
        awaitTask(other.write(it.key(), it.value()));
    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::vaultFile));
}

void TestSecretsMover::vaultMovesToTheKeyringBeforeItIsDeleted()
{
    makeVault();
    auto vault = openVault();
    auto secrets = std::make_unique<VaultFileSecureStore>(*vault, credentials);
    auto other = std::make_unique<VaultFileSecureStore>(*vault, settings);
    bool closed = false;
    SecretsMover mover(*m_chooser, m_path);
    const qsizetype moved = awaitTask(mover.moveToKeyring(
        {{secrets.get(), &m_keyringSecrets, {}}, {other.get(), &m_keyringSettings, {}}},
        Existing::replace,
        [&] {
            // Every entry is in the keyring and the keyring is chosen;
            // the vault file is still there.
            QCOMPARE(m_keyringSecrets.entries, vaultSecrets);
            QCOMPARE(m_keyringSettings.entries, vaultSettings);
            QCOMPARE(marker(), QStringLiteral("keyring\n"));
            QVERIFY(QFile::exists(m_path));
            secrets.reset();
            other.reset();
            vault.reset();
            closed = true;
        }));
    QVERIFY(closed);
    QCOMPARE(moved, vaultSecrets.size() + vaultSettings.size());
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(m_chooser->rememberedChoice(), std::optional(SecureStoreChooser::Choice::keychain));
    // One master password for the whole move.
    QCOMPARE(m_dialogs.masterPasswordRequests.size(), 1);
}

void TestSecretsMover::failedMoveToTheKeyringChangesNothing_data()
{
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("garbled");
    QTest::addColumn<bool>("keyringGone");
    QTest::addColumn<bool>("unlocked");
    // The settings are copied after the secrets: the secrets already written are taken back.
    QTest::newRow("refused write")
        << QStringList{QStringLiteral("scrambler_key")} << QStringList() << false << true;
    QTest::newRow("reads back otherwise")
        << QStringList() << QStringList{QStringLiteral("password_1")} << false << true;
    QTest::newRow("keyring gone") << QStringList() << QStringList() << true << true;
    QTest::newRow("vault left locked") << QStringList() << QStringList() << false << false;
}

void TestSecretsMover::failedMoveToTheKeyringChangesNothing()
{
    QFETCH(QStringList, refused);
    QFETCH(QStringList, garbled);
    QFETCH(bool, keyringGone);
    QFETCH(bool, unlocked);
    makeVault();
    const QByteArray vaultBefore = contentsOf(m_path);
    // An entry of an earlier keyring: put back as it was, not removed.
    const Entries keyringBefore = {{QStringLiteral("auth_token"), QStringLiteral("old token")}};
    m_keyringSecrets.entries = keyringBefore;
    m_keyringSettings.refusedWrites = refused;
    m_keyringSecrets.garbledWrites = garbled;
    m_keyringSettings.failing = keyringGone;
    const auto vault = openVault(unlocked ? std::optional(masterPassword) : std::nullopt);
    VaultFileSecureStore secrets(*vault, credentials);
    VaultFileSecureStore other(*vault, settings);
    bool closed = false;
    SecretsMover mover(*m_chooser, m_path);
    QVERIFY_THROWS_EXCEPTION(Failure,
                             awaitTask(mover.moveToKeyring({{&secrets, &m_keyringSecrets, {}},
                                                            {&other, &m_keyringSettings, {}}},
                                                           Existing::replace,
                                                           [&] { closed = true; })));
    QVERIFY(!closed);
    QCOMPARE(contentsOf(m_path), vaultBefore);
    QCOMPARE(marker(), QStringLiteral("vault\n"));
    QCOMPARE(m_keyringSecrets.entries, keyringBefore);
    QVERIFY(m_keyringSettings.entries.isEmpty());
    if (unlocked) {
        QCOMPARE(entriesOf(secrets), vaultSecrets);
        QCOMPARE(entriesOf(other), vaultSettings);
    }
}

// A vault file beside a keyring that holds the secrets dates from before the choice was
// remembered: the keyring's entries are the ones in use and stay.
void TestSecretsMover::leftOverVaultFillsOnlyWhatTheKeyringLacks()
{
    makeVault();
    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::keychain));
    m_keyringSecrets.entries = {{QStringLiteral("auth_token"), QStringLiteral("current token")},
                                {QStringLiteral("password_2"), QStringLiteral("second")}};
    m_keyringSettings.entries = {{QStringLiteral("scrambler_key"), QStringLiteral("in use")}};
    {
        const auto vault = openVault();
        VaultFileSecureStore secrets(*vault, credentials);
        VaultFileSecureStore other(*vault, settings);
        SecretsMover mover(*m_chooser, m_path);
        awaitTask(mover.moveToKeyring(
            {{&secrets, &m_keyringSecrets, {}}, {&other, &m_keyringSettings, {}}},
            Existing::keep,
            {}));
    }
    Entries expectedSecrets = vaultSecrets;
    expectedSecrets.insert(QStringLiteral("auth_token"), QStringLiteral("current token"));
    expectedSecrets.insert(QStringLiteral("password_2"), QStringLiteral("second"));
    QCOMPARE(m_keyringSecrets.entries, expectedSecrets);
    QCOMPARE(m_keyringSettings.entries,
             (Entries{{QStringLiteral("scrambler_key"), QStringLiteral("in use")},
                      {QStringLiteral("ai_api_token"), QStringLiteral("ai")}}));
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(marker(), QStringLiteral("keyring\n"));
}

void TestSecretsMover::keyringMovesToANewVault()
{
    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::keychain));
    QVERIFY(m_chooser->requestVaultMove());
    m_keyringSecrets.entries = vaultSecrets;
    m_keyringSettings.entries = vaultSettings;
    {
        const auto vault = openVault();
        VaultFileSecureStore secrets(*vault, credentials);
        VaultFileSecureStore other(*vault, settings);
        SecretsMover mover(*m_chooser, m_path);
        // Keys known from the records come along; one that holds nothing is passed over.
        m_keyringSecrets.entries.insert(QStringLiteral("mysql_1_password"), QStringLiteral("db"));
        const QStringList known
            = {QStringLiteral("mysql_1_password"), QStringLiteral("password_9")};
        const qsizetype moved = awaitTask(mover.moveToVault(
            {{&m_keyringSecrets, &secrets, known}, {&m_keyringSettings, &other, {}}}));
        QCOMPARE(moved, vaultSecrets.size() + vaultSettings.size() + 1);
    }
    QCOMPARE(m_dialogs.masterPasswordRequests.size(), 1);
    QCOMPARE(m_dialogs.masterPasswordRequests.first().mode, MasterPasswordRequest::Mode::create);
    QVERIFY(m_keyringSecrets.entries.isEmpty());
    QVERIFY(m_keyringSettings.entries.isEmpty());
    QCOMPARE(marker(), QStringLiteral("vault\n"));
    QVERIFY(!m_chooser->vaultMovePending());
    // What a later start finds in the file.
    const auto vault = openVault();
    VaultFileSecureStore secrets(*vault, credentials);
    VaultFileSecureStore other(*vault, settings);
    Entries expected = vaultSecrets;
    expected.insert(QStringLiteral("mysql_1_password"), QStringLiteral("db"));
    QCOMPARE(entriesOf(secrets), expected);
    QCOMPARE(entriesOf(other), vaultSettings);
}

void TestSecretsMover::failedMoveToTheVaultChangesNothing_data()
{
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("keyringGone");
    QTest::newRow("no master password") << false << false;
    QTest::newRow("keyring gone") << true << true;
}

void TestSecretsMover::failedMoveToTheVaultChangesNothing()
{
    QFETCH(bool, unlocked);
    QFETCH(bool, keyringGone);
    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::keychain));
    QVERIFY(m_chooser->requestVaultMove());
    m_keyringSecrets.entries = vaultSecrets;
    m_keyringSettings.entries = vaultSettings;
    m_keyringSettings.failing = keyringGone;
    const auto vault = openVault(unlocked ? std::optional(masterPassword) : std::nullopt);
    VaultFileSecureStore secrets(*vault, credentials);
    VaultFileSecureStore other(*vault, settings);
    SecretsMover mover(*m_chooser, m_path);
    QVERIFY_THROWS_EXCEPTION(Failure,
                             awaitTask(mover.moveToVault({{&m_keyringSecrets, &secrets, {}},
                                                          {&m_keyringSettings, &other, {}}})));
    m_keyringSettings.failing = false;
    QCOMPARE(m_keyringSecrets.entries, vaultSecrets);
    QCOMPARE(m_keyringSettings.entries, vaultSettings);
    // The request is dropped: the next start does not try again unasked.
    QCOMPARE(marker(), QStringLiteral("keyring\n"));
    QVERIFY(!m_chooser->vaultMovePending());
    if (unlocked)
        QVERIFY(entriesOf(secrets).isEmpty());
}

// "Keep the vault file" is asked once: the vault stays chosen and the offer is not made again.
void TestSecretsMover::declinedOfferIsRemembered()
{
    makeVault();
    QVERIFY(!m_chooser->keyringOfferDeclined());
    QVERIFY(m_chooser->declineKeyringOffer());
    QVERIFY(m_chooser->keyringOfferDeclined());
    QCOMPARE(m_chooser->rememberedChoice(), std::optional(SecureStoreChooser::Choice::vaultFile));
    // Remembering the vault again keeps the decision; switching to the keyring drops it.
    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::vaultFile));
    QVERIFY(m_chooser->keyringOfferDeclined());
    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::keychain));
    QVERIFY(!m_chooser->keyringOfferDeclined());
    QCOMPARE(marker(), QStringLiteral("keyring\n"));
}

// A move to the vault asked for in the settings waits in the marker file for the next start.
void TestSecretsMover::vaultMoveRequestIsRemembered()
{
    // Nothing to move while the vault is in use.
    makeVault();
    QVERIFY(!m_chooser->requestVaultMove());
    QVERIFY(!m_chooser->vaultMovePending());
    QCOMPARE(marker(), QStringLiteral("vault\n"));

    QVERIFY(m_chooser->remember(SecureStoreChooser::Choice::keychain));
    QVERIFY(m_chooser->requestVaultMove());
    QCOMPARE(marker(), QStringLiteral("keyring\nmove-to-vault\n"));
    // As a later start reads it, after choosing the keyring again.
    const SecureStoreChooser later(m_path);
    QCOMPARE(later.rememberedChoice(), std::optional(SecureStoreChooser::Choice::keychain));
    QVERIFY(later.remember(SecureStoreChooser::Choice::keychain));
    QVERIFY(later.vaultMovePending());
    QVERIFY(later.clearVaultMove());
    QVERIFY(!m_chooser->vaultMovePending());
    QCOMPARE(marker(), QStringLiteral("keyring\n"));
}

CORVANE_TEST_MAIN(TestSecretsMover)
#include "tst_secrets_mover.moc"
