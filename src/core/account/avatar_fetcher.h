#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace corvane::core {

// Fetches a user's picture. The address comes from the backend and may point anywhere, so the
// request carries no session token, follows no redirect to plain http, and stops at a size
// cap: a picture larger than that is no picture.
class AvatarFetcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvatarFetcher)

public:
    static constexpr qint64 defaultLimit = 2 * 1024 * 1024;

    explicit AvatarFetcher(qint64 limit = defaultLimit, QObject *parent = nullptr);

    // The image's bytes; fails when the address is not http(s), the answer is not a success,
    // or it is larger than the cap.
    QCoro::Task<QByteArray> fetch(QUrl url);

private:
    qint64 m_limit;
    QNetworkAccessManager *m_network;
};

} // namespace corvane::core
