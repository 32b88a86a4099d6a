/*
 * Tests how AiService answers questions. A fixed library of twelve keyword rules answers matching
 * questions locally, and every other question goes to a chat endpoint together with a set of
 * command snippets picked by keyword. Each test builds the service over an AiApiService aimed at a
 * fake endpoint, or at one that cannot be used, and awaits ask() through awaitTask. It then checks
 * the reply text, the snippet titles or commands, and how many requests reached the endpoint.
 * Data-driven rows trace which rule wins when several could match.
 */
#include "core/assistant/ai_api_service.h"
#include "core/assistant/ai_service.h"
#include "support/await_task.h"
#include "support/fake_chat_endpoint.h"
#include "support/test_main.h"

#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::FakeChatEndpoint;

namespace {

// Expected opening lines of the library replies. The row names below count rules from one, so rule
// 1 is rules().at(0) and rule 12 is rules().at(11).
const QString sshReply = QStringLiteral("SSH connection commands for your VPS/server:");
const QString webReply = QStringLiteral("Web server management commands:");
const QString logReply = QStringLiteral("Log inspection commands:");
const QString memoryReply = QStringLiteral("Memory and process monitoring:");
const QString mysqlReply = QStringLiteral("MySQL/MariaDB commands for your VPS:");
const QString backupReply = QStringLiteral("Backup and restore commands:");

// Snippet titles in response order, so a whole snippet list can be checked with one QCOMPARE.
QStringList titles(const QList<AiSnippet> &snippets)
{
    QStringList out;
    for (const AiSnippet &snippet : snippets)
        out << snippet.title;
    return out;
}

} // namespace

class TestAiService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libraryAnswersByTheFirstMatchingRuleWithoutARequest_data();
    void libraryAnswersByTheFirstMatchingRuleWithoutARequest();
    void libraryHoldsEveryTopicInOrder();
    void otherQuestionsGoToTheEndpointWithKeywordSnippets_data();
    void otherQuestionsGoToTheEndpointWithKeywordSnippets();
    void withoutAUsableEndpointOtherQuestionsGetTheTroubleReply_data();
    void withoutAUsableEndpointOtherQuestionsGetTheTroubleReply();
};

// Each row pairs a question with the reply and first snippet command of the rule expected to win.
// Rules are tried in list order and match by substring, ignoring case and surrounding spaces. For
// example, "which program is slow" hits the memory rule because "program" contains "ram".
// "fail2ban jail sshd" hits rule 1 through "sshd", although rule 7 is keyed on fail2ban.
void TestAiService::libraryAnswersByTheFirstMatchingRuleWithoutARequest_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("firstCommand");

    QTest::newRow("restart nginx: rule 4, though restart is in the second list")
        << QStringLiteral("How do I restart nginx?") << webReply
        << QStringLiteral("systemctl restart nginx");
    QTest::newRow("fail2ban jail sshd: rule 1, ssh is tested first")
        << QStringLiteral("fail2ban jail sshd is full") << sshReply
        << QStringLiteral("ssh root@your-server-ip -p 22");
    QTest::newRow("program: ram is a substring")
        << QStringLiteral("which program is slow") << memoryReply << QStringLiteral("free -h");
    QTest::newRow("login: log is a substring") << QStringLiteral("who tried to login") << logReply
                                               << QStringLiteral("tail -f /var/log/auth.log");
    QTest::newRow("backup database: rule 3 before rule 12")
        << QStringLiteral("backup database") << mysqlReply << QStringLiteral("mysql -u root -p");
    QTest::newRow("upper case and surrounding spaces")
        << QStringLiteral("   RESTORE MY FILES  ") << backupReply
        << QStringLiteral("tar -czf backup.tar.gz /var/www");
    QTest::newRow("two-word keyword")
        << QStringLiteral("Permission Denied on deploy")
        << QStringLiteral("Fix \"Permission Denied\" errors:") << QStringLiteral("ls -la filename");
}

void TestAiService::libraryAnswersByTheFirstMatchingRuleWithoutARequest()
{
    QFETCH(QString, question);
    QFETCH(QString, reply);
    QFETCH(QString, firstCommand);

    FakeChatEndpoint endpoint;
    AiService service(std::make_unique<AiApiService>(endpoint.url(), QStringLiteral("token")));
    const AiChatResponse answer = awaitTask(service.ask(question));
    QCOMPARE(answer.message, reply);
    QVERIFY(!answer.snippets.isEmpty());
    QCOMPARE(answer.snippets.first().command, firstCommand);
    // The endpoint here is usable, so no request at all proves the answer came from the library.
    QCOMPARE(endpoint.requests.size(), 0);
}

// Pins the library's shape: its size, sample keywords, one reply message, one snippet command with
// its escaped find -exec terminator, and the total of 44 snippets. Reordering, adding or editing a
// rule therefore shows up here.
void TestAiService::libraryHoldsEveryTopicInOrder()
{
    const QList<AiService::Rule> &rules = AiService::rules();
    QCOMPARE(rules.size(), 12);
    QCOMPARE(rules.at(0).keywords, (QStringList{"ssh", "connect to server"}));
    QCOMPARE(rules.at(6).keywords, QStringList{"fail2ban"});
    QCOMPARE(rules.at(9).response.message, QStringLiteral("Disk space management:"));
    QCOMPARE(rules.at(9).response.snippets.at(1).command,
             QStringLiteral("find / -type f -size +100M -exec ls -lh {} \\;"));
    QCOMPARE(titles(rules.at(11).response.snippets),
             (QStringList{"Backup directory", "Restore backup", "Rsync backup"}));
    int snippets = 0;
    for (const AiService::Rule &rule : rules)
        snippets += rule.response.snippets.size();
    QCOMPARE(snippets, 44);
}

// Questions that match no library rule. Each row names the snippet set chosen by keyword to go
// with the endpoint's answer, and the default four apply when no keyword fits. "restart the
// service" matches no rule, yet it picks the service set.
void TestAiService::otherQuestionsGoToTheEndpointWithKeywordSnippets_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("snippetTitles");

    QTest::newRow("network") << QStringLiteral("Is my Network ok?")
                             << QStringList{"Check network interfaces",
                                            "Test connectivity",
                                            "Check DNS",
                                            "Trace route"};
    QTest::newRow("user") << QStringLiteral("add user bob")
                          << QStringList{
                                 "Add new user", "Add to sudo group", "List users", "Delete user"};
    QTest::newRow("restart") << QStringLiteral("restart the service")
                             << QStringList{"Check service status",
                                            "Restart service",
                                            "Enable service on boot"};
    QTest::newRow("anything else")
        << QStringLiteral("what is uptime?")
        << QStringList{
               "Check system info", "Check disk usage", "Check memory", "Check running processes"};
}

void TestAiService::otherQuestionsGoToTheEndpointWithKeywordSnippets()
{
    QFETCH(QString, question);
    QFETCH(QStringList, snippetTitles);

    FakeChatEndpoint endpoint;
    // The endpoint's content carries markdown, which the service strips: "**Try** `uptime`"
    // becomes "Try uptime".
    endpoint.body = FakeChatEndpoint::replyWithContent(QStringLiteral("**Try** `uptime`"));
    AiService service(std::make_unique<AiApiService>(endpoint.url(), QStringLiteral("token")));
    // Padding on both sides checks that the question is trimmed before both matching and sending.
    const AiChatResponse answer = awaitTask(service.ask(QStringLiteral("  ") + question + u' '));
    QCOMPARE(answer.message, QStringLiteral("Try uptime"));
    QCOMPARE(titles(answer.snippets), snippetTitles);
    QCOMPARE(endpoint.requests.size(), 1);
    // The question goes out trimmed, as typed, not lower-cased.
    QVERIFY(
        endpoint.requests.first().body.contains(("\"content\":\"" + question + "\"}").toUtf8()));
}

// Neither endpoint can be reached: one row group uses an empty URL and the other a plain-http URL,
// and both use an empty token. Each row expects the same snippet set an answered question of that
// kind would carry.
void TestAiService::withoutAUsableEndpointOtherQuestionsGetTheTroubleReply_data()
{
    QTest::addColumn<QUrl>("endpoint");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("snippetTitles");

    const QUrl none;
    const QUrl plain(QStringLiteral("http://api.example.com/v1/chat/completions"));
    const QStringList defaults{
        "Check system info", "Check disk usage", "Check memory", "Check running processes"};
    const QStringList users{"Add new user", "Add to sudo group", "List users", "Delete user"};
    QTest::newRow("none, default set") << none << QStringLiteral("what is uptime?") << defaults;
    QTest::newRow("none, user set") << none << QStringLiteral("How do I add user bob?") << users;
    QTest::newRow("none, service set")
        << none << QStringLiteral("restart my service")
        << QStringList{"Check service status", "Restart service", "Enable service on boot"};
    QTest::newRow("plain http, network set")
        << plain << QStringLiteral("network is down")
        << QStringList{"Check network interfaces", "Test connectivity", "Check DNS", "Trace route"};
    QTest::newRow("plain http, default set") << plain << QStringLiteral("hello") << defaults;
}

void TestAiService::withoutAUsableEndpointOtherQuestionsGetTheTroubleReply()
{
    QFETCH(QUrl, endpoint);
    QFETCH(QString, question);
    QFETCH(QStringList, snippetTitles);

    AiService service(std::make_unique<AiApiService>(endpoint, QString()));
    // A library question is still answered locally without any endpoint at all.
    const AiChatResponse library = awaitTask(service.ask(QStringLiteral("docker")));
    QCOMPARE(library.message, QStringLiteral("Docker commands for your VPS:"));

    const AiChatResponse other = awaitTask(service.ask(question));
    // Any other question gets AiApiService's trouble text instead of an answer, while still
    // carrying its keyword snippets.
    QCOMPARE(other.message, AiApiService::connectionTroubleText);
    QCOMPARE(titles(other.snippets), snippetTitles);
}

CORVANE_TEST_MAIN(TestAiService)
#include "tst_ai_service.moc"
