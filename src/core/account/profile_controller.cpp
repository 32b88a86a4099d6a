/*
 * Holds the profile page's state: the user read from the local store on init, and a sign-out that
 * asks for confirmation before handing the whole sequence to AuthController. isLoggingOut is read
 * from that controller, and its change signal is forwarded, so the page keeps no sign-out state
 * beyond the open question.
 */
#include "core/account/profile_controller.h"

#include "core/account/auth_controller.h"
#include "core/app/busy_scope.h"
#include "core/app/dialogs.h"
#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/records/storage_service.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace corvane::core {

ProfileController::ProfileController(StorageService &storage,
                                     AuthController &auth,
                                     Dialogs &dialogs,
                                     Toaster &toaster,
                                     QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_auth(auth)
    , m_dialogs(dialogs)
    , m_toaster(toaster)
{
    connect(&m_auth,
            &AuthController::isSigningOutChanged,
            this,
            &ProfileController::isLoggingOutChanged);
}

void ProfileController::onInit()
{
    loadUserData();
}

bool ProfileController::isLoggingOut() const
{
    return m_auth.isSigningOut();
}

QString ProfileController::confirmationText()
{
    return QStringLiteral(
        "Signing out deletes every server, shortcut, command and setting kept on this computer, "
        "with every saved password and key. Whatever the backend has not received is lost.");
}

void ProfileController::loadUserData()
{
    BusyScope busy(this, &ProfileController::setLoading);
    try {
        const auto stored = m_storage.getStoredUser();
        // A non-object record gives no user. If fromJson throws, a toast reports it, m_user keeps
        // its previous value and userChanged is not emitted.
        m_user
            = stored.is_object() ? std::optional<UserDTO>(UserDTO::fromJson(stored)) : std::nullopt;
        Q_EMIT userChanged();
    } catch (const std::exception &error) {
        m_toaster.showFailure(QStringLiteral("load user data"), error, Toast::Role::Error);
    }
}

QString ProfileController::fullName() const
{
    // Both names give "Ann Lee". With only a first name and an e-mail of "ann", "@" and a host,
    // the result is "ann". An e-mail with no "@" is returned whole.
    if (m_user && m_user->firstName && m_user->lastName)
        return *m_user->firstName + QLatin1Char(' ') + *m_user->lastName;
    if (!m_user || !m_user->email)
        return QStringLiteral("User");
    const QString &email = *m_user->email;
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}

QCoro::Task<> ProfileController::logout()
{
    // m_asking stops a second dialog while one is open; isSigningOut stops a new one once the
    // sign-out runs.
    if (m_asking || m_auth.isSigningOut())
        co_return;
    m_asking = true;
    QPointer<ProfileController> self(this);
    auto asking = m_dialogs.confirm(QStringLiteral("Sign Out"),
                                    confirmationText(),
                                    QStringLiteral("Sign Out"),
                                    QStringLiteral("Cancel"));
    const bool confirmed = co_await asking;
    // If the page was removed while the dialog was open, none of its members are touched.
    if (!self)
        co_return;
    // Cleared before the answer is checked, so a cancel lets the user ask again.
    m_asking = false;
    if (!confirmed)
        co_return;
    // Not awaited here: the sequence ends by removing this controller.
    m_auth.signOutCompletely();
}

void ProfileController::setLoading(bool loading)
{
    publish(this, m_isLoading, loading, &ProfileController::isLoadingChanged);
}

} // namespace corvane::core
