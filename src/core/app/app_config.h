#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

namespace corvane::core {

// Deployment settings. Plain values come from the config file "corvane.conf" in the
// configuration folder and can be overridden by the environment; secret values come from the
// environment or the secure store only, never from a file in the clear.
struct AppConfig
{
    QUrl backendBaseUrl; // empty: local mode, nothing is sent anywhere
    QUrl aiEndpointUrl;
    QString oauthClientId;
    // The OAuth provider's endpoints and the loopback port it sends the browser back to; empty
    // or zero: the provider's usual ones and 3260.
    QUrl oauthAuthorizationUrl;
    QUrl oauthTokenUrl;
    quint16 oauthRedirectPort = 0;

    // Secrets read from the environment; empty when not given there.
    QString aiToken;
    QString oauthClientSecret;
    QString scramblerKey;

    bool isLocalMode() const { return backendBaseUrl.isEmpty(); }

    // Reads the config file (when present) and applies the environment over it.
    static AppConfig load(const QString &configFilePath,
                          const QProcessEnvironment &environment
                          = QProcessEnvironment::systemEnvironment());
    static QString defaultConfigFilePath();
};

} // namespace corvane::core
