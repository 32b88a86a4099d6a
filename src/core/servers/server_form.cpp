#include "core/servers/server_form.h"

#include "core/app/busy_scope.h"
#include "core/app/failure.h"
#include "core/app/navigator.h"
#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/servers/server_controller.h"
#include "core/servers/servers_log.h"
#include "core/storage/encryption_service.h"

namespace corvane::core {

namespace {

// The page's own toasts sit at the bottom, apart from the controller's status at the top.
Toast pageToast(const QString &title, const QString &message, Toast::Role role)
{
    return Toast{title, message, Toast::Position::Bottom, role};
}

Toast refusal(const QString &problem)
{
    return pageToast(QStringLiteral("Error"), problem, Toast::Role::Error);
}

// Removes the vault entries of secrets that a saved record stopped using. A leftover entry is
// never read (the record no longer has that kind of secret), so a failure is only logged.
QCoro::Task<> retireSecrets(EncryptionService &vault, QStringList keys)
{
    for (const QString &key : keys) {
        try {
            auto removing = vault.deleteCredentials(key);
            co_await removing;
        } catch (const std::exception &error) {
            qCWarning(lcServers).noquote()
                << "Could not remove the retired secret" << key << ":" << failureText(error);
        }
    }
}

} // namespace

ServerForm::ServerForm(ServerController &controller,
                       EncryptionService &vault,
                       Navigator &navigator,
                       Toaster &toaster,
                       bool editMode,
                       std::optional<ServerModel> record,
                       QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_vault(vault)
    , m_navigator(navigator)
    , m_toaster(toaster)
    , m_editMode(editMode)
    , m_record(std::move(record))
{}

ServerForm::~ServerForm() = default;

bool ServerForm::recordUsesAgent() const
{
    return m_record && !m_record->password && !m_record->privateKey && !m_record->privateKeyPath;
}

QCoro::Task<> ServerForm::save(ServerDraft draft)
{
    if (const auto problem = draft.saveProblem()) {
        m_toaster.show(refusal(*problem));
        co_return;
    }
    // Saving closes the page and this form with it; what the rest of the flow needs is taken
    // now.
    ServerController &controller = m_controller;
    EncryptionService &vault = m_vault;
    Navigator &navigator = m_navigator;
    Toaster &toaster = m_toaster;
    const bool editMode = m_editMode;
    const Toast done = pageToast(QStringLiteral("Success"),
                                 editMode ? QStringLiteral("Server updated successfully")
                                          : QStringLiteral("Server added successfully"),
                                 Toast::Role::Success);
    BusyScope busy(this, &ServerForm::setBusy);
    try {
        auto building = draft.build(m_record, vault);
        const ServerDraft::Built built = co_await building;
        // The controller's back step closes the page only when no toast is showing; one that
        // is would be dismissed instead and leave the page open after a successful save.
        if (toaster.isShowing())
            toaster.dismiss();
        auto saving
            = editMode ? controller.updateServer(built.server) : controller.addServer(built.server);
        const bool saved = co_await saving;
        // Unsaved, the controller has shown why, and the page stays with what was typed.
        if (saved) {
            auto retiring = retireSecrets(vault, built.retiredSecrets);
            navigator.back(true);
            toaster.show(done);
            co_await retiring;
        }
    } catch (const std::exception &failure) {
        toaster.show(pageToast(QStringLiteral("Error"),
                               QStringLiteral("Failed to save server: ") + failureText(failure),
                               Toast::Role::Error));
    }
}

QCoro::Task<> ServerForm::testConnection(ServerDraft draft)
{
    if (const auto problem = draft.testProblem()) {
        m_toaster.show(refusal(*problem));
        co_return;
    }
    Toaster &toaster = m_toaster;
    BusyScope busy(this, &ServerForm::setBusy);
    try {
        auto testing = m_controller.testConnection(draft.testParams());
        co_await testing;
    } catch (const std::exception &failure) {
        toaster.show(pageToast(
            QStringLiteral("Connection Failed"), failureText(failure), Toast::Role::Error));
    }
}

void ServerForm::setBusy(bool busy)
{
    publish(this, m_isBusy, busy, &ServerForm::isBusyChanged);
}

} // namespace corvane::core
