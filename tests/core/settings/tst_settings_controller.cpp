/*
 * Checks how the settings controller reads its values from the stored preferences map, falls back
 * to a default for any missing or mistyped entry, writes the values back, and checks and stores a
 * PIN as a salted verifier. Each test builds a SettingsFixture, which opens a preference store in
 * its own temporary folder, optionally seeds the preferences, then constructs the controller and
 * calls onInit so it loads them. Results are checked through the controller's getters and by
 * reopening the store file from disk, while the recording toaster keeps every message the
 * controller showed. Write failures are caused by putting a folder where the store file belongs.
 */
#include "core/records/storage_service.h"
#include "core/settings/pin_verifier.h"
#include "core/settings/settings_controller.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::RecordingToaster;
using json = nlohmann::ordered_json;

namespace {

// A settings controller over a store in a temporary folder, loaded from what the test put in
// the preferences map first.
struct SettingsFixture
{
    // The preferences are written before the controller is built, and onInit then loads them; an
    // empty map skips the write, so the store stays as opened.
    explicit SettingsFixture(const json &preferences = json::object())
    {
        store = awaitTask(PreferenceStore::open(storePath()));
        storage = std::make_unique<StorageService>(*store, dir.path());
        if (!preferences.empty())
            awaitTask(storage->savePreferences(preferences));
        settings = std::make_unique<SettingsController>(*storage, toaster);
        settings->onInit();
    }

    QString storePath() const { return dir.filePath(QStringLiteral("store.json")); }
    // Reads through the storage service; reopened instead reads the file again and shows what
    // reached the disk.
    json preferences() const { return storage->getAllPreferences(); }
    json reopened() const
    {
        // A second store opened on the same path gives the file's "preferences" object.
        auto again = awaitTask(PreferenceStore::open(storePath()));
        return again->value("preferences");
    }
    // A folder where the store file goes makes every write fail.
    void breakTheDisk() const
    {
        // With a folder of the same path where the file was, the store cannot write its file.
        QFile::remove(storePath());
        QVERIFY(QDir().mkpath(storePath()));
    }

    // Members are destroyed in reverse order: the controller first, then the storage and store,
    // and the folder last.
    QTemporaryDir dir;
    RecordingToaster toaster;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<SettingsController> settings;
};

QStringList keysOf(const json &object)
{
    QStringList keys;
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

} // namespace

class TestSettingsController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreGivesTheDefaults();
    void storedValuesAreLoaded();
    void wronglyTypedValueFallsBackToItsDefault_data();
    void wronglyTypedValueFallsBackToItsDefault();
    void saveWritesTheNineKeysAndKeepsTheRest();
    void failedSaveSaysSo();
    void pinProblems_data();
    void pinProblems();
    void setPinStoresAVerifierInOneWrite();
    void refusedPinChangesNothing();
    void failedPinWriteShowsOneError();
};

void TestSettingsController::emptyStoreGivesTheDefaults()
{
    SettingsFixture f;
    const SettingsController &s = *f.settings;
    QCOMPARE(s.isDarkMode(), false);
    QCOMPARE(s.biometricEnabled(), false);
    QCOMPARE(s.pinEnabled(), false);
    // The defaults are a lock timeout of 5, a font size of 14 and a refresh interval of 5, with
    // sound and auto refresh on.
    QCOMPARE(s.autoLockTimeout(), 5);
    QCOMPARE(s.terminalSound(), true);
    QCOMPARE(s.terminalFontSize(), 14);
    QCOMPARE(s.autoRefreshMonitoring(), true);
    QCOMPARE(s.monitoringRefreshInterval(), 5);
    QCOMPARE(s.storedPin(), QString());
    QVERIFY(f.toaster.toasts.isEmpty());
}

void TestSettingsController::storedValuesAreLoaded()
{
    SettingsFixture f(json{{"dark_mode", true},
                           {"biometric_enabled", true},
                           {"pin_enabled", true},
                           {"auto_lock_timeout", 10},
                           {"terminal_sound", false},
                           {"terminal_font_size", 18},
                           {"auto_refresh_monitoring", false},
                           {"monitoring_refresh_interval", 30},
                           {"stored_pin", "$argon2id$stand-in"}});
    const SettingsController &s = *f.settings;
    QCOMPARE(s.isDarkMode(), true);
    QCOMPARE(s.biometricEnabled(), true);
    QCOMPARE(s.pinEnabled(), true);
    QCOMPARE(s.autoLockTimeout(), 10);
    QCOMPARE(s.terminalSound(), false);
    QCOMPARE(s.terminalFontSize(), 18);
    QCOMPARE(s.autoRefreshMonitoring(), false);
    QCOMPARE(s.monitoringRefreshInterval(), 30);
    QCOMPARE(s.storedPin(), QStringLiteral("$argon2id$stand-in"));
}

void TestSettingsController::wronglyTypedValueFallsBackToItsDefault_data()
{
    QTest::addColumn<QByteArray>("stored"); // the preferences map as JSON text
    QTest::addColumn<bool>("darkMode");
    QTest::addColumn<int>("fontSize");

    // Only a JSON boolean counts as a flag: both "yes" and 1 leave dark mode at its default of
    // false.
    QTest::newRow("text for a flag") << QByteArray(R"({"dark_mode":"yes"})") << false << 14;
    QTest::newRow("number for a flag") << QByteArray(R"({"dark_mode":1})") << false << 14;
    // The font size in text falls back to 14, while dark mode in the same map still loads as true,
    // so one bad key does not spoil the others.
    QTest::newRow("text for a number")
        << QByteArray(R"({"terminal_font_size":"16","dark_mode":true})") << true << 14;
    QTest::newRow("fraction for a number")
        << QByteArray(R"({"terminal_font_size":16.5})") << false << 14;
    // 16.0 is a whole number and is taken as 16, while 16.5 is refused and gives 14.
    QTest::newRow("integral float for a number")
        << QByteArray(R"({"terminal_font_size":16.0})") << false << 16;
    // 1e12 does not fit the setting's int, so the default of 14 is kept.
    QTest::newRow("out of range") << QByteArray(R"({"terminal_font_size":1e12})") << false << 14;
    QTest::newRow("null") << QByteArray(R"({"terminal_font_size":null})") << false << 14;
}

void TestSettingsController::wronglyTypedValueFallsBackToItsDefault()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, darkMode);
    QFETCH(int, fontSize);

    // Every row holds valid JSON; json::parse would throw otherwise.
    SettingsFixture f(json::parse(stored.toStdString()));
    QCOMPARE(f.settings->isDarkMode(), darkMode);
    QCOMPARE(f.settings->terminalFontSize(), fontSize);
    // The keys that were right keep their values.
    QCOMPARE(f.settings->autoLockTimeout(), 5);
}

void TestSettingsController::saveWritesTheNineKeysAndKeepsTheRest()
{
    // query_history is not a setting; it must survive the save untouched.
    SettingsFixture f(json{{"query_history", json::array({"SELECT 1"})},
                           {"terminal_font_size", 12},
                           {"stored_pin", "$argon2id$stand-in"}});
    f.settings->setDarkMode(true);
    f.settings->setMonitoringRefreshInterval(15);

    QVERIFY(awaitTask(f.settings->saveSettings()));

    const json written = f.reopened();
    // Keys already stored keep their places and values, and the missing settings follow in their
    // own order, so terminal_font_size stays second and stored_pin third.
    QCOMPARE(keysOf(written),
             QStringList({"query_history",
                          "terminal_font_size",
                          "stored_pin",
                          "dark_mode",
                          "biometric_enabled",
                          "pin_enabled",
                          "auto_lock_timeout",
                          "terminal_sound",
                          "auto_refresh_monitoring",
                          "monitoring_refresh_interval",
                          "reopen_sessions"}));
    QVERIFY(written["query_history"] == json::array({"SELECT 1"}));
    // reopen_sessions has no getter checked here but is written as false.
    QVERIFY(written["reopen_sessions"] == false);
    QVERIFY(written["stored_pin"] == "$argon2id$stand-in");
    QVERIFY(written["dark_mode"] == true);
    // The loaded 12 is written back unchanged.
    QVERIFY(written["terminal_font_size"] == 12);
    QVERIFY(written["monitoring_refresh_interval"] == 15);
    QVERIFY(written["terminal_sound"] == true);
    // The recording toaster keeps each toast as "kind|message".
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Settings saved successfully"));
    QCOMPARE(f.toaster.toasts.size(), 1);

    // On a fresh store the nine keys come in the order they are listed.
    SettingsFixture fresh;
    QVERIFY(awaitTask(fresh.settings->saveSettings()));
    QCOMPARE(keysOf(fresh.reopened()),
             QStringList({"dark_mode",
                          "biometric_enabled",
                          "pin_enabled",
                          "auto_lock_timeout",
                          "terminal_sound",
                          "terminal_font_size",
                          "auto_refresh_monitoring",
                          "monitoring_refresh_interval",
                          "reopen_sessions"}));
}

void TestSettingsController::failedSaveSaysSo()
{
    SettingsFixture f;
    f.breakTheDisk();
    f.settings->setDarkMode(true);

    // The save reports failure with false instead of throwing.
    QVERIFY(!awaitTask(f.settings->saveSettings()));

    QCOMPARE(f.toaster.toasts.size(), 1);
    QVERIFY2(f.toaster.last().startsWith(QStringLiteral("Error|Failed to save settings: ")),
             qPrintable(f.toaster.last()));
    // The session keeps what the user chose.
    QVERIFY(f.settings->isDarkMode());
}

void TestSettingsController::pinProblems_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("problem");

    // An empty result means the PIN is accepted; otherwise it is the message shown to the user.
    const QString tooShort = QStringLiteral("PIN must be at least 4 digits");
    const QString notDigits = QStringLiteral("PIN must be 4 to 6 digits");
    QTest::newRow("four digits") << "1234"
                                 << "1234" << QString();
    QTest::newRow("six digits") << "123456"
                                << "123456" << QString();
    QTest::newRow("three digits") << "123"
                                  << "123" << tooShort;
    // An empty PIN counts as too short.
    QTest::newRow("empty") << ""
                           << "" << tooShort;
    // Seven digits gets the range message, not the too-short one.
    QTest::newRow("seven digits") << "1234567"
                                  << "1234567" << notDigits;
    QTest::newRow("a letter") << "12a4"
                              << "12a4" << notDigits;
    // Only the ASCII digits 0 to 9 are accepted; other digits Unicode knows are refused.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662\u0663\u0664")
                                         << QStringLiteral("\u0661\u0662\u0663\u0664") << notDigits;
    QTest::newRow("full-width digits") << QStringLiteral("\uff11\uff12\uff13\uff14")
                                       << QStringLiteral("\uff11\uff12\uff13\uff14") << notDigits;
    QTest::newRow("different") << "1234"
                               << "1235" << QStringLiteral("PINs do not match");
    // Length is checked before the match, so a short PIN that also differs is reported as too
    // short.
    QTest::newRow("short and different") << "12"
                                         << "34" << tooShort;
}

void TestSettingsController::pinProblems()
{
    QFETCH(QString, pin);
    QFETCH(QString, confirmation);
    QFETCH(QString, problem);
    QCOMPARE(SettingsController::pinProblem(pin, confirmation), problem);
}

void TestSettingsController::setPinStoresAVerifierInOneWrite()
{
    SettingsFixture f(json{{"query_history", json::array()}});
    // The spy counts pinEnabledChanged signals from the moment setPin is called.
    QSignalSpy pinEnabled(f.settings.get(), &SettingsController::pinEnabledChanged);

    QVERIFY(awaitTask(f.settings->setPin(QStringLiteral("4711"))));

    QCOMPARE(f.toaster.toasts.size(), 1);
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|PIN set successfully"));
    QCOMPARE(pinEnabled.size(), 1);
    QVERIFY(f.settings->pinEnabled());

    const json written = f.reopened();
    // Only stored_pin and pin_enabled are added, in that order, after the existing key; the other
    // settings are not written by setPin.
    QCOMPARE(keysOf(written), QStringList({"query_history", "stored_pin", "pin_enabled"}));
    QVERIFY(written["pin_enabled"] == true);
    const QString stored = QString::fromStdString(written["stored_pin"].get<std::string>());
    QCOMPARE(stored, f.settings->storedPin());
    // The verifier has the "$argon2id$" prefix and must not contain the PIN in plain text.
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!stored.contains(QStringLiteral("4711")));
    // Two verifiers of the same PIN differ: each has its own salt.
    SettingsFixture other;
    QVERIFY(awaitTask(other.settings->setPin(QStringLiteral("4711"))));
    QVERIFY(other.settings->storedPin() != stored);

    QVERIFY(awaitTask(f.settings->checkPin(QStringLiteral("4711"))));
    QVERIFY(!awaitTask(f.settings->checkPin(QStringLiteral("4712"))));
    // An empty or malformed verifier gives false rather than an error.
    QVERIFY(!awaitTask(PinVerifier::matches(QStringLiteral("4711"), QString())));
    QVERIFY(!awaitTask(PinVerifier::matches(QStringLiteral("4711"), QStringLiteral("$junk"))));
}

void TestSettingsController::refusedPinChangesNothing()
{
    SettingsFixture f;
    QVERIFY(!awaitTask(f.settings->setPin(QStringLiteral("123"))));
    QVERIFY(!awaitTask(f.settings->setPin(QStringLiteral("12a4"))));
    QCOMPARE(f.toaster.toasts.size(), 2);
    // Both refusals are reported, and the first carries the message from pinProblem.
    QCOMPARE(f.toaster.toasts.first().message, QStringLiteral("PIN must be at least 4 digits"));
    QVERIFY(!f.settings->pinEnabled());
    // An empty map shows that a refused PIN writes nothing to the store.
    QVERIFY(f.preferences().empty());
}

void TestSettingsController::failedPinWriteShowsOneError()
{
    SettingsFixture f;
    f.breakTheDisk();
    QVERIFY(!awaitTask(f.settings->setPin(QStringLiteral("4711"))));
    // A failed write produces exactly one error toast.
    QCOMPARE(f.toaster.toasts.size(), 1);
    QVERIFY2(f.toaster.last().startsWith(QStringLiteral("Error|Failed to set PIN: ")),
             qPrintable(f.toaster.last()));
    // After the failed write the PIN stays disabled and no verifier is held in memory.
    QVERIFY(!f.settings->pinEnabled());
    QVERIFY(f.settings->storedPin().isEmpty());
}

CORVANE_TEST_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
