/*
 * Checks how ServerModel reads and writes its JSON record, and how IsoDateTime parses date-time
 * text and writes it back. fromJson checks each field's type, fills defaults for absent optional
 * fields, and reports bad input by throwing Failure. toJson writes the shared keys in one fixed
 * order, using null for unset values, and then adds the record's own fields only when they are
 * set. create takes the id and createdAt from a clock, and copyWith replaces only the fields it is
 * given.
 */
#include "core/app/failure.h"
#include "core/records/server_model.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

using corvane::core::Failure;
using corvane::core::IsoDateTime;
using corvane::core::ServerModel;
using corvane::test::ManualClock;
using json = nlohmann::ordered_json;

class TestServerModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTimeRoundTrip_data();
    void dateTimeRoundTrip();
    void dateTimeRejectsGarbage();
    void minimalObjectGetsDefaults();
    void fullRoundTripKeepsKeyOrder();
    void ownFieldsRoundTripAfterTheSharedOnes();
    void invalidRecordsFail_data();
    void invalidRecordsFail();
    void copyWithKeepsAbsentFields();
    void createdInSameMillisecondShareId();
    void createdFromTheClock_data();
    void createdFromTheClock();
};

// The written form always carries at least milliseconds and keeps microseconds only when they are
// not zero. Offsets are converted to UTC and marked with Z, while text with no zone stays local
// and has no suffix.
void TestServerModel::dateTimeRoundTrip_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");

    QTest::newRow("local millis") << "2024-03-05T07:08:09.123"
                                  << "2024-03-05T07:08:09.123";
    QTest::newRow("local seconds") << "2024-03-05T07:08:09"
                                   << "2024-03-05T07:08:09.000";
    QTest::newRow("microseconds kept") << "2024-03-05T07:08:09.123456"
                                       << "2024-03-05T07:08:09.123456";
    // Three trailing zero digits are dropped, so ".123000" is written as ".123".
    QTest::newRow("zero micros dropped") << "2024-03-05T07:08:09.123000"
                                         << "2024-03-05T07:08:09.123";
    // Digits beyond microseconds are cut off, not rounded: ".123456789" becomes ".123456", not
    // ".123457".
    QTest::newRow("nanoseconds truncated") << "2024-03-05T07:08:09.123456789"
                                           << "2024-03-05T07:08:09.123456";
    QTest::newRow("utc") << "2024-03-05T07:08:09.500Z"
                         << "2024-03-05T07:08:09.500Z";
    QTest::newRow("positive offset to utc") << "2024-03-05T07:08:09+02:00"
                                            << "2024-03-05T05:08:09.000Z";
    // 23:30 at −01:30 is 01:00 UTC on the next day, and the offset is accepted without a colon.
    QTest::newRow("negative offset over midnight") << "2024-03-05T23:30:00.000-0130"
                                                   << "2024-03-06T01:00:00.000Z";
    // A space is accepted in place of T, and ".1" is padded to ".100".
    QTest::newRow("space separator") << "2024-03-05 07:08:09.1"
                                     << "2024-03-05T07:08:09.100";
    QTest::newRow("date only") << "2024-03-05"
                               << "2024-03-05T00:00:00.000";
}

void TestServerModel::dateTimeRoundTrip()
{
    QFETCH(QString, input);
    QFETCH(QString, written);
    const auto parsed = IsoDateTime::parse(input);
    QVERIFY(parsed);
    QCOMPARE(parsed->toString(), written);
    // Parsing the written text again has to give the same text back, so the written form is stable
    // under a second round trip.
    QCOMPARE(IsoDateTime::parse(written)->toString(), written);
}

void TestServerModel::dateTimeRejectsGarbage()
{
    QVERIFY(!IsoDateTime::parse(QStringLiteral("yesterday")));
    // A date that does not exist, and an hour of 25, both give an empty result rather than a
    // rolled-over time.
    QVERIFY(!IsoDateTime::parse(QStringLiteral("2024-02-30T10:00:00")));
    QVERIFY(!IsoDateTime::parse(QStringLiteral("2024-03-05T25:00:00")));
}

void TestServerModel::minimalObjectGetsDefaults()
{
    const json minimal = json::parse(R"({"id":"1700000000000","name":"web","host":"10.0.0.1",
        "username":"root","createdAt":"2024-01-02T03:04:05.006"})");
    const ServerModel server = ServerModel::fromJson(minimal);
    QCOMPARE(server.port, 22);
    QVERIFY(server.isActive);
    QVERIFY(!server.password && !server.privateKey && !server.privateKeyPassphrase);
    QVERIFY(!server.lastConnected);

    const json written = server.toJson();
    // json is ordered_json, so dump() follows the order in which toJson inserted keys, and
    // comparing the whole string also checks that order.
    QCOMPARE(written.dump(),
             std::string(R"({"id":"1700000000000","name":"web","host":"10.0.0.1","port":22,)"
                         R"("username":"root","password":null,"privateKey":null,)"
                         R"("privateKeyPassphrase":null,"createdAt":"2024-01-02T03:04:05.006",)"
                         R"("lastConnected":null,"isActive":true})"));
}

void TestServerModel::fullRoundTripKeepsKeyOrder()
{
    // Keys arrive in another order; the written form always has the fixed order.
    const json input = json::parse(R"({"isActive":false,"lastConnected":"2024-05-01T10:00:00Z",
        "createdAt":"2024-01-02T03:04:05.006007","privateKeyPassphrase":"cA==","privateKey":"aw==",
        "password":null,"username":"deploy","port":2222,"host":"db.example","name":"db",
        "id":"42"})");
    const ServerModel server = ServerModel::fromJson(input);
    // lastConnected gains ".000" before its Z, while createdAt keeps its microseconds, because
    // each value is rewritten through IsoDateTime.
    QCOMPARE(
        server.toJson().dump(),
        std::string(R"({"id":"42","name":"db","host":"db.example","port":2222,)"
                    R"("username":"deploy","password":null,"privateKey":"aw==",)"
                    R"("privateKeyPassphrase":"cA==","createdAt":"2024-01-02T03:04:05.006007",)"
                    R"("lastConnected":"2024-05-01T10:00:00.000Z","isActive":false})"));
}

// Fields of our own come after the shared ones, only when set; other clients' readers skip
// them and a record without them reads as before.
void TestServerModel::ownFieldsRoundTripAfterTheSharedOnes()
{
    const json input = json::parse(R"({"id":"7","name":"w","host":"h","username":"u",
        "createdAt":"2024-01-02T03:04:05.006","privateKey":"@vault","certificate":"@vault",
        "serverAliveCountMax":5,"serverAliveInterval":0,"privateKeyPath":"/k",
        "certificatePath":"/k-cert.pub"})");
    const ServerModel server = ServerModel::fromJson(input);
    // The marker string is kept exactly as it was read and written back unchanged.
    QCOMPARE(server.certificate, ServerModel::secretMarker);
    QCOMPARE(server.certificatePath, QStringLiteral("/k-cert.pub"));
    // An interval of 0 still counts as set and is written, so "set" here means present in the
    // record, not non-zero.
    QCOMPARE(server.serverAliveInterval, 0);
    QCOMPARE(server.serverAliveCountMax, 5);
    // The record's own fields come after isActive in a fixed order, whatever their order in the
    // input.
    QCOMPARE(server.toJson().dump(),
             std::string(R"({"id":"7","name":"w","host":"h","port":22,"username":"u",)"
                         R"("password":null,"privateKey":"@vault","privateKeyPassphrase":null,)"
                         R"("createdAt":"2024-01-02T03:04:05.006","lastConnected":null,)"
                         R"("isActive":true,"privateKeyPath":"/k","certificate":"@vault",)"
                         R"("certificatePath":"/k-cert.pub","serverAliveInterval":0,)"
                         R"("serverAliveCountMax":5})"));
}

// Each row breaks one rule. A required key is missing, a value has the wrong JSON type (no
// text-to-number or number-to-bool conversion is done), a date is bad, or the top level is not an
// object.
void TestServerModel::invalidRecordsFail_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("missing id")
        << R"({"name":"a","host":"h","username":"u","createdAt":"2024-01-01T00:00:00"})";
    QTest::newRow("missing createdAt") << R"({"id":"1","name":"a","host":"h","username":"u"})";
    QTest::newRow("numeric id")
        << R"({"id":1,"name":"a","host":"h","username":"u","createdAt":"2024-01-01T00:00:00"})";
    QTest::newRow("port as text")
        << R"({"id":"1","name":"a","host":"h","port":"22","username":"u","createdAt":"2024-01-01T00:00:00"})";
    QTest::newRow("bad date")
        << R"({"id":"1","name":"a","host":"h","username":"u","createdAt":"soon"})";
    QTest::newRow("isActive as number")
        << R"({"id":"1","name":"a","host":"h","username":"u","createdAt":"2024-01-01T00:00:00","isActive":1})";
    QTest::newRow("not an object") << R"(["id","1"])";
}

void TestServerModel::invalidRecordsFail()
{
    QFETCH(QString, text);
    // Every bad record has to surface as Failure or a type derived from it, not as an exception
    // from the JSON library.
    QVERIFY_THROWS_EXCEPTION(Failure, ServerModel::fromJson(json::parse(text.toStdString())));
}

void TestServerModel::copyWithKeepsAbsentFields()
{
    ServerModel server
        = ServerModel::create(QStringLiteral("a"), QStringLiteral("h"), 22, QStringLiteral("u"));
    server.password = QStringLiteral("scrambled");
    // A nullopt field in the update means "leave as it is", so this copy keeps the scrambled
    // password and cannot clear it this way.
    const ServerModel copy = server.copyWith({.port = 2200, .password = std::nullopt});
    QCOMPARE(copy.port, 2200);
    QCOMPARE(copy.password, std::optional<QString>(QStringLiteral("scrambled")));
    // The identity fields id and createdAt always carry over from the original into the copy.
    QCOMPARE(copy.id, server.id);
    QCOMPARE(copy.createdAt, server.createdAt);
}

void TestServerModel::createdInSameMillisecondShareId()
{
    // Identifiers are creation times, so two records made at once collide; callers live with it.
    ManualClock clock;
    // Both records read the same clock time, so their ids are equal.
    const ServerModel first = ServerModel::create({}, {}, 22, {}, clock);
    const ServerModel second = ServerModel::create({}, {}, 22, {}, clock);
    QCOMPARE(first.id, second.id);
    QVERIFY(first.isActive);
    clock.advance(1);
    // Once the clock has moved on, the next id differs.
    QCOMPARE_NE(ServerModel::create({}, {}, 22, {}, clock).id, first.id);
}

// The id is the clock time in milliseconds since the epoch, written in decimal. createdAt keeps
// the clock's time spec: local time has no suffix, and UTC ends in Z, so epoch 0 gives id "0" and
// "1970-01-01T00:00:00.000Z".
void TestServerModel::createdFromTheClock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("createdAt");
    const QDateTime morning(QDate(2024, 3, 15), QTime(10, 30, 5, 120));
    QTest::newRow("local time") << morning << QString::number(morning.toMSecsSinceEpoch())
                                << QStringLiteral("2024-03-15T10:30:05.120");
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QTest::newRow("start of the epoch, in UTC")
        << epoch << QStringLiteral("0") << QStringLiteral("1970-01-01T00:00:00.000Z");
}

void TestServerModel::createdFromTheClock()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, id);
    QFETCH(QString, createdAt);
    const ManualClock clock(now);
    const ServerModel server = ServerModel::create(QStringLiteral("web-01"),
                                                   QStringLiteral("10.0.0.5"),
                                                   2222,
                                                   QStringLiteral("deploy"),
                                                   clock);
    QCOMPARE(server.id, id);
    QCOMPARE(server.createdAt.toString(), createdAt);
    // The stored date-time has to equal the clock value, not just format the same way.
    QCOMPARE(server.createdAt.dateTime(), now);
    QVERIFY(!server.lastConnected);
    // The id is written to JSON as a string, not as a number.
    QCOMPARE(server.toJson().at("id").get<std::string>(), id.toStdString());
}

CORVANE_TEST_MAIN(TestServerModel)
#include "tst_server_model.moc"
