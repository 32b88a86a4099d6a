#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::core {

class SecureStore;

// The client of the chat-completions endpoint. It sends one question with the fixed system
// prompt and hands back the cleaned reply; every failure comes back as one of the fixed texts
// the assistant shows in its place, so asking never throws.
//
// The bearer token comes from the configuration (the environment) or, when that has none, from
// the secure store. It never follows a redirect, and a plain http:// endpoint is used only on
// this computer's loopback address.
class AiApiService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiApiService)

public:
    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    // The largest reply read; a chat answer of 150 words is a few kilobytes.
    static constexpr qint64 maxReplyBytes = qint64(1024) * 1024;
    static inline const QString tokenKey = QStringLiteral("ai_api_token");
    static inline const QString model = QStringLiteral("openai/gpt-oss-120b:groq");
    static inline const QByteArray userAgent = QByteArrayLiteral("Corvane/0.1");

    static inline const QString couldNotProcessText = QStringLiteral(
        "I couldn't process that request. Please try rephrasing your question about SSH, VPS, "
        "or server commands.");
    static inline const QString connectionTroubleText = QStringLiteral(
        "Having trouble connecting. Using offline command library - please try again or check "
        "your connection.");
    static inline const QString somethingWrongText
        = QStringLiteral("Something went wrong. Please try asking your question differently.");

    // tokenStore may be null; it is read when the token given here is empty.
    AiApiService(QUrl endpointUrl,
                 QString token,
                 SecureStore *tokenStore = nullptr,
                 std::chrono::milliseconds timeout = defaultTimeout,
                 QObject *parent = nullptr);
    ~AiApiService() override;

    const QUrl &endpointUrl() const { return m_endpointUrl; }
    bool isConfigured() const { return !m_endpointUrl.isEmpty(); }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The cleaned answer, or the text of what went wrong.
    QCoro::Task<QString> getSysAdminAnswer(QString question);

    // Why the endpoint cannot be used, or empty when it can.
    static QString endpointProblem(const QUrl &endpoint);
    static QString systemPrompt();
    // The request body, byte for byte.
    static QByteArray requestBody(const QString &question);

private:
    enum class Outcome { Finished, TimedOut, TooLarge };

    QCoro::Task<QString> token();
    QString answerFrom(QNetworkReply &reply, Outcome outcome) const;

    QUrl m_endpointUrl;
    QString m_token;
    SecureStore *m_tokenStore;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager *m_network;
};

} // namespace corvane::core
