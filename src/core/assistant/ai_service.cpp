/*
 * Answers sysadmin questions with command snippets, first from a fixed keyword library and
 * otherwise from a remote model. ask tries libraryAnswer first, which normalises the question and
 * returns the first rule in rules() whose keyword occurs in it, so a library hit never touches the
 * network. On a miss the trimmed question goes to the API client, and the reply text is paired
 * with remoteSnippets chosen by a second keyword ladder. A std::exception from that call is logged
 * and answered with fallbackText and fallbackSnippets. The library is a function-local static,
 * built once on first use and shared by every instance.
 */
#include "core/assistant/ai_service.h"

#include "core/assistant/ai_api_service.h"

#include <QLoggingCategory>

namespace corvane::core {

namespace {

Q_LOGGING_CATEGORY(lcAssistantService, "corvane.assistant")

QString s(const char *text)
{
    // Every keyword, reply and snippet literal passes through here, so UTF-8 is the one encoding
    // the tables may use.
    return QString::fromUtf8(text);
}

// Builds one library topic from literal lists. Keywords are stored as given, so they must already
// be lower case to match the normalised question.
AiService::Rule rule(std::initializer_list<const char *> keywords,
                     const char *reply,
                     std::initializer_list<std::pair<const char *, const char *>> snippets)
{
    AiService::Rule made;
    for (const char *keyword : keywords)
        made.keywords << s(keyword);
    made.response.message = s(reply);
    for (const auto &[title, command] : snippets)
        made.response.snippets.append(AiSnippet{s(title), s(command)});
    return made;
}

// True as soon as any keyword occurs as a case-sensitive substring of q. Callers pass q already
// lower-cased, so the match is case-insensitive in effect. An empty keyword list gives false.
bool mentions(const QString &q, const QStringList &keywords)
{
    for (const QString &keyword : keywords) {
        if (q.contains(keyword))
            return true;
    }
    return false;
}

QString normalised(const QString &question)
{
    // Leading and trailing spaces are dropped and the text is lower-cased, so " SSH " and "ssh"
    // match the same rule.
    return question.trimmed().toLower();
}

} // namespace

AiService::AiService(std::unique_ptr<AiApiService> api)
    : m_api(std::move(api))
{}

AiService::~AiService() = default;

const QList<AiService::Rule> &AiService::rules()
{
    // Built on the first call only. Order decides ties: "backup database" contains "database", so
    // the MySQL topic answers before the backup topic is reached.
    static const QList<Rule> library{
        rule({"ssh", "connect to server"},
             "SSH connection commands for your VPS/server:",
             {{"Standard SSH login", "ssh root@your-server-ip -p 22"},
              {"SSH with key file", "ssh -i ~/.ssh/private-key root@your-server-ip"},
              {"SSH with different port", "ssh user@server-ip -p 2222"},
              {"Copy SSH key to server", "ssh-copy-id root@your-server-ip"}}),
        rule({"scp", "copy file", "upload"},
             "File transfer commands for your VPS:",
             {{"Upload file to VPS", "scp /local/file.txt root@server-ip:/root/"},
              {"Download from VPS", "scp root@server-ip:/remote/file.txt /local/"},
              {"Upload entire folder", "scp -r /local/folder root@server-ip:/root/"}}),
        rule({"mysql", "database"},
             "MySQL/MariaDB commands for your VPS:",
             {{"Connect to MySQL", "mysql -u root -p"},
              {"Backup database", "mysqldump -u root -p database_name > backup.sql"},
              {"Restore database", "mysql -u root -p database_name < backup.sql"},
              {"Show all databases", "SHOW DATABASES;"}}),
        rule({"nginx", "apache", "web server"},
             "Web server management commands:",
             {{"Restart Nginx", "systemctl restart nginx"},
              {"Check Nginx config", "nginx -t"},
              {"Check Apache status", "systemctl status apache2"},
              {"Reload Apache", "systemctl reload apache2"}}),
        rule({"docker", "container"},
             "Docker commands for your VPS:",
             {{"List running containers", "docker ps"},
              {"List all containers", "docker ps -a"},
              {"Stop container", "docker stop container_name"},
              {"Remove unused containers", "docker system prune -a"}}),
        rule({"firewall", "ufw", "iptables"},
             "Firewall management commands:",
             {{"Check UFW status", "ufw status verbose"},
              {"Allow SSH port", "ufw allow 22/tcp"},
              {"Allow HTTP/HTTPS", "ufw allow 80,443/tcp"},
              {"Enable UFW", "ufw enable"}}),
        rule({"fail2ban"},
             "Fail2ban security commands:",
             {{"Check fail2ban status", "fail2ban-client status"},
              {"Check SSH jail status", "fail2ban-client status sshd"},
              {"Unban IP address", "fail2ban-client set sshd unbanip 192.168.1.100"}}),
        rule({"log", "tail", "journalctl"},
             "Log inspection commands:",
             {{"View SSH logs", "tail -f /var/log/auth.log"},
              {"View Nginx error log", "tail -f /var/log/nginx/error.log"},
              {"View system logs", "journalctl -xe"},
              {"Search for errors", "grep -i error /var/log/syslog"}}),
        rule({"permission denied", "access denied"},
             "Fix \"Permission Denied\" errors:",
             {{"Check file permissions", "ls -la filename"},
              {"Change file owner", "chown user:user filename"},
              {"Add execute permission", "chmod +x filename"},
              {"Check sudo access", "sudo -l"}}),
        rule({"disk space", "storage", "df"},
             "Disk space management:",
             {{"Check disk usage", "df -h"},
              {"Find large files", "find / -type f -size +100M -exec ls -lh {} \\;"},
              {"Check folder sizes", "du -sh /var/*"},
              {"Clean apt cache", "apt-get clean"}}),
        rule({"memory", "ram", "htop"},
             "Memory and process monitoring:",
             {{"Check memory usage", "free -h"},
              {"View top processes", "top -b -n 1 | head -20"},
              {"Check process list", "ps aux --sort=-%mem | head -10"}}),
        rule({"backup", "restore"},
             "Backup and restore commands:",
             {{"Backup directory", "tar -czf backup.tar.gz /var/www"},
              {"Restore backup", "tar -xzf backup.tar.gz"},
              {"Rsync backup", "rsync -avz /source/ user@backup-server:/dest/"}}),
    };
    return library;
}

std::optional<AiChatResponse> AiService::libraryAnswer(const QString &question)
{
    const QString q = normalised(question);
    // Returns a copy of the first matching topic's response; later topics are not tested.
    for (const Rule &topic : rules()) {
        if (mentions(q, topic.keywords))
            return topic.response;
    }
    return std::nullopt;
}

QList<AiSnippet> AiService::remoteSnippets(const QString &question)
{
    const QString q = normalised(question);
    // The tests run in order and the first hit wins. "restart user service" hits "user" before
    // "service" and gets the user snippets. A question with none of the keywords gets the general
    // system snippets at the end.
    if (mentions(q, {QStringLiteral("network"), QStringLiteral("connectivity")}))
        return {{QStringLiteral("Check network interfaces"), QStringLiteral("ip addr show")},
                {QStringLiteral("Test connectivity"), QStringLiteral("ping -c 4 ") + publicHost},
                {QStringLiteral("Check DNS"), QStringLiteral("nslookup ") + publicHost},
                {QStringLiteral("Trace route"), QStringLiteral("traceroute ") + publicHost}};
    if (mentions(q, {QStringLiteral("user"), QStringLiteral("add user")}))
        return {{QStringLiteral("Add new user"), QStringLiteral("adduser username")},
                {QStringLiteral("Add to sudo group"), QStringLiteral("usermod -aG sudo username")},
                {QStringLiteral("List users"), QStringLiteral("cat /etc/passwd")},
                {QStringLiteral("Delete user"), QStringLiteral("userdel -r username")}};
    if (mentions(q, {QStringLiteral("service"), QStringLiteral("restart")}))
        return {
            {QStringLiteral("Check service status"),
             QStringLiteral("systemctl status service-name")},
            {QStringLiteral("Restart service"), QStringLiteral("systemctl restart service-name")},
            {QStringLiteral("Enable service on boot"),
             QStringLiteral("systemctl enable service-name")}};
    return {{QStringLiteral("Check system info"), QStringLiteral("uname -a")},
            {QStringLiteral("Check disk usage"), QStringLiteral("df -h")},
            {QStringLiteral("Check memory"), QStringLiteral("free -h")},
            {QStringLiteral("Check running processes"), QStringLiteral("ps aux")}};
}

QList<AiSnippet> AiService::fallbackSnippets()
{
    return {{QStringLiteral("Check system info"), QStringLiteral("uname -a")},
            {QStringLiteral("Check uptime"), QStringLiteral("uptime")},
            {QStringLiteral("List open ports"), QStringLiteral("netstat -tulpn")},
            {QStringLiteral("Check running services"),
             QStringLiteral("systemctl list-units --type=service")}};
}

QCoro::Task<AiChatResponse> AiService::ask(QString question)
{
    // A library hit returns at once, with no remote call and no logging.
    if (auto answer = libraryAnswer(question))
        co_return *answer;
    try {
        // The remote model gets the question trimmed but not lower-cased, while the snippet choice
        // below normalises it separately.
        auto asking = m_api->getSysAdminAnswer(question.trimmed());
        const QString text = co_await asking;
        co_return AiChatResponse{text, remoteSnippets(question)};
    } catch (const std::exception &error) {
        qCDebug(lcAssistantService).noquote() << "Unexpected error: " << error.what();
        co_return AiChatResponse{fallbackText, fallbackSnippets()};
    }
}

} // namespace corvane::core
