#pragma once

#include "core/records/server_model.h"
#include "core/servers/server_draft.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::core {

class EncryptionService;
class Navigator;
class ServerController;
class Toaster;

// The add and edit page's two operations on what its form holds. Save checks the draft, puts
// its secrets in the vault, stores the record through the controller, closes the page and
// retires the secrets the record stopped using; the test checks the draft and runs the
// controller's connection test on it. Each reports a refusal or a failure of its own in a
// toast at the bottom of the page. Busy from the first step after the checks to the last.
//
// Saving closes the page that owns this form: from then on the flow runs on the services,
// which outlive both, and never touches the form again.
class ServerForm final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerForm)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

public:
    // With `editMode` a save updates: the record given (when the page found one) keeps its id,
    // its creation time and the secrets that are not typed again.
    ServerForm(ServerController &controller,
               EncryptionService &vault,
               Navigator &navigator,
               Toaster &toaster,
               bool editMode,
               std::optional<ServerModel> record,
               QObject *parent = nullptr);
    ~ServerForm() override;

    bool isEditMode() const { return m_editMode; }
    const std::optional<ServerModel> &record() const { return m_record; }
    // Whether the record being edited logs in through the SSH agent: it holds neither a
    // password nor a key.
    bool recordUsesAgent() const;
    bool isBusy() const { return m_isBusy; }

    QCoro::Task<> save(ServerDraft draft);
    QCoro::Task<> testConnection(ServerDraft draft);

Q_SIGNALS:
    void isBusyChanged(bool isBusy);

private:
    void setBusy(bool busy);

    ServerController &m_controller;
    EncryptionService &m_vault;
    Navigator &m_navigator;
    Toaster &m_toaster;
    bool m_editMode = false;
    std::optional<ServerModel> m_record;
    bool m_isBusy = false;
};

} // namespace corvane::core
