// The texts the database screens derive from numbers and values: sizes, page ranges and which
// values fold away as JSON; and the narrow browser's page switch.
#include "core/database/app_tab_controller.h"
#include "core/database/database_texts.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

using corvane::core::AppTabController;
using corvane::core::DatabaseTexts;

// Qt Test runs each private slot as a test, and a slot named X_data feeds its rows to X, which
// fetches each column by name in the order it was added.
class TestDatabaseTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes below 1024 print as whole bytes; from 1024 up the value is divided by 1024 per
        // unit and shown with one decimal, so 1536 is 1.5 KB.
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("just under a kilobyte") << qint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("one and a half kilobytes") << qint64(1536) << "1.5 KB";
        QTest::newRow("16 KB page") << qint64(16384) << "16.0 KB";
        // The unit changes only once the exact boundary is reached, so 1048575 / 1024 = 1023.999
        // rounds to "1024.0 KB" rather than becoming "1.0 MB".
        QTest::newRow("just under a megabyte") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("one megabyte") << qint64(1048576) << "1.0 MB";
        QTest::newRow("just under a gigabyte") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("one gigabyte") << qint64(1073741824) << "1.0 GB";
        // GB is the largest unit, so 1024^4 bytes prints as 1024.0 GB.
        QTest::newRow("terabytes stay in GB") << qint64(1099511627776) << "1024.0 GB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DatabaseTexts::sizeText(bytes), text);
    }

    void pageInfo_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // The range is 1-based and cut at the total: page 2 with 20 rows per page starts at 2 * 20
        // + 1 = 41 and ends at min(60, 45) = 45.
        QTest::newRow("first of several") << 0 << 20 << qint64(45) << "1 - 20 of 45";
        QTest::newRow("middle page") << 1 << 20 << qint64(45) << "21 - 40 of 45";
        QTest::newRow("last page is cut at the total") << 2 << 20 << qint64(45) << "41 - 45 of 45";
        QTest::newRow("page exactly full") << 1 << 10 << qint64(20) << "11 - 20 of 20";
        // With no rows the start is still 1 while the end is 0.
        QTest::newRow("no rows at all") << 0 << 20 << qint64(0) << "1 - 0 of 0";
        QTest::newRow("show all") << 0 << 1234 << qint64(1234) << "1 - 1234 of 1234";
        // 300000 * 10000 = 3000000000 does not fit in int, so the expected start 3000000001 holds
        // only if the product is taken in 64 bits.
        QTest::newRow("rows beyond int range")
            << 300000 << 10000 << qint64(3000000005) << "3000000001 - 3000000005 of 3000000005";
    }
    void pageInfo()
    {
        QFETCH(int, page);
        QFETCH(int, rowsPerPage);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(DatabaseTexts::pageInfo(page, rowsPerPage, total), text);
    }

    void isJsonText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("json");
        // Only text that parses as a JSON array or object, with surrounding whitespace ignored,
        // counts; scalars, quoted strings, empty and blank text give false.
        QTest::newRow("array") << "[1,2]" << true;
        QTest::newRow("unclosed array") << "[1,2" << false;
        QTest::newRow("object") << R"({"a": {"b": [1, null]}})" << true;
        QTest::newRow("empty object") << "{}" << true;
        QTest::newRow("padded with spaces") << "  [true]\n" << true;
        QTest::newRow("braces but not JSON") << "{not json}" << false;
        QTest::newRow("mismatched brackets") << "[1,2}" << false;
        QTest::newRow("scalar JSON is not folded") << "42" << false;
        QTest::newRow("quoted string is not folded") << "\"x\"" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        // This text starts with a bracket and ends with a brace, so looking at the first and last
        // characters would accept it; false here requires an actual parse.
        QTest::newRow("brackets in prose") << "[draft] see {notes}" << false;
    }
    void isJsonText()
    {
        QFETCH(QString, text);
        QFETCH(bool, json);
        QCOMPARE(DatabaseTexts::isJsonText(text), json);
    }

    void tabControllerSwitchesOnlyToItsThreePages()
    {
        AppTabController tabs;
        QSignalSpy changed(&tabs, &AppTabController::currentPageChanged);
        // A new controller starts on the databases page.
        QCOMPARE(tabs.currentPage(), int(AppTabController::databases));
        tabs.switchToTab(AppTabController::data);
        QCOMPARE(tabs.currentPage(), int(AppTabController::data));
        // Switching to the page already shown, or to the out-of-range indices 3 and -1, must leave
        // the page alone and emit nothing, so the spy holds exactly the one emission carrying the
        // data page.
        tabs.switchToTab(AppTabController::data);
        tabs.switchToTab(3);
        tabs.switchToTab(-1);
        QCOMPARE(tabs.currentPage(), int(AppTabController::data));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), int(AppTabController::data));
    }
};

CORVANE_TEST_MAIN(TestDatabaseTexts)
#include "tst_database_texts.moc"
