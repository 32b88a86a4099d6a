/*
 * Tests the two static text passes of AiReplyText. clean strips markdown from a model reply while
 * keeping shell commands as written. forDisplay removes control and bidirectional formatting
 * characters before text is shown. Each test compares one input with its expected output, row by
 * row.
 */
#include "core/assistant/ai_reply_text.h"
#include "support/test_main.h"

#include <QTest>

using corvane::core::AiReplyText;

class TestAiReplyText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanKeepsCommandsAndRemovesMarkup_data();
    void cleanKeepsCommandsAndRemovesMarkup();
    void displayTextDropsControlAndBidiCharacters_data();
    void displayTextDropsControlAndBidiCharacters();
};

void TestAiReplyText::cleanKeepsCommandsAndRemovesMarkup_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("cleaned");

    // Markup goes, inner texts stay.
    QTest::newRow("bold, code and a link")
        << QStringLiteral("**Restart it** with `systemctl restart nginx`, see "
                          "[the docs](https://nginx.org/en/docs/).")
        << QStringLiteral("Restart it with systemctl restart nginx, see the docs.");
    QTest::newRow("italic") << QStringLiteral("This is *really* safe.")
                            << QStringLiteral("This is really safe.");
    QTest::newRow("bold around code")
        << QStringLiteral("**`df -h`** shows it") << QStringLiteral("df -h shows it");
    // Heading hashes go only at a line start; the "hash inside a line stays" row keeps the ones in
    // mid-line.
    QTest::newRow("heading at line starts") << QStringLiteral("## Check the disk\n### Then clean")
                                            << QStringLiteral("Check the disk\nThen clean");
    // A star, a bullet followed by a tab, or an indented dash at a line start becomes "- ", and
    // the indentation is kept.
    QTest::newRow("list markers at line starts become dashes")
        << QStringLiteral("* first\n•\tsecond\n  - nested")
        << QStringLiteral("- first\n- second\n  - nested");
    QTest::newRow("surrounding whitespace")
        << QStringLiteral("\n\n  uptime  \n") << QStringLiteral("uptime");

    // Commands come out as written.
    QTest::newRow("glob in inline code") << QStringLiteral("Run `rm -rf /tmp/*` to empty it.")
                                         << QStringLiteral("Run rm -rf /tmp/* to empty it.");
    QTest::newRow("glob in plain text") << QStringLiteral("Run rm -rf /tmp/* to empty it.")
                                        << QStringLiteral("Run rm -rf /tmp/* to empty it.");
    QTest::newRow("two globs on a line")
        << QStringLiteral("ls *.log *.txt") << QStringLiteral("ls *.log *.txt");
    QTest::newRow("arithmetic in code")
        << QStringLiteral("`echo $((2 * 3))`") << QStringLiteral("echo $((2 * 3))");
    QTest::newRow("arithmetic in text") << QStringLiteral("echo $((2 * 3)) $((4 * 5))")
                                        << QStringLiteral("echo $((2 * 3)) $((4 * 5))");
    QTest::newRow("cron line in text") << QStringLiteral("* * * * * /usr/local/bin/backup.sh")
                                       << QStringLiteral("* * * * * /usr/local/bin/backup.sh");
    QTest::newRow("cron line with steps") << QStringLiteral("*/5 * * * * php /var/www/cron.php")
                                          << QStringLiteral("*/5 * * * * php /var/www/cron.php");
    // Inside a fenced block every line is kept verbatim, including backticks, bold markers and a
    // leading star that would become a dash outside. Only the fence lines, language tag included,
    // are removed.
    QTest::newRow("fenced block kept verbatim, fences gone")
        << QStringLiteral(
               "Add this:\n```bash\n# rotate nightly\n0 3 * * * "
               "/usr/sbin/logrotate /etc/logrotate.conf\n* keep `this` **too**\n```\nDone.")
        << QStringLiteral("Add this:\n# rotate nightly\n0 3 * * * /usr/sbin/logrotate "
                          "/etc/logrotate.conf\n* keep `this` **too**\nDone.");
    QTest::newRow("hash comment inside inline code")
        << QStringLiteral("Use `# comment` lines") << QStringLiteral("Use # comment lines");
    QTest::newRow("hash inside a line stays") << QStringLiteral("Issue #42 ## not a heading")
                                              << QStringLiteral("Issue #42 ## not a heading");
    QTest::newRow("dash inside a line stays") << QStringLiteral("echo $((5 - 3)) and a - b")
                                              << QStringLiteral("echo $((5 - 3)) and a - b");
    // Inside inline code markdown is left alone and only the backticks go.
    QTest::newRow("markdown inside inline code stays")
        << QStringLiteral("`grep '**' file` and `[x](y)`")
        << QStringLiteral("grep '**' file and [x](y)");
    // An opening fence with no closing fence keeps everything after it verbatim.
    QTest::newRow("unclosed fence keeps the rest verbatim")
        << QStringLiteral("```\n**kept** `as is`") << QStringLiteral("**kept** `as is`");
}

void TestAiReplyText::cleanKeepsCommandsAndRemovesMarkup()
{
    QFETCH(QString, reply);
    QFETCH(QString, cleaned);
    QCOMPARE(AiReplyText::clean(reply), cleaned);
}

void TestAiReplyText::displayTextDropsControlAndBidiCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain text and markup-looking text untouched")
        << QStringLiteral("<b>not bold</b> & <img src=x>\n\tindented")
        << QStringLiteral("<b>not bold</b> & <img src=x>\n\tindented");
    // Tab and line feed stay, but carriage return, ESC and BEL are dropped, which leaves the
    // printable "[31m".
    QTest::newRow("escape sequences and bell")
        << QStringLiteral("ok\x1b[31mred\x07\r\n") << QStringLiteral("ok[31mred\n");
    QTest::newRow("right-to-left override that disguises a command")
        << QString::fromUtf8("rm -rf \u202E/ fdsa\u202C") << QStringLiteral("rm -rf / fdsa");
    // Isolates, the right-to-left mark and the Arabic letter mark are all removed, as the override
    // and pop in the row above are.
    QTest::newRow("isolates and marks")
        << QString::fromUtf8("a\u2066b\u2069c\u200Fd\u061Ce") << QStringLiteral("abcde");
    QTest::newRow("C1 controls and NUL")
        << QString::fromUtf8("a\u0085b") + QChar(u'\0') + u'c' << QStringLiteral("abc");
    // Letters from other scripts, right-to-left ones included, pass through unchanged, so only
    // formatting characters are dropped.
    QTest::newRow("other scripts kept")
        << QString::fromUtf8("Grüße שלום 你好") << QString::fromUtf8("Grüße שלום 你好");
}

void TestAiReplyText::displayTextDropsControlAndBidiCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(AiReplyText::forDisplay(text), shown);
}

CORVANE_TEST_MAIN(TestAiReplyText)
#include "tst_ai_reply_text.moc"
