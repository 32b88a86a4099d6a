#pragma once

#include "core/files/file_item.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QStackedWidget;
class QToolButton;

namespace corvane::core {
class FileManagerController;
class Navigator;
} // namespace corvane::core

namespace corvane::ui {

class BreadcrumbBar;
class BusyOverlay;
class ConnectionLostCard;
class FileEntriesView;
class FileOptionsSheet;
class NameDialog;
class TransferCard;

// The page of one server's file manager. It shows the controller's current directory as a list
// (narrow windows) or a grid of six columns (wider than 600), under a breadcrumb bar, and offers
// the per-entry options, creating files and folders, uploading, and the progress of transfers.
// It keeps no state of its own beyond whether connecting has been tried: every change of the
// controller is shown as it comes.
class FileManagerScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileManagerScreen)

public:
    static constexpr int wideAbove = 600;
    static constexpr int cardInset = 20;

    FileManagerScreen(core::FileManagerController &controller,
                      core::Navigator &navigator,
                      QWidget *parent = nullptr);

    bool isWide() const { return width() > wideAbove; }

    BreadcrumbBar *breadcrumbBar() const { return m_breadcrumbs; }
    FileEntriesView *entries() const { return m_entries; }
    TransferCard *transferCard() const { return m_transfer; }
    ConnectionLostCard *connectionLost() const { return m_connectionLost; }
    BusyOverlay *loadingOverlay() const { return m_loading; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    bool showsConnectionLost() const;

    // The dialogs and sheet this screen opens, while they are open.
    NameDialog *openNameDialog() const;
    FileOptionsSheet *openOptionsSheet() const;

    void openNewFileDialog();
    void openNewFolderDialog();
    void openOptions(const core::FileItem &item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildBrowser();
    void openNameDialogFor(bool folder);
    void runOption(const core::FileItem &item, int option);
    void showState();
    void showTransfer();
    void placeOverlays();
    void refreshIcons();

    core::FileManagerController &m_controller;
    core::Navigator &m_navigator;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_browser = nullptr;
    QWidget *m_lostPage = nullptr;
    BreadcrumbBar *m_breadcrumbs = nullptr;
    FileEntriesView *m_entries = nullptr;
    TransferCard *m_transfer = nullptr;
    ConnectionLostCard *m_connectionLost = nullptr;
    bool m_connectStarted = false;
    bool m_firstAttemptEnded = false;
    BusyOverlay *m_loading = nullptr;
    QPointer<NameDialog> m_nameDialog;
    QPointer<FileOptionsSheet> m_sheet;
};

} // namespace corvane::ui
