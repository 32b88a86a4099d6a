#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace corvane::core {
class ServiceRegistry;
}

namespace corvane::ui {
class MainWindow;
class SessionPane;
class Workspace;
} // namespace corvane::ui

namespace corvane::app {

// The window's workspace, joined to the rest of the program: its tabs are named after the
// stored servers, a terminal tab whose shell still runs a program asks before it closes, and
// the tabs are kept in a file of their own for the next start while the user wants them
// reopened. Built once the services are.
class AppWorkspace final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppWorkspace)

public:
    AppWorkspace(core::ServiceRegistry &registry, ui::MainWindow &window, QString layoutFile);
    ~AppWorkspace() override;

    ui::Workspace &workspace() const { return *m_workspace; }
    // Ends every session; the window goes after this.
    void closeAll();

private:
    QCoro::Task<bool> confirmClose(QList<ui::SessionPane *> panes);
    // Names of the stored servers, for tabs opened before the home screen has its list.
    void learnServerNames();
    void reopenOnce(const QString &route);
    void keepLayout();

    core::ServiceRegistry &m_registry;
    ui::MainWindow &m_window;
    QString m_layoutFile;
    ui::Workspace *m_workspace;      // owned by the window
    QHash<QString, QString> m_names; // server id to name
    bool m_reopenChecked = false;
    bool m_keeping = true;
};

} // namespace corvane::app
