// The database page against the test sshd and MariaDB, used as a person would: log in through
// the form, open the test database in the tree, open a table and read its cells, then look at
// the same rows in the narrow layout.
#include "core/app/route_names.h"
#include "core/database/database_controller.h"
#include "core/database/ssh_database_session.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "ui/database/connection_form.h"
#include "ui/database/data_grid.h"
#include "ui/database/database_desktop_view.h"
#include "ui/database/database_narrow_view.h"
#include "ui/database/database_screen.h"
#include "ui/database/database_tree.h"
#include "ui/database/database_tree_row.h"
#include "ui/database/expandable_record_card.h"
#include "ui/database/narrow_data_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;

namespace corvane::test {

class TestDatabaseScreenLive final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Server settings are loaded once for the test case. The test fails here if loading throws,
    // and m_servers stays empty in that case.
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void browsesATableThroughTheForm()
    {
        LocalData local;
        RecordingNavigator navigator;
        RecordingToaster toaster;
        ScriptedDatabaseDialogs dialogs;
        ScriptedDialogs sshDialogs;
        // The test server is saved into local storage. Its id is then used both as the route
        // argument and as the controller's server id.
        const QString id = local.saveTestServer(*m_servers, m_servers->sshPassword()).id;
        // The navigator stack is set up as if the database route had been opened with this host
        // and server id.
        navigator.stack.append({core::routes::database,
                                QVariantMap{{QStringLiteral("host"), m_servers->sshHost()},
                                            {QStringLiteral("serverId"), id}}});
        // The database session runs over SSH. Its service takes the scripted SSH dialogs and
        // private settings built in m_dir from the servers' known hosts file.
        auto session = std::make_shared<core::SshDatabaseSession>(
            std::make_unique<core::SSHService>(sshDialogs,
                                               privateSettings(m_dir, m_servers->knownHostsFile())),
            *local.storage,
            *local.vault);
        ScriptedRecordDialogs recordDialogs;
        core::DatabaseController controller({navigator, toaster, dialogs, recordDialogs},
                                            id,
                                            session,
                                            *local.vault,
                                            *local.storage);
        // onInit starts the SSH connection. The 30 s timeout allows for a real server.
        controller.onInit();
        QTRY_VERIFY_WITH_TIMEOUT(session->isConnected(), 30000);

        QWidget window;
        auto *screen
            = new ui::DatabaseScreen(controller,
                                     ui::DatabaseScreen::Ports{navigator, toaster, nullptr},
                                     m_servers->sshHost(),
                                     {},
                                     &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(1280, 760);
        window.show();

        ui::ConnectionForm *form = screen->form();
        // The form is filled as a user would: host and port set directly, and username and
        // password typed key by key.
        form->hostField()->setText(m_servers->mysqlHost());
        form->portField()->setText(QString::number(m_servers->mysqlPort()));
        QTest::keyClicks(form->usernameField(), m_servers->mysqlUser());
        QTest::keyClicks(form->passwordField(), m_servers->mysqlPassword());
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->showsDesktop(), 30000);
        ui::DatabaseTree *tree = screen->desktopView()->tree();
        const QString database = m_servers->mysqlDatabase();
        // The database list arrives asynchronously after the desktop appears, so the row is polled
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(tree->databaseRow(database) != nullptr, 30000);

        QTest::mouseClick(tree->databaseRow(database), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tree->tableRow(QStringLiteral("browse_values")) != nullptr, 30000);
        QTest::mouseClick(tree->tableRow(QStringLiteral("browse_values")), Qt::LeftButton);
        ui::DataGrid *grid = screen->desktopView()->dataGrid();
        // Data from browse_values is expected to contain exactly three rows, and no toast may have
        // been raised while loading it.
        QTRY_COMPARE_WITH_TIMEOUT(grid->table()->model()->rowCount(), 3, 30000);
        QTRY_VERIFY(grid->showsTable());
        QCOMPARE(toaster.toasts.size(), 0);

        const QAbstractItemModel *model = grid->table()->model();
        // Finds a column by its header text. If the header is absent, it returns a marker naming
        // the column, so a failed comparison shows which column was missing.
        const auto cell = [&](int row, const QString &column) {
            for (int c = 0; c < model->columnCount(); ++c) {
                if (model->headerData(c, Qt::Horizontal).toString() == column)
                    return model->index(row, c).data().toString();
            }
            return QStringLiteral("<no column %1>").arg(column);
        };
        // zip keeps its leading zero, so it is shown as text. NULL values read "NULL", and
        // non-null doc values are collapsed to "{...}".
        QCOMPARE(cell(0, QStringLiteral("zip")), QStringLiteral("02134"));
        QCOMPARE(cell(0, QStringLiteral("maybe")), QStringLiteral("NULL"));
        QCOMPARE(cell(0, QStringLiteral("required")), QStringLiteral("NULL"));
        QCOMPARE(cell(0, QStringLiteral("doc")), QStringLiteral("{...}"));
        QCOMPARE(cell(1, QStringLiteral("doc")), QStringLiteral("{...}"));
        QCOMPARE(cell(2, QStringLiteral("doc")), QStringLiteral("NULL"));

        // 1024 is the narrow threshold. The same three rows become three cards, and expanding the
        // first must reveal the zip value.
        window.resize(1024, 760);
        QTRY_VERIFY(screen->showsNarrow());
        ui::NarrowDataPage *data = screen->narrowView()->dataPage();
        QCOMPARE(data->cards().size(), 3);
        data->cards().first()->setExpanded(true);
        QVERIFY(data->cards().first()->valueTexts().contains(QStringLiteral("02134")));
        delete screen;
    }

private:
    // Empty until initTestCase has loaded the settings.
    std::optional<TestServers> m_servers;
    // Holds the private SSH settings for the session, and is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestDatabaseScreenLive)
#include "tst_database_screen_live.moc"
