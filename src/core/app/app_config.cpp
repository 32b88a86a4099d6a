/*
 * Builds an AppConfig from an INI file read through QSettings and from the process environment.
 * The backend URL, the AI endpoint and the client id take their environment variable when it is
 * non-empty, and the file's value otherwise. The provider URLs and the port come from the file
 * only, and the secrets from the environment only. A missing file or key leaves the value empty or
 * zero.
 */
#include "core/app/app_config.h"

#include <QSettings>
#include <QStandardPaths>

namespace corvane::core {

namespace {

// A variable set to the empty string counts as unset, so it cannot blank out the file's value.
QString pick(const QProcessEnvironment &env, const char *name, const QString &fallback)
{
    const QString value = env.value(QString::fromLatin1(name));
    return value.isEmpty() ? fallback : value;
}

} // namespace

AppConfig AppConfig::load(const QString &configFilePath, const QProcessEnvironment &environment)
{
    QSettings file(configFilePath, QSettings::IniFormat);
    AppConfig config;
    config.backendBaseUrl = QUrl(pick(environment,
                                      "CORVANE_BACKEND_URL",
                                      file.value(QStringLiteral("backend/base_url")).toString()));
    config.aiEndpointUrl = QUrl(pick(environment,
                                     "CORVANE_AI_ENDPOINT",
                                     file.value(QStringLiteral("ai/endpoint_url")).toString()));
    config.oauthClientId = pick(environment,
                                "CORVANE_OAUTH_CLIENT_ID",
                                file.value(QStringLiteral("oauth/client_id")).toString());
    config.oauthAuthorizationUrl
        = QUrl(file.value(QStringLiteral("oauth/authorization_url")).toString());
    config.oauthTokenUrl = QUrl(file.value(QStringLiteral("oauth/token_url")).toString());
    // An absent or non-numeric key reads as 0 through toUInt.
    config.oauthRedirectPort
        = static_cast<quint16>(file.value(QStringLiteral("oauth/redirect_port")).toUInt());
    config.aiToken = environment.value(QStringLiteral("CORVANE_AI_TOKEN"));
    config.oauthClientSecret = environment.value(QStringLiteral("CORVANE_OAUTH_CLIENT_SECRET"));
    config.scramblerKey = environment.value(QStringLiteral("CORVANE_SCRAMBLER_KEY"));
    return config;
}

QString AppConfig::defaultConfigFilePath()
{
    // AppConfigLocation is built from the application and organization names set on
    // QCoreApplication.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/corvane.conf");
}

} // namespace corvane::core
