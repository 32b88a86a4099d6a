/*
 * Runs one browser sign-in attempt at a time. A new call cancels any running attempt, creates
 * another owned by the service, and waits for its finished outcome. It maps that outcome to a
 * token, to nullopt for a cancel, or to a Failure.
 */
#include "core/account/google_sign_in_service.h"

#include "core/account/sign_in_attempt.h"
#include "core/app/failure.h"

#include <QCoro/QCoroSignal>

namespace corvane::core {

GoogleSignInService::GoogleSignInService(SignInSettings settings, Browser &browser, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_browser(browser)
{}

GoogleSignInService::~GoogleSignInService() = default;

QCoro::Task<std::optional<QString>> GoogleSignInService::signIn()
{
    if (m_attempt)
        m_attempt->cancel();
    // The service may be destroyed during the wait, so after it only self is used.
    QPointer<GoogleSignInService> self(this);
    auto *attempt = new SignInAttempt(m_settings, m_browser, this);
    m_attempt = attempt;
    QPointer<SignInAttempt> guard(attempt);
    auto ending = qCoro(attempt, &SignInAttempt::finished);
    attempt->start();
    const std::optional<SignInAttempt::Outcome> outcome = co_await ending;
    if (guard)
        guard->deleteLater();
    if (!self || !outcome)
        throw Failure(QStringLiteral("The sign-in was abandoned"));
    // Only a granted token is kept for token(); a failed outcome leaves the switch and throws the
    // attempt's text.
    switch (outcome->kind) {
    case SignInAttempt::Outcome::Kind::Granted: {
        const QString token = outcome->text;
        self->m_token = token;
        co_return token;
    }
    case SignInAttempt::Outcome::Kind::Cancelled:
        co_return std::nullopt;
    case SignInAttempt::Outcome::Kind::Failed:
        break;
    }
    throw Failure(outcome->text);
}

void GoogleSignInService::signOut()
{
    m_token.clear();
    if (m_attempt)
        m_attempt->cancel();
}

} // namespace corvane::core
