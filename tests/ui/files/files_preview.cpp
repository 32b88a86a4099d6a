// Renders the file manager's screens to PNG files in both themes, for looking at them without a
// display: files_preview <output folder>.
#include "core/files/editor_text.h"
#include "core/files/file_manager_controller.h"
#include "support/await_task.h"
#include "support/fake_file_session.h"
#include "support/recording_ports.h"
#include "ui/files/file_entries_view.h"
#include "ui/files/file_manager_screen.h"
#include "ui/files/text_editor_screen.h"
#include "ui/files/widget_file_dialogs.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using core::FileManagerController;

namespace {

// A window of the given width by 640, holding a FileManagerScreen over a controller on a fake file
// session with six folders and ten files. The controller is given the navigator, toaster and
// dialogs, which are declared before it, so they are built before it and destroyed after it.
struct Stage
{
    test::RecordingNavigator navigator;
    test::RecordingToaster toaster;
    test::ScriptedDialogs dialogs;
    QWidget window;
    ui::WidgetFileDialogs fileDialogs{window};
    test::FakeFileSession *server = nullptr;
    std::unique_ptr<FileManagerController> controller;
    ui::FileManagerScreen *screen = nullptr;

    // Each shot block builds a fresh Stage, so no state carries over from one shot to the next.
    Stage(int width, bool failing)
    {
        window.resize(width, 640);
        auto session = std::make_unique<test::FakeFileSession>();
        // The raw pointer is taken before the session is moved into the controller. It remains
        // usable while the controller owns the session.
        server = session.get();
        const QStringList folders{QStringLiteral("/etc"),
                                  QStringLiteral("/home"),
                                  QStringLiteral("/var"),
                                  QStringLiteral("/var/log"),
                                  QStringLiteral("/var/log/nginx"),
                                  QStringLiteral("/srv")};
        for (const QString &folder : folders)
            server->addDirectory(folder);
        // The sizes are in bytes, and each file holds that many 'x' bytes. For example, 73400320
        // is 70 × 1048576, 1048576 is 1 MiB and 1023 is one byte short of 1 KiB.
        const std::pair<const char *, int> files[]
            = {{"/README.md", 2400},
               {"/backup-2024-03-01.tar.gz", 73400320},
               {"/compose.yml", 880},
               {"/holiday photo from the beach.jpg", 2400000},
               {"/main.py", 12000},
               {"/report.PDF", 1048576},
               {"/settings.json", 512},
               {"/song.mp3", 5300000},
               {"/Makefile", 1023},
               {"/a-really-long-file-name-that-goes-on-and-on.txt", 64}};
        for (const auto &[path, size] : files)
            server->addFile(QString::fromUtf8(path), QByteArray(size, 'x'));
        // Putting "connect" in the fake's failing list produces the connection-lost shot.
        if (failing)
            server->failing << QStringLiteral("connect");
        // The navigator starts on the file manager route with serverId srv, the same id the
        // controller is given.
        navigator.stack = {{QStringLiteral("/file-manager/:serverId"), QStringLiteral("srv")}};
        controller = std::make_unique<FileManagerController>(
            FileManagerController::Ports{navigator, toaster, dialogs, fileDialogs},
            QStringLiteral("srv"),
            std::move(session));
        // onInit runs before the screen is built. The connection is awaited only after the window
        // is shown, and the 50 ms wait lets the screen settle.
        controller->onInit();
        screen = new ui::FileManagerScreen(*controller, navigator, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.show();
        test::awaitTask(controller->connect());
        QTest::qWait(50);
    }
};

// Waits 120 ms for pending updates, then grabs the whole window into folder/name.png.
void save(QWidget &window, const QString &folder, const QString &name)
{
    QTest::qWait(120);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void renderAll(const QString &folder, const QString &theme)
{
    for (const int width : {400, 900}) {
        // For example, "light-400-" gives files such as light-400-root.png.
        const QString prefix
            = theme + QStringLiteral("-") + QString::number(width) + QStringLiteral("-");
        {
            Stage stage(width, false);
            save(stage.window, folder, prefix + QStringLiteral("root"));
            test::awaitTask(stage.controller->listDirectory(QStringLiteral("/var/log/nginx")));
            save(stage.window, folder, prefix + QStringLiteral("nested"));
            test::awaitTask(stage.controller->listDirectory(QStringLiteral("/")));
            // Once the listing is back at the root, the options sheet opens for the entry at index
            // 8.
            stage.screen->openOptions(stage.screen->entries()->itemAt(8));
            save(stage.window, folder, prefix + QStringLiteral("options"));
        }
        {
            Stage stage(width, false);
            // The three links are added only to the entries view, not to the fake server. The
            // inserts at 0, 6 and 7 happen in order, so each index counts the entries already
            // inserted.
            QList<core::FileItem> items = stage.controller->files();
            core::FileItem link;
            link.name = QStringLiteral("logs");
            link.path = QStringLiteral("/logs");
            link.isDirectory = true;
            link.isSymlink = true;
            link.linkTarget = QStringLiteral("/var/log");
            link.modified = QDateTime::currentDateTime();
            link.permissions = QStringLiteral("777");
            // fileLink and broken copy link's fields, including the /var/log target, path and 777
            // permissions, and change only the name and kind flags.
            core::FileItem fileLink = link;
            fileLink.name = QStringLiteral("current.conf");
            fileLink.isDirectory = false;
            fileLink.isRegularFile = true;
            fileLink.size = 1234;
            core::FileItem broken = link;
            broken.name = QStringLiteral("old-release");
            broken.isDirectory = false;
            broken.isBrokenLink = true;
            items.insert(0, link);
            items.insert(6, fileLink);
            items.insert(7, broken);
            stage.screen->entries()->setItems(items);
            save(stage.window, folder, prefix + QStringLiteral("links"));
            // The task is held but not awaited, so the details dialog is still open when the
            // window is grabbed. The same holds for the details and delete tasks below.
            auto details = stage.controller->viewFileDetails(broken);
            save(stage.window, folder, prefix + QStringLiteral("link-details"));
        }
        {
            Stage stage(width, false);
            stage.screen->openNewFolderDialog();
            save(stage.window, folder, prefix + QStringLiteral("new-folder"));
        }
        {
            Stage stage(width, false);
            auto details = stage.controller->viewFileDetails(stage.screen->entries()->itemAt(7));
            save(stage.window, folder, prefix + QStringLiteral("details"));
        }
        {
            Stage stage(width, false);
            auto deleting = stage.controller->deleteFile(stage.screen->entries()->itemAt(7));
            save(stage.window, folder, prefix + QStringLiteral("delete"));
        }
        {
            Stage stage(width, true);
            save(stage.window, folder, prefix + QStringLiteral("connection-lost"));
        }
        {
            Stage stage(width, false);
            // The local file is 3000 × 32768 = 98,304,000 bytes of 'u'. The scripted dialog
            // answers the upload picker with its path.
            QDir().mkpath(folder + QStringLiteral("/tmp"));
            QFile local(folder + QStringLiteral("/tmp/upload.bin"));
            local.open(QIODevice::WriteOnly);
            local.write(QByteArray(3000 * 32768, 'u'));
            local.close();
            stage.dialogs.fileAnswers = {local.fileName()};
            auto uploading = stage.controller->uploadFile();
            // Waits up to 20000 ms for progress to pass 0.4 so the shot catches the upload midway.
            // The wait's result is ignored, and the shot is taken either way.
            static_cast<void>(
                QTest::qWaitFor([&] { return stage.controller->uploadProgress() > 0.4; }, 20000));
            save(stage.window, folder, prefix + QStringLiteral("uploading"));
            test::awaitTask(std::move(uploading));
            // The listing is started but awaited only after the shot, so the loading state is
            // captured.
            auto listing = stage.controller->listDirectory(QStringLiteral("/var"));
            save(stage.window, folder, prefix + QStringLiteral("loading"));
            test::awaitTask(std::move(listing));
        }
        {
            Stage stage(width, false);
            ui::TextEditorScreen editor(
                stage.window,
                QStringLiteral("compose.yml"),
                QStringLiteral(
                    "services:\n  web:\n    image: nginx:1.25\n    ports:\n      - \"80:80\"\n"));
            editor.present();
            save(stage.window, folder, prefix + QStringLiteral("editor"));
            // An edit followed by reject is the state captured as editor-discard.
            editor.editor()->insertPlainText(QStringLiteral("# changed\n"));
            editor.reject();
            save(stage.window, folder, prefix + QStringLiteral("editor-discard"));
        }
        {
            Stage stage(width, false);
            // The text mixes CRLF and LF endings. Whatever read-only reason decode returns is
            // passed to the screen, and the result is shot as editor-read-only.
            const core::EditorText text
                = core::EditorText::decode("first line\r\nsecond line\nthird line\r\n");
            ui::TextEditorScreen editor(
                stage.window, QStringLiteral("mixed.txt"), text.text(), text.readOnlyReason());
            editor.present();
            save(stage.window, folder, prefix + QStringLiteral("editor-read-only"));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/files");
    QDir().mkpath(folder);
    ui::ThemeApplier theme(app);
    theme.apply(core::ThemeController::ThemeMode::light);
    renderAll(folder, QStringLiteral("light"));
    theme.apply(core::ThemeController::ThemeMode::dark);
    renderAll(folder, QStringLiteral("dark"));
    return 0;
}
