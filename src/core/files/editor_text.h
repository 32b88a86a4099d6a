#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::core {

// A remote file's bytes as text for editing, and the way back. Valid UTF-8 is edited as UTF-8
// and saved as UTF-8. Anything else is read one byte per character (ISO 8859-1), which keeps
// every byte of a binary or legacy-encoded file intact on a round trip; such a file cannot
// take characters above U+00FF, and a save that contains one is refused. A file whose every
// line ends in CR LF is edited with plain line breaks and gets its CR LF back when saved.
class EditorText final
{
public:
    enum class Encoding { utf8, latin1 };

    static EditorText decode(const QByteArray &bytes);

    const QString &text() const { return m_text; }
    Encoding encoding() const { return m_encoding; }

    // The bytes to write for edited text in this file's encoding. Throws Failure naming the
    // first character the encoding cannot hold.
    QByteArray encode(const QString &edited) const;

private:
    EditorText(QString text, Encoding encoding);

    QString m_text;
    Encoding m_encoding;
    bool m_crlf = false;
};

} // namespace corvane::core
