#pragma once

#include "core/records/shortcut_model.h"
#include "ui/widgets/list_body.h"
#include "ui/widgets/server_chooser.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace corvane::core {
class Clipboard;
class Clock;
class Navigator;
class ServerController;
class ShortcutController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class CategoryHeader;
class EmptyState;
class ShortcutCard;

// The page of the shortcuts route: the saved shortcuts by category, and every way to search,
// add, edit, duplicate, delete, export, import and run them. Windows at least `desktopFrom`
// wide get the desktop layout (a duplicate button on each card, options as a dialog, the
// import and export menu); narrower ones the mobile layout (options and the server chooser as
// sheets from the bottom).
class ShortcutsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutsScreen)

public:
    static constexpr int desktopFrom = 800;
    // How wide the empty state's text runs in the desktop layout.
    static constexpr int emptyTextWidth = 400;

    using Body = ListBody::State;

    ShortcutsScreen(core::ShortcutController &controller,
                    core::ServerController &servers,
                    core::Navigator &navigator,
                    core::Toaster &toaster,
                    core::Clipboard &clipboard,
                    std::shared_ptr<const core::Clock> clock = {},
                    QWidget *parent = nullptr);
    ~ShortcutsScreen() override;

    bool isDesktop() const;
    // How the shortcut's server chooser looks: a card on a desktop, a sheet otherwise.
    static ServerChooser::Look chooserLook(const QString &shortcutName, bool desktop);
    Body body() const;
    QList<ShortcutCard *> cards() const;
    QList<CategoryHeader *> headers() const;
    EmptyState *emptyState() const { return m_empty; }
    QToolButton *searchButton() const { return m_search; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *refreshButton() const { return m_refresh; }
    // Only shown in the desktop layout.
    QToolButton *moreButton() const { return m_more; }
    QAction *importAction() const { return m_import; }
    QAction *exportAction() const { return m_export; }

    void openSearch();
    void openAdd();
    void openEdit(const core::ShortcutModel &shortcut);
    void openOptions(const core::ShortcutModel &shortcut);
    void askDelete(const core::ShortcutModel &shortcut);
    void duplicate(const core::ShortcutModel &shortcut);
    void openExport();
    void openImport();
    // Asks for a server, then runs the shortcut there and shows what came of it.
    void run(const core::ShortcutModel &shortcut);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildEmpty();
    void render();
    void renderList();
    void chooseLayout();
    void fitEmptyText();
    void openEditor(std::optional<core::ShortcutModel> shortcut);
    void showNoServers();
    QCoro::Task<> execute(core::ShortcutModel shortcut, QString serverId);

    core::ShortcutController &m_controller;
    core::ServerController &m_servers;
    core::Navigator &m_navigator;
    core::Toaster &m_toaster;
    core::Clipboard &m_clipboard;
    std::shared_ptr<const core::Clock> m_clock;
    bool m_desktop = false;

    QToolButton *m_search = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_more = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_import = nullptr;
    QAction *m_export = nullptr;
    ListBody *m_body = nullptr;
    EmptyState *m_empty = nullptr;
    QWidget *m_list = nullptr;
};

} // namespace corvane::ui
