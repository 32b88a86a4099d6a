#include "core/files/editor_text.h"

#include "core/app/failure.h"

#include <QStringDecoder>

namespace corvane::core {

EditorText::EditorText(QString text, Encoding encoding)
    : m_text(std::move(text))
    , m_encoding(encoding)
{
    // Text fields know one line break; a lone CR would not survive them, a CR LF pair is put
    // back on saving.
    const qsizetype pairs = m_text.count(QStringLiteral("\r\n"));
    if (pairs > 0 && pairs == m_text.count(QLatin1Char('\n'))) {
        m_crlf = true;
        m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
}

EditorText EditorText::decode(const QByteArray &bytes)
{
    // A byte order mark is kept as a character so that saving writes it back.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return EditorText(std::move(text), Encoding::utf8);
    return EditorText(QString::fromLatin1(bytes), Encoding::latin1);
}

QByteArray EditorText::encode(const QString &text) const
{
    const QString edited
        = m_crlf ? QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : text;
    if (m_encoding == Encoding::utf8)
        return edited.toUtf8();
    for (qsizetype i = 0; i < edited.size(); ++i) {
        if (edited.at(i).unicode() > 0xFF) {
            const uint codePoint = edited.at(i).isHighSurrogate() && i + 1 < edited.size()
                                       ? QChar::surrogateToUcs4(edited.at(i), edited.at(i + 1))
                                       : edited.at(i).unicode();
            const qsizetype length = QChar::requiresSurrogates(codePoint) ? 2 : 1;
            const QString hex
                = QStringLiteral("%1").arg(codePoint, 4, 16, QLatin1Char('0')).toUpper();
            throw Failure(
                QStringLiteral("The file is not UTF-8 text, so it can only hold characters "
                               "up to U+00FF; \"%1\" (U+%2) cannot be saved in it")
                    .arg(edited.mid(i, length), hex));
        }
    }
    return edited.toLatin1();
}

} // namespace corvane::core
