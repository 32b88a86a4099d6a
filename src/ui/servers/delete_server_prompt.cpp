#include "ui/servers/delete_server_prompt.h"

#include "core/servers/server_controller.h"
#include "ui/app/confirm_dialog.h"

#include <QPushButton>

namespace corvane::ui {

QString DeleteServerPrompt::message(const core::ServerModel &server)
{
    return QStringLiteral("Are you sure you want to delete \"") + server.name
           + QStringLiteral("\"? This action cannot be undone.");
}

ConfirmDialog *DeleteServerPrompt::ask(QWidget &anchor,
                                       core::ServerController &controller,
                                       const core::ServerModel &server)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("Delete Server"),
                                     message(server),
                                     QStringLiteral("Delete"),
                                     QStringLiteral("Cancel"),
                                     anchor.window());
    dialog->setObjectName(QStringLiteral("deleteServerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->confirmButton()->setProperty("kind", QStringLiteral("danger"));
    // Cancel is the safe default for a question that cannot be undone.
    dialog->confirmButton()->setDefault(false);
    dialog->cancelButton()->setDefault(true);

    // Connected in the controller's context: if its route has left the stack by the time the
    // user answers, the answer goes nowhere.
    const QString id = server.id;
    QObject::connect(dialog, &QDialog::accepted, &controller, [&controller, id] {
        controller.deleteServer(id);
    });
    dialog->open();
    return dialog;
}

} // namespace corvane::ui
