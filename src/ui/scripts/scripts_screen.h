#pragma once

#include "core/scripts/script_template_model.h"
#include "ui/widgets/list_body.h"
#include "ui/widgets/server_chooser.h"

#include <QList>
#include <QWidget>

#include <memory>

class QToolButton;

namespace corvane::core {
class Clock;
class Navigator;
class ScriptController;
class ServerController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class EmptyState;
class ScriptCard;

// The page of the scripts route: every deployment template as an expandable card, with the
// ways to add, preview, upload, edit and delete them. It has one layout at every width.
class ScriptsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptsScreen)

public:
    using Body = ListBody::State;

    ScriptsScreen(core::ScriptController &controller,
                  core::ServerController &servers,
                  core::Navigator &navigator,
                  core::Toaster &toaster,
                  std::shared_ptr<const core::Clock> clock = {},
                  QWidget *parent = nullptr);
    ~ScriptsScreen() override;

    static ServerChooser::Look chooserLook();
    Body body() const;
    QList<ScriptCard *> cards() const;
    EmptyState *emptyState() const { return m_empty; }
    QToolButton *addButton() const { return m_add; }

    void openAdd();
    void openEdit(const core::ScriptTemplateModel &script);
    // Asks for a server, then uploads the script there.
    void upload(const core::ScriptTemplateModel &script);

private:
    QWidget *buildAppBar();
    void render();
    void renderList();
    void openEditor(std::optional<core::ScriptTemplateModel> script);

    core::ScriptController &m_controller;
    core::ServerController &m_servers;
    core::Navigator &m_navigator;
    core::Toaster &m_toaster;
    std::shared_ptr<const core::Clock> m_clock;

    QToolButton *m_add = nullptr;
    ListBody *m_body = nullptr;
    EmptyState *m_empty = nullptr;
    QWidget *m_list = nullptr;
};

} // namespace corvane::ui
