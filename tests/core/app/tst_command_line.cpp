/*
 * Covers the two steps of opening a page from the command line. CommandLine::parse turns the
 * argument list into help, version, an error or an OpenRequest naming a page and a server.
 * PageOpener turns such a request into one navigation step or an error toast. The opener tests
 * give PageOpener a function over a local server list plus a recording navigator and toaster, then
 * check what those recorded. PageOpener holds requests until setReady(true), keeping only the
 * latest, and acts on them at once while ready.
 */
#include "core/app/command_line.h"
#include "core/app/route_names.h"
#include "core/records/server_model.h"
#include "core/servers/page_opener.h"
#include "support/test_main.h"

#include "support/recording_ports.h"

#include <QTest>

using namespace corvane::core;
using corvane::test::RecordingNavigator;
using corvane::test::RecordingToaster;
using Page = OpenRequest::Page;

// Lets QTest store OpenRequest::Page in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(OpenRequest::Page)

namespace {

// Builds a server with host 10.0.0.<id>, port 22 and user admin, then sets its id by hand so the
// tests can name it by a known id.
ServerModel launchServer(const QString &id, const QString &name)
{
    ServerModel server = ServerModel::create(
        name, QStringLiteral("10.0.0.%1").arg(id), 22, QStringLiteral("admin"));
    server.id = id;
    return server;
}

} // namespace

// The command line a launcher or script gives, and the page it opens in the running program.
class TestCommandLine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void helpNamesEveryPage();

    void opensThePageOfTheNamedServer_data();
    void opensThePageOfTheNamedServer();
    void unknownOrAmbiguousServersAreReported_data();
    void unknownOrAmbiguousServersAreReported();
    void waitsUntilTheProgramIsReady();
};

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("error"); // a part of the error, or empty for none
    QTest::addColumn<int>("page");      // -1: no page asked for
    QTest::addColumn<QString>("server");

    // Puts the program name in front as the first argument and returns a pointer to the new row,
    // so each call is followed by *row(...) << to fill the remaining columns.
    const auto row = [](const char *name, QStringList arguments) {
        return &(QTest::newRow(name) << (QStringList{QStringLiteral("corvane")} + arguments));
    };
    *row("nothing", {}) << false << false << QString() << -1 << QString();
    *row("help", {"--help"}) << true << false << QString() << -1 << QString();
    *row("short help", {"-h"}) << true << false << QString() << -1 << QString();
    *row("version", {"--version"}) << false << true << QString() << -1 << QString();
    // Help still answers beside arguments it cannot follow.
    *row("help with junk", {"--bogus", "--help"}) << true << false << "bogus" << -1 << QString();
    *row("terminal", {"--open", "terminal", "web-1"})
        << false << false << QString() << int(Page::terminal) << "web-1";
    *row("equals form", {"--open=files", "Build server"})
        << false << false << QString() << int(Page::files) << "Build server";
    *row("server first", {"web-1", "--open", "monitoring"})
        << false << false << QString() << int(Page::monitoring) << "web-1";
    *row("page in capitals", {"--open", "DATABASE", "db"})
        << false << false << QString() << int(Page::database) << "db";
    *row("unknown page", {"--open", "shell", "web-1"})
        << false << false << "Unknown page \"shell\"" << -1 << QString();
    *row("no server", {"--open", "terminal"})
        << false << false << "needs the server" << -1 << QString();
    *row("blank server", {"--open", "terminal", "  "})
        << false << false << "needs the server" << -1 << QString();
    *row("two servers", {"--open", "terminal", "a", "b"})
        << false << false << "one server" << -1 << QString();
    *row("no page", {"--open"}) << false << false << "open" << -1 << QString();
    *row("stray argument", {"web-1"})
        << false << false << "Unexpected argument: web-1" << -1 << QString();
    *row("unknown option", {"--frobnicate"}) << false << false << "frobnicate" << -1 << QString();
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(QString, error);
    QFETCH(int, page);
    QFETCH(QString, server);

    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.wantsHelp(), help);
    QCOMPARE(line.wantsVersion(), version);
    // An empty error column demands no error at all; otherwise the row's text only has to appear
    // within the error, and the actual message is printed if it does not.
    if (error.isEmpty())
        QVERIFY2(line.error().isEmpty(), qPrintable(line.error()));
    else
        QVERIFY2(line.error().contains(error), qPrintable(line.error()));
    // An OpenRequest exists exactly when the row names a page; the page is compared as an int
    // because the column uses -1 for none.
    QCOMPARE(line.openRequest().has_value(), page >= 0);
    if (page >= 0) {
        QCOMPARE(int(line.openRequest()->page), page);
        QCOMPARE(line.openRequest()->server, server);
    }
}

void TestCommandLine::helpNamesEveryPage()
{
    const QString help = CommandLine::helpText();
    // The usage line must list all four pages in one option, in this order.
    QVERIFY(help.contains(QStringLiteral("--open <terminal|files|monitoring|database>")));
    QVERIFY(help.contains(QStringLiteral("--version")));
    QVERIFY(help.contains(QStringLiteral("--help")));
}

void TestCommandLine::opensThePageOfTheNamedServer_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");

    // The database page receives a map of host and server id rather than a bare id; server 2 is db
    // at 10.0.0.2.
    const QVariantMap database{{QStringLiteral("host"), QStringLiteral("10.0.0.2")},
                               {QStringLiteral("serverId"), QStringLiteral("2")}};
    QTest::newRow("terminal by name")
        << Page::terminal << "web" << routes::terminal << QVariant("1");
    QTest::newRow("files by id") << Page::files << "2" << routes::fileManager << QVariant("2");
    QTest::newRow("monitoring, name in other case")
        << Page::monitoring << "DB" << routes::monitoring << QVariant("2");
    QTest::newRow("database") << Page::database << "db" << routes::database << QVariant(database);
    // An id wins over a server whose name looks like it.
    QTest::newRow("id before name") << Page::terminal << "3" << routes::terminal << QVariant("3");
}

void TestCommandLine::opensThePageOfTheNamedServer()
{
    QFETCH(Page, page);
    QFETCH(QString, server);
    QFETCH(QString, route);
    QFETCH(QVariant, argument);

    RecordingNavigator navigator;
    RecordingToaster toaster;
    // Server 4 is named "3", the same text as server 3's id, which sets up the id-before-name row;
    // "web" and "db" resolve to ids 1 and 2.
    const QList<ServerModel> servers{launchServer(QStringLiteral("1"), QStringLiteral("web")),
                                     launchServer(QStringLiteral("2"), QStringLiteral("db")),
                                     launchServer(QStringLiteral("3"), QStringLiteral("staging")),
                                     launchServer(QStringLiteral("4"), QStringLiteral("3"))};
    // The lambda captures the list by reference, so the opener sees the servers as they are
    // whenever it resolves a request.
    PageOpener opener([&servers] { return servers; }, navigator, toaster);
    // Ready from the start, so open acts at once instead of holding the request.
    opener.setReady(true);
    opener.open(OpenRequest{page, server});

    // Any toast means the request failed, and its text becomes the failure message.
    QVERIFY2(toaster.toasts.isEmpty(), qPrintable(toaster.last()));
    // Exactly one step, of kind "to", carrying the route and argument the row expects.
    QCOMPARE(navigator.steps.size(), 1);
    QCOMPARE(navigator.steps.first().kind, QStringLiteral("to"));
    QCOMPARE(navigator.steps.first().route, route);
    QCOMPARE(navigator.steps.first().argument, argument);
}

void TestCommandLine::unknownOrAmbiguousServersAreReported_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("toast");

    QTest::newRow("unknown") << "mail"
                             << "Error|No server is named \"mail\"";
    QTest::newRow("two of that name")
        << "twin"
        << "Error|Several servers are named \"twin\": open it by its id";
}

void TestCommandLine::unknownOrAmbiguousServersAreReported()
{
    QFETCH(QString, server);
    QFETCH(QString, toast);

    RecordingNavigator navigator;
    RecordingToaster toaster;
    // The names differ only in case, and the monitoring row already expects matching to ignore
    // case, so "twin" matches all three while "mail" matches none.
    const QList<ServerModel> servers{launchServer(QStringLiteral("1"), QStringLiteral("twin")),
                                     launchServer(QStringLiteral("2"), QStringLiteral("Twin")),
                                     launchServer(QStringLiteral("3"), QStringLiteral("twin"))};
    PageOpener opener([&servers] { return servers; }, navigator, toaster);
    opener.setReady(true);
    opener.open(OpenRequest{Page::terminal, server});
    // A failed lookup navigates nowhere and leaves only the toast.
    QVERIFY(navigator.steps.isEmpty());
    QCOMPARE(toaster.last(), toast);
}

void TestCommandLine::waitsUntilTheProgramIsReady()
{
    RecordingNavigator navigator;
    RecordingToaster toaster;
    QList<ServerModel> servers;
    // The list starts empty, so nothing could be resolved yet.
    PageOpener opener([&servers] { return servers; }, navigator, toaster);

    // Asked for during the start, when the server list may not even be read yet: the latest
    // request wins, once the user is through.
    opener.open(OpenRequest{Page::terminal, QStringLiteral("old")});
    opener.open(OpenRequest{Page::files, QStringLiteral("web")});
    // Both requests are held and nothing has navigated; only the second is kept, which is why
    // "old", naming no server, never shows up as a toast below.
    QVERIFY(opener.hasPending());
    QVERIFY(navigator.steps.isEmpty());
    // Added before the opener becomes ready, so the held request resolves against the list as it
    // is at that point.
    servers << launchServer(QStringLiteral("1"), QStringLiteral("web"));

    // Becoming ready acts on the held request and clears it.
    opener.setReady(true);
    QVERIFY(!opener.hasPending());
    QCOMPARE(navigator.steps.size(), 1);
    QCOMPARE(navigator.steps.first().route, routes::fileManager);

    // Back at sign-in (signed out), a request waits again.
    opener.setReady(false);
    opener.open(OpenRequest{Page::monitoring, QStringLiteral("web")});
    // While not ready, the new request adds no step until ready is set again.
    QCOMPARE(navigator.steps.size(), 1);
    opener.setReady(true);
    QCOMPARE(navigator.steps.size(), 2);
    QCOMPARE(navigator.steps.last().route, routes::monitoring);
    // The replaced "old" request, which names no server, left no toast behind.
    QVERIFY(toaster.toasts.isEmpty());
}

CORVANE_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
