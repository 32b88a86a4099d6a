/*
 * Parses the program's arguments with one QCommandLineParser setup, which parse() and helpText()
 * each build afresh. parse() records the help and version flags even when parsing fails. It then
 * accepts either no positional argument at all, or --open with a known page name and exactly one
 * non-blank server. Any other combination leaves a text in the error field, and nothing is printed
 * or exited here.
 */
#include "core/app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace corvane::core {

namespace {

QString openValueName()
{
    // The value name shown in the help lists every page name, joined by "|".
    return OpenRequest::pageNames().join(QLatin1Char('|'));
}

// One parser for both parsing and the help text, so the two never disagree.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and quit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and quit.")};
    QCommandLineOption open{
        QStringLiteral("open"),
        QStringLiteral("Open this page of the server named by <server> (its name or its id). "
                       "A copy that is already running opens it and comes to the front."),
        openValueName()};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Administer Linux servers over SSH: terminal, files, monitoring and "
                           "databases."));
        // With ParseAsLongOptions, "-open" is read as "--open" rather than as the letters o, p, e
        // and n.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(open);
        parser.addPositionalArgument(QStringLiteral("server"),
                                     QStringLiteral("With --open: the server's name or id."),
                                     QStringLiteral("[<server>]"));
    }
};

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    Parser p;
    // QCommandLineParser takes the first element as the program name, so an empty list is given a
    // blank name in that place.
    const bool parsed = p.parser.parse(arguments.isEmpty() ? QStringList{QString()} : arguments);
    // The flags are read before the error check, so "--help --bogus" reports both the wish for
    // help and the error.
    result.m_wantsHelp = p.parser.isSet(p.help);
    result.m_wantsVersion = p.parser.isSet(p.version);
    if (!parsed) {
        result.m_error = p.parser.errorText();
        return result;
    }
    const QStringList positional = p.parser.positionalArguments();
    // Without --open any positional argument is an error; "corvane web-1" gives "Unexpected
    // argument: web-1".
    if (!p.parser.isSet(p.open)) {
        if (!positional.isEmpty())
            result.m_error = QStringLiteral("Unexpected argument: %1").arg(positional.first());
        return result;
    }
    const QString pageName = p.parser.value(p.open);
    const std::optional<OpenRequest::Page> page = OpenRequest::pageNamed(pageName);
    if (!page) {
        result.m_error = QStringLiteral("Unknown page \"%1\": use one of %2")
                             .arg(pageName, OpenRequest::pageNames().join(QStringLiteral(", ")));
        return result;
    }
    // An unquoted "--open files Build server" yields two positionals and the quoting hint; "--open
    // files" alone or a blank name yields the needs-a-name message.
    if (positional.size() != 1 || positional.first().trimmed().isEmpty()) {
        result.m_error = positional.size() > 1
                             ? QStringLiteral("--open takes one server; quote a name with spaces")
                             : QStringLiteral("--open needs the server's name or id");
        return result;
    }
    // The server name is kept trimmed, so surrounding spaces never reach the lookup.
    result.m_open = OpenRequest{*page, positional.first().trimmed()};
    return result;
}

QString CommandLine::helpText()
{
    Parser p;
    // The examples are appended after the help text that QCommandLineParser generates.
    QString text = p.parser.helpText();
    text += QStringLiteral("\nExamples:\n"
                           "  corvane --open terminal web-1\n"
                           "  corvane --open files \"Build server\"\n");
    return text;
}

QString CommandLine::versionText()
{
    return QCoreApplication::applicationName() + QLatin1Char(' ')
           + QCoreApplication::applicationVersion();
}

} // namespace corvane::core
