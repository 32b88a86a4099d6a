#pragma once

#include <QString>

#include <exception>

namespace corvane::core {

// A failure with a message meant for the user. Shown as "Exception: " + message.
class Failure : public std::exception
{
public:
    explicit Failure(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}

    const QString &message() const noexcept { return m_message; }
    QString text() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text to show for any caught exception, in the "Exception: ..." form.
QString failureText(const std::exception &error);

} // namespace corvane::core
