#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::core {

// A remote file's bytes as text for editing, and the way back. Valid UTF-8 is edited as UTF-8
// and saved as UTF-8. Anything else is read one byte per character (ISO 8859-1), which keeps
// every byte of a binary or legacy-encoded file intact on a round trip; such a file cannot
// take characters above U+00FF, and a save that contains one is refused. A file whose every
// line ends in CR LF is edited with plain line breaks and gets its CR LF back when saved.
//
// A text field keeps one kind of line break and no NUL character. A file whose bytes would not
// come back unchanged from one (a lone CR, CR LF mixed with LF, U+2028 or U+2029, NUL bytes, or
// the two characters a text document uses to mark frames) can only be read: saving it would
// rewrite parts the user never touched.
class EditorText final
{
public:
    enum class Encoding { utf8, latin1 };

    static EditorText decode(const QByteArray &bytes);

    // The text as an editor shows it: line breaks are "\n".
    const QString &text() const { return m_text; }
    Encoding encoding() const { return m_encoding; }
    // Why the file may only be read, as a sentence for the user; nothing when it can be edited.
    const std::optional<QString> &readOnlyReason() const { return m_readOnlyReason; }

    // The bytes to write for edited text in this file's encoding. Throws Failure naming the
    // first character the encoding cannot hold, or the reason when the file is read-only.
    QByteArray encode(const QString &edited) const;

private:
    EditorText(QString text, Encoding encoding);

    QString m_text;
    Encoding m_encoding;
    bool m_crlf = false;
    std::optional<QString> m_readOnlyReason;
};

} // namespace corvane::core
