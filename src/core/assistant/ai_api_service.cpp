/*
 * Asks the chat-completions endpoint one question and turns every result into either the cleaned
 * answer or one of the fixed texts. getSysAdminAnswer checks the endpoint first. It then gets the
 * bearer token, which is configured or read once from the secure store and kept in m_token. It
 * posts the fixed JSON body and waits for the reply under one deadline and a size cap. The
 * deadline and size lambdas share the Outcome with the coroutine through a shared_ptr, so
 * answerFrom knows why a reply was aborted. After each co_await a QPointer shows whether the
 * service, or the reply, still exists.
 */
#include "core/assistant/ai_api_service.h"

#include "core/app/failure.h"
#include "core/assistant/ai_reply_text.h"
#include "core/storage/secure_store.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace corvane::core {

namespace {

Q_LOGGING_CATEGORY(lcAssistant, "corvane.assistant")

using json = nlohmann::ordered_json;

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The reply's "choices[0].message.content"; nullopt when the body has another shape.
std::optional<QString> contentOf(const json &body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto choices = body.find("choices");
    if (choices == body.end() || !choices->is_array() || choices->empty())
        return std::nullopt;
    const json &first = choices->front();
    if (!first.is_object())
        return std::nullopt;
    const auto message = first.find("message");
    if (message == first.end() || !message->is_object())
        return std::nullopt;
    const auto content = message->find("content");
    // A missing or null content is an empty answer, not a malformed body, so it reaches
    // AiReplyText::clean and comes back empty.
    if (content == message->end() || content->is_null())
        return QString();
    if (!content->is_string())
        return std::nullopt;
    return QString::fromStdString(content->get<std::string>());
}

} // namespace

AiApiService::AiApiService(QUrl endpointUrl,
                           QString token,
                           SecureStore *tokenStore,
                           std::chrono::milliseconds timeout,
                           QObject *parent)
    : QObject(parent)
    , m_endpointUrl(std::move(endpointUrl))
    , m_token(std::move(token))
    , m_tokenStore(tokenStore)
    , m_timeout(timeout)
    , m_network(new QNetworkAccessManager(this))
{
    // A redirect would carry the bearer token to wherever the answer points.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

AiApiService::~AiApiService() = default;

QString AiApiService::endpointProblem(const QUrl &endpoint)
{
    if (endpoint.isEmpty())
        return QStringLiteral("No assistant endpoint is configured.");
    const QString scheme = endpoint.scheme().toLower();
    if (!endpoint.isValid() || endpoint.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("The assistant's endpoint \"%1\" is not an http:// or https:// "
                              "address.")
            .arg(endpoint.toDisplayString(QUrl::RemoveUserInfo));
    if (scheme == QLatin1String("http") && !isLoopbackHost(endpoint.host()))
        return QStringLiteral("The assistant's endpoint must use https://. A plain http:// "
                              "address is accepted only on this computer (127.0.0.1, ::1 or "
                              "localhost), because the question and the access token would "
                              "travel unencrypted.");
    return {};
}

QString AiApiService::systemPrompt()
{
    static const QStringList lines{
        QStringLiteral("You are a Linux System Administrator assistant specializing in SSH, "
                       "VPS, and server management."),
        QString(),
        QStringLiteral("Your role:"),
        QStringLiteral("- Provide accurate Linux/bash commands for server administration"),
        QStringLiteral("- Help debug SSH connection issues, permission errors, and service "
                       "problems"),
        QStringLiteral("- Explain how to configure web servers (Nginx/Apache), databases "
                       "(MySQL/PostgreSQL), and Docker"),
        QStringLiteral("- Give security advice for VPS (firewall, fail2ban, SSH hardening)"),
        QStringLiteral("- Keep responses concise and practical (max 150 words)"),
        QStringLiteral("- Always include actual commands that users can copy-paste"),
        QString(),
        QStringLiteral("Response format:"),
        QStringLiteral("1. Direct answer to the question"),
        QStringLiteral("2. Relevant commands in text (not markdown)"),
        QStringLiteral("3. Brief explanation of what the commands do"),
        QStringLiteral("4. Warning about potential risks if applicable"),
        QString(),
        QStringLiteral("Focus on: SSH, VPS, Linux commands, systemd, networking, security, "
                       "backups, monitoring, and troubleshooting."),
        QString(),
        QStringLiteral("Strip all markdown, emojis, and formatting from responses."),
    };
    // Each empty QString becomes a blank line, and the prompt ends with a newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray AiApiService::requestBody(const QString &question)
{
    // ordered_json keeps the keys in the order written here (model, messages, stream), so the
    // bytes are the same on every call.
    const json body{
        {"model", model.toStdString()},
        {"messages",
         json::array({json{{"role", "system"}, {"content", systemPrompt().toStdString()}},
                      json{{"role", "user"}, {"content", question.toStdString()}}})},
        {"stream", false},
    };
    // Compact output; text that is not valid UTF-8 is replaced instead of making dump throw.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, json::error_handler_t::replace));
}

QCoro::Task<QString> AiApiService::token()
{
    // A configured token wins, and with no store there is nothing else to try, so both cases
    // return at once, possibly empty.
    if (!m_token.isEmpty() || !m_tokenStore)
        co_return m_token;
    // The service may be destroyed while the store is being read; m_token is written only if it
    // still exists.
    QPointer<AiApiService> self(this);
    std::optional<QString> stored;
    try {
        auto reading = m_tokenStore->read(tokenKey);
        stored = co_await reading;
    } catch (const std::exception &error) {
        // Asked without a token, the endpoint says itself whether it needs one.
        qCDebug(lcAssistant).noquote() << "The access token cannot be read:" << failureText(error);
        co_return QString();
    }
    // Only a found token is kept; when the store holds none, the next question reads it again.
    if (self && stored)
        m_token = *stored;
    co_return stored.value_or(QString());
}

QCoro::Task<QString> AiApiService::getSysAdminAnswer(QString question)
{
    const QString problem = endpointProblem(m_endpointUrl);
    if (!problem.isEmpty()) {
        // A missing or refused endpoint is one more way of not reaching it: the user gets the
        // same reply as for a lost connection, the reason goes to the log.
        qCDebug(lcAssistant).noquote() << "API Error: " + problem;
        co_return connectionTroubleText;
    }
    QPointer<AiApiService> self(this);
    // The token is read only after the endpoint passed its check, so an unusable endpoint never
    // touches the store.
    auto reading = token();
    const QString bearer = co_await reading;
    // Members such as m_network are gone if the service died during the read.
    if (!self)
        co_return connectionTroubleText;

    QNetworkRequest request(m_endpointUrl);
    // With no token, no authorization header is sent at all.
    if (!bearer.isEmpty())
        request.setRawHeader(QByteArrayLiteral("authorization"), "Bearer " + bearer.toUtf8());
    request.setRawHeader(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("user-agent"), userAgent);

    // The reply belongs to the network manager: held weakly, and freed only once the signal
    // that resumed us has returned.
    QNetworkReply *pending = m_network->post(request, requestBody(question));
    QPointer<QNetworkReply> reply = pending;
    // Runs on every return after the post, the early one after co_await included, so the reply is
    // scheduled for deletion exactly when it still exists.
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    // Written from the reply's own signals, which may still run after this frame has ended
    // and before the reply is freed.
    auto outcome = std::make_shared<Outcome>(Outcome::Finished);
    // The whole exchange has one deadline, however slowly the bytes trickle in.
    auto *deadline = new QTimer(pending);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, pending, [pending, outcome] {
        *outcome = Outcome::TimedOut;
        pending->abort();
    });
    deadline->start(m_timeout);
    connect(pending,
            &QNetworkReply::downloadProgress,
            pending,
            [pending, outcome](qint64 received, qint64 total) {
                // total is -1 when the length is not announced, so then only received counts. An
                // announced length of 2,000,000 bytes exceeds 1,048,576 and aborts before the body
                // arrives.
                if (received > maxReplyBytes || total > maxReplyBytes) {
                    *outcome = Outcome::TooLarge;
                    pending->abort();
                }
            });

    // Resumes when the reply finishes; an abort from either lambda finishes it too.
    co_await pending;
    if (!reply || !self)
        co_return connectionTroubleText;
    // The reply lives on until deleteLater runs, so the deadline is stopped and cannot abort it in
    // the meantime.
    deadline->stop();
    co_return answerFrom(*reply, *outcome);
}

QString AiApiService::answerFrom(QNetworkReply &reply, Outcome outcome) const
{
    // The outcome is checked before the error because an abort leaves a cancellation error.
    // Without this order, a too-large reply would be reported as a lost connection.
    switch (outcome) {
    case Outcome::TimedOut:
        qCDebug(lcAssistant).noquote()
            << QStringLiteral("API Error: no answer within %1 ms").arg(m_timeout.count());
        return connectionTroubleText;
    case Outcome::TooLarge:
        qCDebug(lcAssistant).noquote() << "Unexpected error: the answer is larger than 1 MB";
        return somethingWrongText;
    case Outcome::Finished:
        break;
    }
    if (reply.error() != QNetworkReply::NoError) {
        qCDebug(lcAssistant).noquote() << "API Error: " + reply.errorString();
        return connectionTroubleText;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any status but 200, such as 401 or 429, or 0 when no status was received, gives the rephrase
    // text.
    if (status != 200)
        return couldNotProcessText;

    const QByteArray bytes = reply.readAll();
    const json body
        = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (body.is_discarded()) {
        qCDebug(lcAssistant).noquote() << "Unexpected error: the answer is not JSON";
        return somethingWrongText;
    }
    const std::optional<QString> content = contentOf(body);
    if (!content) {
        qCDebug(lcAssistant).noquote()
            << "Unexpected error: the answer holds no choices[0].message.content";
        return somethingWrongText;
    }
    return AiReplyText::clean(*content);
}

} // namespace corvane::core
