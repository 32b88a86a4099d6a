#pragma once

#include "core/records/server_model.h"

class QWidget;

namespace corvane::core {
class ServerController;
}

namespace corvane::ui {

class PromptDialog;

// The question asked before a server is deleted, from a card's menu or the options sheet.
// Confirming closes the dialog and then deletes the server through the controller.
class DeleteServerPrompt final
{
public:
    DeleteServerPrompt() = delete;

    static QString message(const core::ServerModel &server);

    // Opens the dialog over the anchor's window without waiting for the answer.
    static PromptDialog *
    ask(QWidget &anchor, core::ServerController &controller, const core::ServerModel &server);
};

} // namespace corvane::ui
