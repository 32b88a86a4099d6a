/*
 * Splits one configuration line into a lower-cased keyword and its arguments. A line with only
 * white space or starting with "#" stays blank, and the keyword ends at white space or "=". Each
 * following word is read with its quotes and backslashes undone, until a "#" or the end of the
 * line.
 */
#include "core/sshconfig/ssh_config_line.h"

namespace corvane::core {

namespace {

// Newline is absent because the reader splits on "\n" before parsing, while "\r" counts as space
// so CRLF files read the same.
bool configIsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

void configSkipSpaces(QStringView text, qsizetype &at)
{
    while (at < text.size() && configIsSpace(text[at]))
        ++at;
}

// Reads one argument from `at`; false on a quote left open.
bool configReadWord(QStringView text, qsizetype &at, QString &word)
{
    // Quoted and plain pieces join into one word, so a"b c"d reads as the single argument "ab cd".
    while (at < text.size() && !configIsSpace(text[at])) {
        const QChar c = text[at];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++at;
            bool closed = false;
            while (at < text.size()) {
                const QChar inner = text[at++];
                if (inner == c) {
                    closed = true;
                    break;
                }
                // Inside double quotes a backslash keeps a quote or a backslash literal.
                if (c == QLatin1Char('"') && inner == QLatin1Char('\\') && at < text.size()
                    && (text[at] == QLatin1Char('"') || text[at] == QLatin1Char('\\'))) {
                    word += text[at++];
                    continue;
                }
                word += inner;
            }
            if (!closed)
                return false;
            continue;
        }
        if (c == QLatin1Char('\\') && at + 1 < text.size()) {
            word += text[at + 1];
            at += 2;
            continue;
        }
        word += c;
        ++at;
    }
    return true;
}

} // namespace

SshConfigLine SshConfigLine::parse(QStringView text)
{
    SshConfigLine line;
    qsizetype at = 0;
    configSkipSpaces(text, at);
    if (at == text.size() || text[at] == QLatin1Char('#'))
        return line;

    const qsizetype keywordStart = at;
    // Stopping at "=" lets "Port=22" split without spaces; a line that starts with "=" leaves the
    // keyword empty and gets a problem.
    while (at < text.size() && !configIsSpace(text[at]) && text[at] != QLatin1Char('='))
        ++at;
    if (at == keywordStart) {
        line.problem = QStringLiteral("no keyword before \"=\"");
        return line;
    }
    line.keyword = text.sliced(keywordStart, at - keywordStart).toString().toLower();
    configSkipSpaces(text, at);
    if (at < text.size() && text[at] == QLatin1Char('=')) {
        ++at;
        configSkipSpaces(text, at);
    }

    // A "#" ends the line only where a new word would begin; inside a word, as in a#b, it is kept.
    while (at < text.size()) {
        if (text[at] == QLatin1Char('#'))
            break;
        QString word;
        if (!configReadWord(text, at, word)) {
            line.problem = QStringLiteral("a quote is not closed");
            return line;
        }
        line.arguments << word;
        configSkipSpaces(text, at);
    }
    return line;
}

} // namespace corvane::core
