/*
 * Builds the file manager page: an app bar, a stacked body that switches between the browser
 * (breadcrumbs over the entries view) and a connection-lost card, a busy overlay over the body,
 * and a transfer card floating at the browser's foot. User actions in the breadcrumbs, entries,
 * menu, dialogs and options sheet become calls on the controller, and the controller's change
 * signals flow back into the widgets. Dialogs and sheets are made afresh each time, deleted once
 * finished and tracked by QPointer, so the accessors report null once they are gone.
 */
#include "ui/files/file_manager_screen.h"

#include "core/app/navigator.h"
#include "core/files/file_manager_controller.h"
#include "ui/files/breadcrumb_bar.h"
#include "ui/files/connection_lost_card.h"
#include "ui/files/file_entries_view.h"
#include "ui/files/file_options_sheet.h"
#include "ui/files/transfer_card.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/busy_overlay.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/name_dialog.h"
#include "ui/widgets/page_header.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::ui {

using core::FileManagerController;

FileManagerScreen::FileManagerScreen(FileManagerController &controller,
                                     core::Navigator &navigator,
                                     QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("fileManagerScreen"));
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("fileManagerBody"));
    // buildBrowser must run before any connect below, because it creates m_breadcrumbs, m_entries
    // and m_transfer.
    m_body->addWidget(buildBrowser());

    m_lostPage = new QWidget(m_body);
    auto *lostLayout = new QVBoxLayout(m_lostPage);
    m_connectionLost = new ConnectionLostCard(m_lostPage);
    // Stretches of 1 above and 2 below put the card a third of the way down the spare height
    // rather than in the middle.
    lostLayout->addStretch(1);
    lostLayout->addWidget(m_connectionLost, 0, Qt::AlignHCenter);
    lostLayout->addStretch(2);
    m_body->addWidget(m_lostPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());
    layout->addWidget(m_body, 1);

    m_loading = new BusyOverlay(*m_body);
    // Keys are held anywhere on the screen while it is busy, not only in the body.
    m_loading->setFocusScope(*this);

    connect(m_connectionLost, &ConnectionLostCard::reconnectRequested, this, [this] {
        m_controller.connect();
    });
    // Both going up and choosing a crumb only ask the controller; the trail and entries change
    // later through breadcrumbsChanged and filesChanged.
    connect(
        m_breadcrumbs, &BreadcrumbBar::upRequested, this, [this] { m_controller.navigateUp(); });
    connect(m_breadcrumbs, &BreadcrumbBar::crumbChosen, this, [this](const QString &path) {
        m_controller.listDirectory(path);
    });
    // The view emits opened only for folders and links to them, so the item's path is listed as a
    // directory.
    connect(m_entries, &FileEntriesView::opened, this, [this](const core::FileItem &item) {
        m_controller.listDirectory(item.path);
    });
    connect(m_entries, &FileEntriesView::optionsRequested, this, &FileManagerScreen::openOptions);
    connect(
        m_entries, &FileEntriesView::refreshRequested, this, [this] { m_controller.refresh(); });
    connect(m_transfer,
            &TransferCard::cancelRequested,
            this,
            [this](TransferCard::Direction direction) {
                if (direction == TransferCard::Direction::upload)
                    m_controller.cancelUpload();
                else
                    m_controller.cancelDownload();
            });

    connect(&m_controller, &FileManagerController::filesChanged, this, [this] {
        m_entries->setItems(m_controller.files());
    });
    connect(&m_controller, &FileManagerController::breadcrumbsChanged, this, [this] {
        m_breadcrumbs->setTrail(m_controller.breadcrumbs());
    });
    // Changes in loading and in connection both go through showState, which needs both values to
    // pick the page.
    for (auto signal :
         {&FileManagerController::isLoadingChanged, &FileManagerController::isConnectedChanged})
        connect(&m_controller, signal, this, &FileManagerScreen::showState);
    for (auto signal :
         {&FileManagerController::isUploadingChanged, &FileManagerController::isDownloadingChanged})
        connect(&m_controller, signal, this, &FileManagerScreen::showTransfer);
    for (auto signal : {&FileManagerController::uploadProgressChanged,
                        &FileManagerController::downloadProgressChanged})
        connect(&m_controller, signal, this, &FileManagerScreen::showTransfer);

    // The controller may already hold a listing and a state, so everything is pulled once here
    // instead of waiting for the first signals; refreshIcons needs the buttons buildAppBar made.
    m_entries->setItems(m_controller.files());
    m_breadcrumbs->setTrail(m_controller.breadcrumbs());
    refreshIcons();
    showState();
    showTransfer();
}

QWidget *FileManagerScreen::buildAppBar()
{
    auto *bar = new PageHeader(QStringLiteral("File Manager"), PageHeader::Back::shown, this);
    bar->setSpacing(Spacing::s);
    // Its pages start right under the bar; the browser draws its line below the breadcrumbs.
    bar->setDividerVisible(false);
    m_refresh = new QToolButton(bar);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    m_menuButton = new QToolButton(bar);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setToolTip(QStringLiteral("More actions"));
    m_menuButton->setAccessibleName(QStringLiteral("More actions"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // Hides the drop-down arrow InstantPopup would draw, leaving only the icon.
    m_menuButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("fileManagerMenu"));
    // Each action carries a key in its data, and the triggered handler dispatches on that key, not
    // on the visible label.
    const std::pair<QString, QString> entries[]
        = {{QStringLiteral("New Folder"), QStringLiteral("new_folder")},
           {QStringLiteral("New File"), QStringLiteral("new_file")},
           {QStringLiteral("Upload File"), QStringLiteral("upload")}};
    for (const auto &[label, value] : entries)
        m_menu->addAction(label)->setData(value);
    m_menuButton->setMenu(m_menu);
    // An action whose key matches none of the three does nothing.
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) {
        const QString value = action->data().toString();
        if (value == QLatin1String("new_folder"))
            openNewFolderDialog();
        else if (value == QLatin1String("new_file"))
            openNewFileDialog();
        else if (value == QLatin1String("upload"))
            m_controller.uploadFile();
    });
    for (QToolButton *button : {m_refresh, m_menuButton}) {
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(bar, &PageHeader::backClicked, this, [this] { m_navigator.back(); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller.refresh(); });
    bar->addAction(m_refresh);
    bar->addAction(m_menuButton);
    return bar;
}

QWidget *FileManagerScreen::buildBrowser()
{
    m_browser = new QWidget(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_breadcrumbs = new BreadcrumbBar(m_browser);
    m_entries = new FileEntriesView(m_browser);
    m_entries->setClock(m_controller.clock());
    auto *layout = new QVBoxLayout(m_browser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_breadcrumbs);
    auto *divider = new QFrame(m_browser);
    divider->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(divider);
    layout->addWidget(m_entries, 1);
    // The transfer card is a child of the browser but stays out of its layout, so it floats above
    // the entries; placeOverlays sets its geometry.
    m_transfer = new TransferCard(m_browser);
    m_transfer->hide();
    return m_browser;
}

NameDialog *FileManagerScreen::openNameDialog() const
{
    // m_nameDialog is a QPointer, so this turns null once the dialog has been deleted after it
    // finishes.
    return m_nameDialog;
}

FileOptionsSheet *FileManagerScreen::openOptionsSheet() const
{
    return m_sheet;
}

bool FileManagerScreen::showsConnectionLost() const
{
    return m_body->currentWidget() == m_lostPage;
}

void FileManagerScreen::showState()
{
    // Until the first attempt to connect has ended, not being connected is no failure: the page
    // is drawn before connecting starts.
    if (m_controller.isLoading())
        m_connectStarted = true;
    else if (m_connectStarted || m_controller.isConnected())
        m_firstAttemptEnded = true;
    // Trace: built while idle and disconnected, both flags stay false, so busy is true and lost
    // false; when loading starts m_connectStarted is set; when it then ends without a connection
    // m_firstAttemptEnded is set, busy turns false and the lost page shows. Already connected at
    // build time skips straight to the browser.
    const bool busy = m_controller.isLoading() || !m_firstAttemptEnded;
    const bool lost = !m_controller.isConnected() && !busy;
    m_body->setCurrentWidget(lost ? m_lostPage : m_browser);
    m_loading->setBusy(busy);
    // The page switch can change the browser's size, so the floating card is placed again.
    placeOverlays();
}

void FileManagerScreen::showTransfer()
{
    // An upload and a download at once show the upload, which the user started from here.
    if (m_controller.isUploading())
        m_transfer->show(TransferCard::Direction::upload, m_controller.uploadProgress());
    else if (m_controller.isDownloading())
        m_transfer->show(TransferCard::Direction::download, m_controller.downloadProgress());
    else
        m_transfer->hide();
    // The card's height follows its size hint, which may differ between directions or when hidden,
    // so it is placed again.
    placeOverlays();
}

void FileManagerScreen::placeOverlays()
{
    // QRect::bottom is top plus height minus one, hence the +1. For a 400×500 browser and a card
    // 56 high: x 20, y 499 − 20 − 56 + 1 = 424, width 360, leaving 20 pixels under the card.
    const QRect area = m_browser->rect();
    const int height = m_transfer->sizeHint().height();
    m_transfer->setGeometry(area.left() + cardInset,
                            area.bottom() - cardInset - height + 1,
                            area.width() - 2 * cardInset,
                            height);
    m_transfer->raise();
}

void FileManagerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wider than 600 pixels shows the grid; exactly 600 still shows the list.
    m_entries->setMode(isWide() ? FileEntriesView::Mode::grid : FileEntriesView::Mode::list);
    placeOverlays();
}

void FileManagerScreen::openNewFileDialog()
{
    openNameDialogFor(false);
}

void FileManagerScreen::openNewFolderDialog()
{
    openNameDialogFor(true);
}

void FileManagerScreen::openNameDialogFor(bool folder)
{
    const NameDialog::Texts texts = folder ? NameDialog::Texts{MaterialIcon::createNewFolder,
                                                               QStringLiteral("New Folder"),
                                                               QStringLiteral("Folder name"),
                                                               QStringLiteral("Enter folder name"),
                                                               QStringLiteral("Create")}
                                           : NameDialog::Texts{MaterialIcon::insertDriveFile,
                                                               QStringLiteral("New File"),
                                                               QStringLiteral("File name"),
                                                               QStringLiteral("Enter file name"),
                                                               QStringLiteral("Create")};
    // A new dialog each time; it deletes itself once finished, which clears m_nameDialog.
    auto *dialog = new NameDialog(*this, texts);
    m_nameDialog = dialog;
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    connect(dialog, &NameDialog::submitted, this, [this, dialog, folder](const QString &name) {
        // An empty name leaves the dialog open and creates nothing.
        if (name.isEmpty())
            return;
        // Accepting emits finished, but deleteLater defers the deletion, so the dialog pointer
        // captured here stays usable for the rest of this call.
        dialog->accept();
        if (folder)
            m_controller.createFolder(name);
        else
            m_controller.createFile(name);
    });
    dialog->present();
}

void FileManagerScreen::openOptions(const core::FileItem &item)
{
    auto *sheet = new FileOptionsSheet(*this, item);
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // The item is captured by copy, so the option acts on the entry as it was when the sheet
    // opened even if the listing has been replaced since.
    connect(sheet, &FileOptionsSheet::chosen, this, [this, item](FileOptionsSheet::Option option) {
        runOption(item, int(option));
    });
    sheet->present();
}

void FileManagerScreen::runOption(const core::FileItem &item, int option)
{
    // The int is cast back to the sheet's option; a value that names none of the five cases does
    // nothing.
    switch (FileOptionsSheet::Option(option)) {
    case FileOptionsSheet::Option::download:
        m_controller.downloadFile(item);
        break;
    case FileOptionsSheet::Option::edit:
        m_controller.editTextFile(item);
        break;
    case FileOptionsSheet::Option::rename:
        m_controller.renameFile(item);
        break;
    case FileOptionsSheet::Option::details:
        m_controller.viewFileDetails(item);
        break;
    case FileOptionsSheet::Option::remove:
        m_controller.deleteFile(item);
        break;
    }
}

void FileManagerScreen::refreshIcons()
{
    // Colours come from the theme in effect now; changeEvent calls this again whenever the theme
    // changes.
    const ThemeColors colors = ThemeColors::of(*this);
    m_refresh->setIcon(Icons::icon(MaterialIcon::refresh, colors.heading));
    m_menuButton->setIcon(Icons::icon(MaterialIcon::moreVert, colors.heading));
}

void FileManagerScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (isThemeChange(event)) {
        refreshIcons();
        // The entries are painted, not built from styled widgets, so their viewport must be
        // repainted by hand to take on new theme colours.
        m_entries->viewport()->update();
    }
}

} // namespace corvane::ui
