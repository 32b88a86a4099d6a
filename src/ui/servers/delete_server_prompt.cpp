#include "ui/servers/delete_server_prompt.h"

#include "core/servers/server_controller.h"
#include "ui/widgets/prompt_dialog.h"

#include <QPushButton>

namespace corvane::ui {

QString DeleteServerPrompt::message(const core::ServerModel &server)
{
    return QStringLiteral("Are you sure you want to delete \"") + server.name
           + QStringLiteral("\"? This action cannot be undone.");
}

PromptDialog *DeleteServerPrompt::ask(QWidget &anchor,
                                      core::ServerController &controller,
                                      const core::ServerModel &server)
{
    // Cancel is the safe default for a question that cannot be undone.
    auto *dialog = new PromptDialog(anchor,
                                    QStringLiteral("Delete Server"),
                                    message(server),
                                    QStringLiteral("Delete"),
                                    QStringLiteral("Cancel"),
                                    PromptDialog::Tone::destructive);
    dialog->setObjectName(QStringLiteral("deleteServerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    // Connected in the controller's context: if its route has left the stack by the time the
    // user answers, the answer goes nowhere.
    const QString id = server.id;
    QObject::connect(dialog, &QDialog::accepted, &controller, [&controller, id] {
        controller.deleteServer(id);
    });
    dialog->present();
    return dialog;
}

} // namespace corvane::ui
