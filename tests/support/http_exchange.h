#pragma once

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QString>

#include <nlohmann/json.hpp>

// What the loopback fakes of outside HTTP services share.
namespace corvane::test {

inline QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    default:
        return QStringLiteral("OTHER");
    }
}

// Answers with a JSON body and the given status.
inline void reply(QHttpServerResponder &responder, int status, const nlohmann::ordered_json &body)
{
    responder.write(QByteArray::fromStdString(body.dump()),
                    QByteArrayLiteral("application/json"),
                    static_cast<QHttpServerResponder::StatusCode>(status));
}

} // namespace corvane::test
