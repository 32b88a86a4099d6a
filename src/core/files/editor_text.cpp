/*
 * Turns a remote file's bytes into editable text and back again. decode tries UTF-8 and falls back
 * to Latin-1 for the whole file. The constructor then decides whether the text can pass through a
 * text field unchanged. When it cannot, it records a read-only reason; otherwise it folds CR LF
 * into LF and remembers doing so. encode undoes that folding and encodes, refusing when a reason
 * was recorded or when a character does not fit Latin-1.
 */
#include "core/files/editor_text.h"

#include "core/app/failure.h"

#include <QStringDecoder>

namespace corvane::core {

namespace {

constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t paragraphSeparator = 0x2029;
// The marks a text document puts around frames; inserted as text they turn into breaks.
constexpr char16_t frameStart = 0xFDD0;
constexpr char16_t frameEnd = 0xFDD1;
// Shown in place of NUL, which a text field cannot hold; the file is read-only then anyway.
constexpr char16_t symbolForNull = 0x2400;

// Counts decide it: "a\r\nb\rc" has 1 pair but 2 CRs, so a lone CR; "a\r\nb\nc" has 1 pair but 2
// LFs, so a mix. Text with only LF has no pairs and passes.
std::optional<QString> lineEndProblem(const QString &text)
{
    const qsizetype pairs = text.count(QStringLiteral("\r\n"));
    if (text.count(QLatin1Char('\r')) > pairs)
        return QStringLiteral("It has line breaks made of a lone CR, which the editor would turn "
                              "into LF.");
    if (pairs > 0 && pairs < text.count(QLatin1Char('\n')))
        return QStringLiteral("It mixes CR LF and LF line endings, which the editor cannot keep "
                              "apart.");
    return std::nullopt;
}

std::optional<QString> characterProblem(const QString &text)
{
    if (text.contains(QChar(lineSeparator)) || text.contains(QChar(paragraphSeparator)))
        return QStringLiteral("It contains Unicode line or paragraph separators (U+2028, U+2029), "
                              "which the editor would turn into line breaks.");
    if (text.contains(QChar(frameStart)) || text.contains(QChar(frameEnd)))
        return QStringLiteral("It contains the characters U+FDD0 or U+FDD1, which the editor "
                              "would turn into line breaks.");
    return std::nullopt;
}

} // namespace

EditorText::EditorText(QString text, Encoding encoding)
    : m_text(std::move(text))
    , m_encoding(encoding)
{
    // NUL is checked first and returns before the CR LF folding; the replacement only makes the
    // text displayable.
    if (m_text.contains(QChar(0))) {
        m_readOnlyReason = QStringLiteral("It contains NUL bytes, which the editor cannot keep.");
        m_text.replace(QChar(0), QChar(symbolForNull));
        return;
    }
    // Only the first problem found is given as the reason.
    m_readOnlyReason = lineEndProblem(m_text);
    if (!m_readOnlyReason)
        m_readOnlyReason = characterProblem(m_text);
    if (m_readOnlyReason)
        return;
    // Reached only when every CR and every LF belongs to a CR LF pair, or there is no CR at all,
    // so encode can restore each pair.
    if (m_text.contains(QStringLiteral("\r\n"))) {
        m_crlf = true;
        m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
}

EditorText EditorText::decode(const QByteArray &bytes)
{
    // A byte order mark is kept as a character so that saving writes it back.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    // Any invalid sequence sends the whole file to Latin-1, which maps every byte to one character
    // and cannot fail.
    if (!utf8.hasError())
        return EditorText(std::move(text), Encoding::utf8);
    return EditorText(QString::fromLatin1(bytes), Encoding::latin1);
}

QByteArray EditorText::encode(const QString &text) const
{
    if (m_readOnlyReason)
        throw Failure(QStringLiteral("The file can only be read. ") + *m_readOnlyReason);
    // With CR LF, every "\n" of the edited text is written back as "\r\n": "a\nb" becomes
    // "a\r\nb".
    const QString edited
        = m_crlf ? QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : text;
    if (m_encoding == Encoding::utf8)
        return edited.toUtf8();
    for (qsizetype i = 0; i < edited.size(); ++i) {
        if (edited.at(i).unicode() > 0xFF) {
            // A surrogate pair is joined to name the real character; a high surrogate at the very
            // end stands alone.
            const uint codePoint = edited.at(i).isHighSurrogate() && i + 1 < edited.size()
                                       ? QChar::surrogateToUcs4(edited.at(i), edited.at(i + 1))
                                       : edited.at(i).unicode();
            const qsizetype length = QChar::requiresSurrogates(codePoint) ? 2 : 1;
            // At least four upper-case hex digits: U+20AC, or U+1F600 for a character written as a
            // pair.
            const QString hex
                = QStringLiteral("%1").arg(codePoint, 4, 16, QLatin1Char('0')).toUpper();
            throw Failure(
                QStringLiteral("The file is not UTF-8 text, so it can only hold characters "
                               "up to U+00FF; \"%1\" (U+%2) cannot be saved in it")
                    .arg(edited.mid(i, length), hex));
        }
    }
    // Every character is at most U+00FF here, so the conversion keeps them all.
    return edited.toLatin1();
}

} // namespace corvane::core
