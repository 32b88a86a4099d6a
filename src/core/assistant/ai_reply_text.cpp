#include "core/assistant/ai_reply_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane::core {

namespace {

// A fence opens or closes a code block: three backquotes (or tildes) at the start of a line,
// with an optional language name after them.
bool isFence(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"));
}

// The five time fields of a crontab line, which are all stars, digits and separators.
bool isCronLine(const QString &line)
{
    static const QRegularExpression cron(
        QStringLiteral(R"(^\s*[\d*/,\-]+(?:[ \t]+[\d*/,\-]+){4}[ \t]+\S)"));
    return cron.match(line).hasMatch();
}

// Code spans stand aside while the prose around them is cleaned, behind markers from the
// private-use area, so that emphasis around a span still pairs up and nothing inside it moves.
constexpr char16_t spanOpen = 0xE000;
constexpr char16_t spanClose = 0xE001;

// Markup in a line whose code spans are stood aside.
QString cleanProse(QString text)
{
    // Emphasis needs a word right inside its markers and none right outside, so a lone star
    // (a glob, a product, a cron field) never pairs up with another one.
    static const QRegularExpression bold(
        QStringLiteral(
            R"((?<![\w*])\*\*(?=[\w(\x{E000}])(.+?)(?<=[\w.!?:)\x{E001}])\*\*(?![\w*]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression italic(
        QStringLiteral(R"((?<![\w*])\*(?=[\w(\x{E000}])(.+?)(?<=[\w.!?:)\x{E001}])\*(?![\w*]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]\n]*)\]\([^)\s]*\))"));
    text.replace(bold, QStringLiteral("\\1"));
    text.replace(italic, QStringLiteral("\\1"));
    text.replace(link, QStringLiteral("\\1"));
    return text;
}

// One line outside a fenced block: the line-start markers, then the prose around the code
// spans, whose content comes back verbatim.
QString cleanLine(QString line)
{
    if (isCronLine(line))
        return line;
    static const QRegularExpression heading(QStringLiteral(R"(^ {0,3}#{1,6}[ \t]+)"));
    static const QRegularExpression listItem(QStringLiteral(R"(^([ \t]*)[-*•][ \t]+)"));
    line.replace(heading, QString());
    line.replace(listItem, QStringLiteral("\\1- "));

    static const QRegularExpression codeSpan(QStringLiteral("`([^`\n]*)`"));
    QStringList spans;
    QString prose;
    qsizetype at = 0;
    auto found = codeSpan.globalMatch(line);
    while (found.hasNext()) {
        const auto span = found.next();
        prose += line.mid(at, span.capturedStart() - at);
        prose += QChar(spanOpen) + QString::number(spans.size()) + QChar(spanClose);
        spans << span.captured(1);
        at = span.capturedEnd();
    }
    prose += line.mid(at);
    prose = cleanProse(prose);

    static const QRegularExpression marker(QStringLiteral("\\x{E000}(\\d+)\\x{E001}"));
    QString out;
    at = 0;
    auto markers = marker.globalMatch(prose);
    while (markers.hasNext()) {
        const auto m = markers.next();
        out += prose.mid(at, m.capturedStart() - at);
        out += spans.value(m.captured(1).toInt());
        at = m.capturedEnd();
    }
    out += prose.mid(at);
    return out;
}

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C
           || c == 0x200E || c == 0x200F;
}

} // namespace

QString AiReplyText::clean(const QString &reply)
{
    QString text = reply;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.remove(QChar(spanOpen));
    text.remove(QChar(spanClose));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    bool inFence = false;
    for (const QString &line : lines) {
        if (isFence(line)) {
            inFence = !inFence;
            continue;
        }
        out << (inFence ? line : cleanLine(line));
    }
    return out.join(QLatin1Char('\n')).trimmed();
}

QString AiReplyText::forDisplay(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        const auto c = static_cast<char32_t>(point);
        if (c == U'\n' || c == U'\t') {
            out += QChar(c);
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || isBidiControl(c) || c == 0x2028 || c == 0x2029)
            continue;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

} // namespace corvane::core
