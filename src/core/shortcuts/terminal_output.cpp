#include "core/shortcuts/terminal_output.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace corvane::core {

namespace {

// UTF-8 bytes read as Latin-1 look like "Ã©"; such text holds only characters up to U+00FF and
// its characters, taken as bytes, are valid UTF-8.
QString undoDoubleDecoding(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
    }
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict.decode(text.toLatin1());
    return strict.hasError() ? text : decoded;
}

QChar asciiForBoxDrawing(char16_t c)
{
    switch (c) {
    case u'┌':
    case u'┐':
    case u'└':
    case u'┘':
    case u'├':
    case u'┤':
    case u'┬':
    case u'┴':
    case u'┼':
    case u'╔':
    case u'╗':
    case u'╚':
    case u'╝':
    case u'╠':
    case u'╣':
    case u'╦':
    case u'╩':
    case u'╬':
        return u'+';
    case u'─':
        return u'-';
    case u'│':
    case u'║':
        return u'|';
    case u'═':
        return u'=';
    default:
        return QChar(c);
    }
}

} // namespace

QString cleanTerminalOutput(const QString &output)
{
    if (output.isEmpty())
        return {};
    static const QRegularExpression controlSequence(QStringLiteral("\\x1B\\[[0-?]*[ -/]*[@-~]"));
    QString text = undoDoubleDecoding(output);
    text.remove(controlSequence);
    for (QChar &c : text)
        c = asciiForBoxDrawing(c.unicode());
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace corvane::core
