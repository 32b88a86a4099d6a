#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

namespace corvane::core {

// The OAuth provider a sign-in goes through and the desktop client registered with it.
struct SignInSettings
{
    QUrl authorizationUrl = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrl tokenUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    QString clientId;
    QString clientSecret;
    QStringList scopes{
        QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")};
    // The loopback port the browser is sent back to.
    quint16 redirectPort = 3260;
    std::chrono::milliseconds timeout{60000};
};

} // namespace corvane::core
