// Prints how long the database browser takes to open a table (structure, key and row count
// side by side, then the first page) against the loopback test servers, next to one bare run
// of the mysql client for "SELECT 1" over the same SSH connection, measured in the same run.
// Starts nothing itself: run `scripts/test-servers start <dir>` first and point
// CORVANE_TEST_SERVERS_DIR at <dir> (or pass <dir> as the only argument).
//
//   bench_database [<test-servers dir>]
#include "core/database/database_controller.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/ssh_database_session.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"
#include "support/test_servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace corvane::core;
using namespace corvane::test;

namespace {

// The count is odd, so `median` takes a real middle sample: with 21 values, index 10 after sorting
// has ten values on each side. It also sets how the two tables take turns: `browse_1200` opens
// first in 11 rounds and `browse_45` in 10.
constexpr int rounds = 21;

// Nanoseconds divided by 1e6 keep the fraction. For example, 2,345,678 ns gives 2.345678 ms.
double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The vector is taken by value, so sorting leaves the caller's series in round order. For an even
// size the upper middle would be taken, but every caller here passes one value per round.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Silences every `corvane.*` logging category, so log output does not interleave with the
    // figures printed below.
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.*=false"));
    // With an argument, the test servers are loaded from that folder; otherwise the default
    // `load()` is used.
    const TestServers servers
        = argc > 1 ? TestServers::load(QString::fromLocal8Bit(argv[1])) : TestServers::load();
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    LocalData local;
    const QString serverId = local.saveTestServer(servers, servers.sshPassword()).id;
    // Shared, because the controller keeps the session while `bareRun` and the side-by-side loop
    // also issue `runCommand` on it directly.
    auto session = std::make_shared<SshDatabaseSession>(
        std::make_unique<SSHService>(dialogs, privateSettings(dir, servers.knownHostsFile())),
        *local.storage,
        *local.vault);
    // The SSH session is connected before the controller is built on it. The MySQL connection
    // below is made through this session.
    run(session->connect(serverId));

    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDatabaseDialogs databaseDialogs;
    ScriptedRecordDialogs recordDialogs;
    DatabaseController controller({navigator, toaster, databaseDialogs, recordDialogs},
                                  serverId,
                                  session,
                                  *local.vault,
                                  *local.storage);
    run(controller.connectDatabase(DatabaseConnection{
        servers.mysqlHost(), servers.mysqlPort(), servers.mysqlUser(), servers.mysqlPassword()}));
    run(controller.selectDatabase(servers.mysqlDatabase()));
    // The controller reports failures through the toaster, not through return values, so any toast
    // after setup means the database could not be opened.
    if (!toaster.toasts.isEmpty()) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(toaster.last()));
        return 1;
    }

    const MySQLLogin &login = controller.mysqlService().login();
    // The client command is built from the same login the controller's MySQL service holds, so the
    // baseline talks to the same server as the controller does.
    const QString bare = MySQLOverSSHService::buildMySQLCommand(login, QString());
    CommandOptions options;
    // The password and the query both reach the client as its input.
    options.input = MySQLOverSSHService::clientInput(login.password, QStringLiteral("SELECT 1"));
    // Keeping standard error apart lets `errorOutput` carry the client's message for the failure
    // line below.
    options.separateErrorOutput = true;

    // A failed round trip ends the whole run, because its median is the divisor of every ratio
    // printed at the end.
    const auto bareRun = [&] {
        const CommandResult result = run(session->runCommand(bare, options));
        if (result.exitStatus != 0) {
            std::fprintf(stderr, "mysql failed: %s\n", qPrintable(result.errorOutput));
            std::exit(1);
        }
    };
    // An open counts as failed on any toast or on an empty page. The toasts are never cleared, so
    // the first failure ends the process.
    const auto open = [&](const QString &table) {
        run(controller.selectTable(table));
        if (!toaster.toasts.isEmpty() || controller.pageState().tableData().isEmpty()) {
            std::fprintf(stderr, "opening failed: %s\n", qPrintable(toaster.last()));
            std::exit(1);
        }
    };

    std::vector<double> roundTrips;
    std::vector<double> sideBySide;
    std::vector<double> firstOpens;
    std::vector<double> reopens;
    const QStringList tables{QStringLiteral("browse_1200"), QStringLiteral("browse_45")};
    QElapsedTimer timer;
    // Interleaved, so that every figure sees the same state of the machine.
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        bareRun();
        roundTrips.push_back(milliseconds(timer));

        // What the machine gives four clients at once: opening a table runs four.
        timer.restart();
        // All four commands are created before the first is awaited. The timer stops only once the
        // last has finished.
        std::vector<QCoro::Task<CommandResult>> together;
        for (int n = 0; n < 4; ++n)
            together.push_back(session->runCommand(bare, options));
        for (auto &task : together)
            run(std::move(task));
        sideBySide.push_back(milliseconds(timer));

        // A fresh database selection forgets what the tables looked like.
        run(controller.selectDatabase(servers.mysqlDatabase()));
        timer.restart();
        // The first-open table alternates by round: i=0 opens `browse_1200` and i=1 opens
        // `browse_45`.
        open(tables.at(i % 2));
        firstOpens.push_back(milliseconds(timer));

        // The other table is opened first, untimed, so the timed open below returns to a table
        // already seen since the last selection rather than one still on screen.
        open(tables.at((i + 1) % 2));
        timer.restart();
        open(tables.at(i % 2));
        reopens.push_back(milliseconds(timer));
    }

    // Every ratio divides by this median. For example, 30 ms for a first open over a 12 ms round
    // trip prints 2.50 round trips.
    const double roundTrip = median(roundTrips);
    std::printf("loopback sshd %s:%u, MariaDB %s:%u, %d rounds, %d cores\n",
                qPrintable(servers.sshHost()),
                unsigned(servers.sshPort()),
                qPrintable(servers.mysqlHost()),
                unsigned(servers.mysqlPort()),
                rounds,
                QThread::idealThreadCount());
    std::printf("bare mysql -e 'SELECT 1' round trip:    median %7.1f ms\n", roundTrip);
    std::printf("four bare round trips side by side:    median %7.1f ms   = %.2f round trips\n",
                median(sideBySide),
                median(sideBySide) / roundTrip);
    std::printf("opening a table, first time:           median %7.1f ms   = %.2f round trips\n",
                median(firstOpens),
                median(firstOpens) / roundTrip);
    std::printf("opening a table, again:                median %7.1f ms   = %.2f round trips\n",
                median(reopens),
                median(reopens) / roundTrip);
    std::printf("  (goal: opening a table within 2 round trips; 20-row first page)\n");
    run(session->disconnect());
    return 0;
}
