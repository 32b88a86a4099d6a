/*
 * Checks how UserDTO::fromJson reads a user out of a JSON object and how toStoredJson writes it
 * back. Each _data slot fills a table, and QTest runs the slot of the same name without the suffix
 * once per row, with QFETCH taking the columns. The id rows fix which JSON forms count as an
 * integer id. The role rows fix the default, the text rows fix which values make fromJson throw
 * Failure, and the last slot checks that the stored form drops the password and access token and
 * reads back as the same user.
 */
#include "core/account/user_dto.h"
#include "core/app/failure.h"
#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using json = nlohmann::ordered_json;

class TestUserDto final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idIsReadFromItsTextForm_data();
    void idIsReadFromItsTextForm();
    void roleDefaultsToUser_data();
    void roleDefaultsToUser();
    void textKeysHoldTextOrNull_data();
    void textKeysHoldTextOrNull();
    void storedCopyKeepsNoSecrets();
};

void TestUserDto::idIsReadFromItsTextForm_data()
{
    QTest::addColumn<QByteArray>("id");     // the JSON value, or empty for no key
    QTest::addColumn<QVariant>("expected"); // null for none
    QTest::newRow("text 42") << QByteArray(R"("42")") << QVariant(qint64(42));
    QTest::newRow("number 42") << QByteArray("42") << QVariant(qint64(42));
    QTest::newRow("negative") << QByteArray("-7") << QVariant(qint64(-7));
    // One above 2^53, which a double cannot hold exactly, so this row passes only if the id is
    // read as an integer and never through a floating value.
    QTest::newRow("large") << QByteArray("9007199254740993") << QVariant(qint64(9007199254740993));
    QTest::newRow("text abc") << QByteArray(R"("abc")") << QVariant();
    // Its text form is "42.0", which is no decimal integer.
    QTest::newRow("number 42.0") << QByteArray("42.0") << QVariant();
    QTest::newRow("text 4.2") << QByteArray(R"("4.2")") << QVariant();
    QTest::newRow("boolean") << QByteArray("true") << QVariant();
    QTest::newRow("null") << QByteArray("null") << QVariant();
    // An empty byte array stands for the key left out altogether, because the test slot adds the
    // key only when the column is not empty.
    QTest::newRow("absent") << QByteArray() << QVariant();
}

void TestUserDto::idIsReadFromItsTextForm()
{
    QFETCH(QByteArray, id);
    QFETCH(QVariant, expected);
    json object = json::object();
    if (!id.isEmpty())
        object["id"] = json::parse(id.toStdString());
    const UserDTO user = UserDTO::fromJson(object);
    // A null QVariant maps to no id at all, so every row without an expected value asserts that
    // fromJson yields nullopt rather than zero.
    QCOMPARE(user.id,
             expected.isNull() ? std::nullopt : std::optional<qint64>(expected.toLongLong()));
}

void TestUserDto::roleDefaultsToUser_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("role");
    QTest::newRow("absent") << QByteArray("{}") << QStringLiteral("USER");
    // A null role is treated like a missing one: both give USER.
    QTest::newRow("null") << QByteArray(R"({"role": null})") << QStringLiteral("USER");
    QTest::newRow("given") << QByteArray(R"({"role": "ADMIN"})") << QStringLiteral("ADMIN");
}

void TestUserDto::roleDefaultsToUser()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, role);
    QCOMPARE(UserDTO::fromJson(json::parse(object.toStdString())).role, role);
}

void TestUserDto::textKeysHoldTextOrNull_data()
{
    QTest::addColumn<QByteArray>("object");
    // True where fromJson must throw Failure: a text key holding neither text nor null, or a
    // document that is not an object.
    QTest::addColumn<bool>("fails");
    QTest::newRow("all text") << QByteArray(
        R"({"firstName":"Zoz","lastName":"Dozorovu","email":"z@x.io","phone":"+1",)"
        R"("avatarUrl":"https://x/a.png","password":"p","accessToken":"t"})")
                              << false;
    QTest::newRow("nulls") << QByteArray(R"({"firstName":null,"email":null})") << false;
    QTest::newRow("number as name") << QByteArray(R"({"firstName": 5})") << true;
    QTest::newRow("object as email") << QByteArray(R"({"email": {}})") << true;
    QTest::newRow("number as role") << QByteArray(R"({"role": 1})") << true;
    QTest::newRow("number as token") << QByteArray(R"({"accessToken": 1})") << true;
    QTest::newRow("not an object") << QByteArray("[]") << true;
}

void TestUserDto::textKeysHoldTextOrNull()
{
    QFETCH(QByteArray, object);
    QFETCH(bool, fails);
    const json parsed = json::parse(object.toStdString());
    if (fails)
        QVERIFY_THROWS_EXCEPTION(Failure, UserDTO::fromJson(parsed));
    else
        QVERIFY_THROWS_NO_EXCEPTION(UserDTO::fromJson(parsed));
}

void TestUserDto::storedCopyKeepsNoSecrets()
{
    // Keys arrive in an order unlike the stored one, with id as text and role as null, so the
    // check below also covers key order, id becoming a number and the default role being filled
    // in.
    const UserDTO user = UserDTO::fromJson(json::parse(
        R"({"accessToken":"tok","password":"pw","avatarUrl":null,"role":null,"phone":"1",)"
        R"("email":"z@x.io","lastName":null,"firstName":"Zoz","id":"42"})"));
    // Compared as a dumped string, so key order counts; ordered_json keeps keys in insertion
    // order, so this is the order toStoredJson inserts them.
    QCOMPARE(QString::fromStdString(user.toStoredJson().dump()),
             QStringLiteral(R"({"id":42,"firstName":"Zoz","lastName":null,"email":"z@x.io",)"
                            R"("phone":"1","role":"USER","avatarUrl":null})"));
    // The in-memory user still carries the token; only its stored form leaves it out.
    QCOMPARE(user.accessToken, std::optional<QString>(QStringLiteral("tok")));
    // The stored copy reads back as the same user, less what it does not keep.
    UserDTO expected = user;
    expected.accessToken.reset();
    expected.password.reset();
    // Needs UserDTO's equality operator: once the two secrets are cleared, every other field must
    // survive the round trip through the stored form.
    QCOMPARE(UserDTO::fromJson(user.toStoredJson()), expected);
}

CORVANE_TEST_MAIN(TestUserDto)
#include "tst_user_dto.moc"
