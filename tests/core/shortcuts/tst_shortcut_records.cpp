/*
 * Checks the shortcut record's JSON form and the terminal output cleaner. A record is written with
 * its keys in a fixed order and read back equal. Reading accepts a missing order and null optional
 * fields, and throws on records that lack required fields or hold the wrong types. create takes
 * its id and creation time from the clock it is given. cleanTerminalOutput is checked against a
 * table of raw and expected texts covering control sequences, line endings, double-decoded text
 * and box-drawing characters.
 */
#include "core/records/shortcut_model.h"
#include "core/shortcuts/terminal_output.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using json = nlohmann::ordered_json;

class TestShortcutRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonKeepsKeysInOrderAndRoundTrips();
    void missingOrderReadsAsZero();
    void unreadableRecordsFail_data();
    void unreadableRecordsFail();
    void createStampsTheClock();
    void cleaning_data();
    void cleaning();
};

void TestShortcutRecords::jsonKeepsKeysInOrderAndRoundTrips()
{
    corvane::test::ManualClock clock;
    ShortcutModel shortcut = ShortcutModel::create(QStringLiteral("Restart"),
                                                   QStringLiteral("systemctl restart nginx\nw"),
                                                   QStringLiteral("Nginx"),
                                                   QStringLiteral("after a config change"),
                                                   clock);
    shortcut.iconCodePoint = QStringLiteral("57344");
    shortcut.order = 4;
    // ordered_json keeps insertion order, so the key list below is exactly the order in which
    // toJson writes them.
    const json written = shortcut.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    QCOMPARE(keys,
             (std::vector<std::string>{"id",
                                       "name",
                                       "command",
                                       "category",
                                       "description",
                                       "iconCodePoint",
                                       "createdAt",
                                       "order"}));
    QCOMPARE(written["createdAt"].get<std::string>(), std::string("2024-03-15T10:30:00.000"));
    // The round trip goes through dump and parse, so equality shows the text form holds every
    // field, including the newline inside the command.
    QCOMPARE(ShortcutModel::fromJson(json::parse(written.dump())), shortcut);
}

void TestShortcutRecords::missingOrderReadsAsZero()
{
    // There is no order key at all, and description and iconCodePoint are explicit nulls, read
    // back as empty optionals.
    const json stored = json::parse(R"({"id":"1","name":"n","command":"ls","category":"Git",
        "description":null,"iconCodePoint":null,"createdAt":"2024-01-02T03:04:05.006"})");
    const ShortcutModel shortcut = ShortcutModel::fromJson(stored);
    QCOMPARE(shortcut.order, 0);
    QVERIFY(!shortcut.description);
    // Writing puts order back as zero and writes nulls for the absent optionals instead of leaving
    // them out.
    const json written = shortcut.toJson();
    QVERIFY(written.contains("order"));
    QVERIFY(written["order"] == json(0));
    QVERIFY(written["description"].is_null());
}

void TestShortcutRecords::unreadableRecordsFail_data()
{
    QTest::addColumn<QString>("text");
    // Each row lacks a required field, has a wrong type or is not an object, and fromJson must
    // throw some std::exception for every one.
    QTest::newRow("no name") << R"({"id":"1","command":"ls","category":"Git",
        "createdAt":"2024-01-02T03:04:05.006"})";
    QTest::newRow("id is a number") << R"({"id":1,"name":"n","command":"ls","category":"Git",
        "createdAt":"2024-01-02T03:04:05.006"})";
    QTest::newRow("no date") << R"({"id":"1","name":"n","command":"ls","category":"Git"})";
    QTest::newRow("not an object") << R"(["1"])";
}

void TestShortcutRecords::unreadableRecordsFail()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             ShortcutModel::fromJson(json::parse(text.toStdString())));
}

void TestShortcutRecords::createStampsTheClock()
{
    corvane::test::ManualClock clock;
    const ShortcutModel shortcut = ShortcutModel::create(
        QStringLiteral("n"), QStringLiteral("ls"), QStringLiteral("Git"), QString(), clock);
    // The id is the clock's millisecond count as text and createdAt is its current time, so a
    // fixed clock gives fixed values such as the stamp checked above.
    QCOMPARE(shortcut.id, QString::number(clock.currentMSecsSinceEpoch()));
    QCOMPARE(shortcut.createdAt.dateTime(), clock.now());
    QVERIFY(!shortcut.description);
    QVERIFY(!shortcut.iconCodePoint);
    QCOMPARE(shortcut.order, 0);
    QCOMPARE(ShortcutModel::categories().first(), ShortcutModel::defaultCategory);
    QCOMPARE(ShortcutModel::categories().size(), 8);
}

void TestShortcutRecords::cleaning_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("clean");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("colours and CR LF")
        << QStringLiteral("\x1b[32mOK\x1b[0m\r\n") << QStringLiteral("OK\n");
    // Text that was decoded twice is repaired, while a genuine single character, Latin-1 text that
    // is not valid UTF-8, and text that also holds characters beyond Latin-1 are all left as they
    // are.
    QTest::newRow("decoded twice")
        << QString::fromUtf8("\xc3\x83\xc2\xa9") << QString::fromUtf8("\xc3\xa9");
    QTest::newRow("single e acute stays")
        << QString::fromUtf8("\xc3\xa9") << QString::fromUtf8("\xc3\xa9");
    QTest::newRow("Latin-1 not UTF-8 stays")
        << QString::fromLatin1("caf\xe9 ok") << QString::fromLatin1("caf\xe9 ok");
    QTest::newRow("above Latin-1 not redecoded")
        << QString::fromUtf8("\xc3\x83\xc2\xa9 \xe2\x82\xac") // "Ã©" next to a euro sign
        << QString::fromUtf8("\xc3\x83\xc2\xa9 \xe2\x82\xac");
    // Cursor movement and line-erase sequences are dropped entirely, while an escape of another
    // kind, as in the next row, passes through untouched.
    QTest::newRow("cursor and erase sequences")
        << QStringLiteral("a\x1b[2K\x1b[1;5Hb\x1b[?25l") << QStringLiteral("ab");
    QTest::newRow("other escapes kept")
        << QStringLiteral("\x1b]0;title\x07x") << QStringLiteral("\x1b]0;title\x07x");
    // Box-drawing characters become plus signs at corners and joins, minus signs for single
    // horizontals, equals signs for double ones and bars for verticals.
    QTest::newRow("single box") << QString::fromUtf8("┌─┬─┐\n│a│b│\n├─┼─┤\n└─┴─┘")
                                << QStringLiteral("+-+-+\n|a|b|\n+-+-+\n+-+-+");
    QTest::newRow("double box") << QString::fromUtf8("╔═╦═╗║╠╬╣╚╩╝")
                                << QStringLiteral("+=+=+|++++++");
    // A lone carriage return is removed rather than turned into a newline, so successive progress
    // updates run together.
    QTest::newRow("lone CR removed") << QStringLiteral("50%\r100%") << QStringLiteral("50%100%");
}

void TestShortcutRecords::cleaning()
{
    QFETCH(QString, raw);
    QFETCH(QString, clean);
    QCOMPARE(cleanTerminalOutput(raw), clean);
}

CORVANE_TEST_MAIN(TestShortcutRecords)
#include "tst_shortcut_records.moc"
