// The file manager screen and its dialogs, offscreen, driven through their widgets against a
// controller on an in-memory server: layouts, breadcrumbs, options, creating, renaming,
// transfers, the connection error and the text editor.
#include "core/files/file_manager_controller.h"
#include "fake_file_session.h"
#include "support/await_task.h"
#include "support/recording_ports.h"
#include "ui/files/breadcrumb_bar.h"
#include "ui/files/connection_lost_card.h"
#include "ui/files/details_dialog.h"
#include "ui/files/file_entries_view.h"
#include "ui/files/file_manager_screen.h"
#include "ui/files/file_options_sheet.h"
#include "ui/files/loading_overlay.h"
#include "ui/files/name_dialog.h"
#include "ui/files/text_editor_screen.h"
#include "ui/files/transfer_card.h"
#include "ui/files/widget_file_dialogs.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace corvane;
using core::FileManagerController;
using ui::FileEntriesView;
using ui::FileManagerScreen;

namespace {

template<class T>
T *shown(QWidget &window)
{
    T *found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (T *candidate : window.findChildren<T *>()) {
                if (candidate->isVisible())
                    found = candidate;
            }
            return found != nullptr;
        },
        2000));
    return found;
}

template<class T>
bool noneShown(QWidget &window)
{
    return QTest::qWaitFor(
        [&] {
            for (T *candidate : window.findChildren<T *>()) {
                if (candidate->isVisible())
                    return false;
            }
            return true;
        },
        2000);
}

QStringList crumbTexts(const ui::BreadcrumbBar &bar)
{
    QStringList texts;
    for (const QToolButton *crumb : bar.crumbs())
        texts << crumb->text()
                     + (crumb->property("current").toBool() ? QStringLiteral("*") : QString());
    return texts;
}

QStringList buttonTexts(const QList<QPushButton *> &buttons)
{
    QStringList texts;
    for (const QPushButton *button : buttons)
        texts << button->text();
    return texts;
}

} // namespace

class TestFileManagerScreen final : public QObject
{
    Q_OBJECT

private:
    test::RecordingNavigator m_navigator;
    test::RecordingToaster m_toaster;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ui::WidgetFileDialogs> m_fileDialogs;
    test::FakeFileSession *m_server = nullptr;
    std::unique_ptr<FileManagerController> m_controller;
    FileManagerScreen *m_screen = nullptr;
    QTemporaryDir m_local;

    test::FakeFileSession &server() { return *m_server; }
    FileManagerController &controller() { return *m_controller; }
    FileEntriesView &entries() { return *m_screen->entries(); }

    int indexOf(const QString &name)
    {
        for (int i = 0; i < entries().count(); ++i) {
            if (entries().itemAt(i).name == name)
                return i;
        }
        return -1;
    }

    void clickEntry(const QString &name)
    {
        const int index = indexOf(name);
        QVERIFY2(index >= 0, qPrintable(name));
        QTest::mouseClick(
            entries().viewport(), Qt::LeftButton, {}, entries().itemRect(index).center());
    }

    void build(int width, bool failConnect = false)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 720);
        m_fileDialogs = std::make_unique<ui::WidgetFileDialogs>(*m_window);
        auto session = std::make_unique<test::FakeFileSession>();
        m_server = session.get();
        server().addDirectory(QStringLiteral("/etc"));
        server().addDirectory(QStringLiteral("/var"));
        server().addDirectory(QStringLiteral("/var/log"));
        server().addFile(QStringLiteral("/var/log/syslog"), QByteArray(2048, 's'));
        server().addFile(QStringLiteral("/notes.txt"), "a\nb\n");
        for (int i = 0; i < 9; ++i)
            server().addFile(QStringLiteral("/file%1.json").arg(i), QByteArray(i * 100, 'x'));
        if (failConnect)
            server().failing << QStringLiteral("connect");
        m_navigator.stack = {{QStringLiteral("/file-manager/:serverId"), QStringLiteral("srv")}};
        m_controller = std::make_unique<FileManagerController>(
            FileManagerController::Ports{m_navigator, m_toaster, m_dialogs, *m_fileDialogs},
            std::move(session));
        m_controller->onInit();
        m_screen = new FileManagerScreen(*m_controller, m_navigator, m_window.get());
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        test::awaitTask(controller().connect());
    }

private Q_SLOTS:
    void initTestCase()
    {
        static ui::ThemeApplier theme(*qApp);
        Q_UNUSED(theme);
    }

    void cleanup()
    {
        m_toaster.toasts.clear();
        m_dialogs.fileAnswers.clear();
        m_window.reset();
        m_controller.reset();
        m_fileDialogs.reset();
        // Leaving closes the session in the background; let that finish before the next case
        // (or the end of the run) so the session is not left behind.
        QTest::qWait(20);
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("grid");
        QTest::newRow("600 is narrow") << 600 << false;
        QTest::newRow("601 is wide") << 601 << true;
        QTest::newRow("1200 is wide") << 1200 << true;
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, grid);
        build(width);
        QCOMPARE(m_screen->width(), width);
        QCOMPARE(entries().mode() == FileEntriesView::Mode::grid, grid);
        QCOMPARE(entries().count(), 12);
        const QRect first = entries().itemRect(0);
        if (grid) {
            for (int column = 1; column < FileEntriesView::gridColumns; ++column) {
                const QRect cell = entries().itemRect(column);
                QCOMPARE(cell.top(), first.top());
                QCOMPARE(cell.left() - entries().itemRect(column - 1).right() - 1,
                         FileEntriesView::gridSpacing);
            }
            const QRect below = entries().itemRect(FileEntriesView::gridColumns);
            QCOMPARE(below.left(), first.left());
            QCOMPARE(below.top() - first.bottom() - 1, FileEntriesView::gridSpacing);
            QVERIFY(qAbs(double(first.width()) / first.height() - FileEntriesView::gridAspect)
                    < 0.02);
        } else {
            QCOMPARE(entries().itemRect(1).left(), first.left());
            QVERIFY(entries().itemRect(1).top() > first.bottom());
            QVERIFY(first.width() > width / 2);
        }
        // Directories first, then files by name.
        QCOMPARE(entries().itemAt(0).name, QStringLiteral("etc"));
        QCOMPARE(entries().itemAt(1).name, QStringLiteral("var"));
        QCOMPARE(entries().itemAt(2).name, QStringLiteral("file0.json"));
    }

    void breadcrumbs()
    {
        build(600);
        QCOMPARE(crumbTexts(*m_screen->breadcrumbBar()), QStringList{QStringLiteral("Root*")});
        test::awaitTask(controller().listDirectory(QStringLiteral("/var/log")));
        QCOMPARE(
            crumbTexts(*m_screen->breadcrumbBar()),
            (QStringList{QStringLiteral("Root"), QStringLiteral("var"), QStringLiteral("log*")}));
        QCOMPARE(m_screen->breadcrumbBar()
                     ->findChildren<QLabel *>(QStringLiteral("crumbChevron"))
                     .size(),
                 2);

        QTest::mouseClick(m_screen->breadcrumbBar()->crumbs().at(1), Qt::LeftButton);
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        QTest::mouseClick(m_screen->breadcrumbBar()->upButton(), Qt::LeftButton);
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/"));
        QCOMPARE(crumbTexts(*m_screen->breadcrumbBar()), QStringList{QStringLiteral("Root*")});
    }

    void tapsOpenFoldersAndOptions_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("list") << 600;
        QTest::newRow("grid") << 900;
    }

    void tapsOpenFoldersAndOptions()
    {
        QFETCH(int, width);
        build(width);
        clickEntry(QStringLiteral("var"));
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        QVERIFY(noneShown<ui::FileOptionsSheet>(*m_window));

        clickEntry(QStringLiteral("log"));
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var/log"));
        clickEntry(QStringLiteral("syslog"));
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QVERIFY(sheet);
        QCOMPARE(buttonTexts(sheet->optionButtons()),
                 (QStringList{QStringLiteral("Download"),
                              QStringLiteral("Edit"),
                              QStringLiteral("Rename"),
                              QStringLiteral("Details"),
                              QStringLiteral("Delete")}));
        // Details: the sheet closes before the dialog opens.
        QTest::mouseClick(sheet->button(ui::FileOptionsSheet::Option::details), Qt::LeftButton);
        auto *details = shown<ui::DetailsDialog>(*m_window);
        QVERIFY(details);
        QVERIFY(noneShown<ui::FileOptionsSheet>(*m_window));
        QStringList values;
        for (const QLabel *label : details->findChildren<QLabel *>(QStringLiteral("detailValue")))
            values << label->text();
        QCOMPARE(values.mid(0, 3),
                 (QStringList{QStringLiteral("File"),
                              QStringLiteral("2.0 KB"),
                              QStringLiteral("/var/log/syslog")}));
        for (const QLabel *label : details->findChildren<QLabel *>(QStringLiteral("detailLabel")))
            QCOMPARE(label->width(), ui::DetailsDialog::labelWidth);
        QTest::mouseClick(details->closeButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::DetailsDialog>(*m_window));
    }

    void pullingTheListDownRefreshes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("list") << 600 << true;
        QTest::newRow("grid has no pull-down refresh") << 900 << false;
    }

    void pullingTheListDownRefreshes()
    {
        QFETCH(int, width);
        QFETCH(bool, refreshes);
        build(width);
        server().log.clear();
        const QPoint at = entries().viewport()->rect().center();
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(at,
                              entries().viewport()->mapToGlobal(at),
                              {},
                              {0, QWheelEvent::DefaultDeltasPerStep},
                              Qt::NoButton,
                              {},
                              Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(entries().viewport(), &wheel);
        }
        QTest::qWait(50);
        QCOMPARE(server().log,
                 refreshes ? QStringList{QStringLiteral("listdir /")} : QStringList{});
    }

    void longPressOnAFolderOffersFolderOptions()
    {
        build(600);
        const QPoint at = entries().itemRect(indexOf(QStringLiteral("etc"))).center();
        QTest::mousePress(entries().viewport(), Qt::LeftButton, {}, at);
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QVERIFY(sheet);
        QTest::mouseRelease(entries().viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(buttonTexts(sheet->optionButtons()),
                 (QStringList{QStringLiteral("Rename"),
                              QStringLiteral("Details"),
                              QStringLiteral("Delete")}));
        QCOMPARE(controller().currentPath(), QStringLiteral("/"));
        // A tap on the scrim closes the sheet.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(noneShown<ui::FileOptionsSheet>(*m_window));
    }

    void renameThroughTheDialog()
    {
        build(600);
        m_screen->openOptions(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QTest::mouseClick(sheet->button(ui::FileOptionsSheet::Option::rename), Qt::LeftButton);
        auto *dialog = shown<ui::NameDialog>(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Rename File"));
        QCOMPARE(dialog->field()->text(), QStringLiteral("notes.txt"));
        QTRY_VERIFY(dialog->field()->hasFocus());
        server().failing << QStringLiteral("rename /notes.txt /taken");
        dialog->field()->setText(QStringLiteral("taken"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(server().log.contains(QStringLiteral("rename /notes.txt /taken")));
        QTRY_VERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->isVisible());
        QVERIFY(m_toaster.toasts.isEmpty());

        dialog->field()->setText(QStringLiteral("todo.txt"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::NameDialog>(*m_window));
        QTRY_COMPARE(m_toaster.last(), QStringLiteral("Success|Renamed successfully"));
        QVERIFY(indexOf(QStringLiteral("todo.txt")) >= 0);
    }

    void newFileAndFolderDialogs_data()
    {
        QTest::addColumn<QString>("menuValue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("request");
        QTest::newRow("file") << QStringLiteral("new_file") << QStringLiteral("New File")
                              << QStringLiteral("Enter file name")
                              << QStringLiteral("open /var/made 10");
        QTest::newRow("folder") << QStringLiteral("new_folder") << QStringLiteral("New Folder")
                                << QStringLiteral("Enter folder name")
                                << QStringLiteral("mkdir /var/made");
    }

    void newFileAndFolderDialogs()
    {
        QFETCH(QString, menuValue);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, request);
        build(900);
        test::awaitTask(controller().listDirectory(QStringLiteral("/var")));
        QStringList values;
        for (QAction *action : m_screen->menu()->actions())
            values << action->text() + QLatin1Char('=') + action->data().toString();
        QCOMPARE(values,
                 (QStringList{QStringLiteral("New Folder=new_folder"),
                              QStringLiteral("New File=new_file"),
                              QStringLiteral("Upload File=upload")}));
        for (QAction *action : m_screen->menu()->actions()) {
            if (action->data().toString() == menuValue)
                action->trigger();
        }
        auto *dialog = shown<ui::NameDialog>(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), title);
        QCOMPARE(dialog->field()->placeholderText(), hint);
        server().log.clear();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(server().log.isEmpty());

        QTest::keyClicks(dialog->field(), QStringLiteral("made"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::NameDialog>(*m_window));
        QTRY_VERIFY(server().log.contains(request));
        QTRY_VERIFY(indexOf(QStringLiteral("made")) >= 0);
        QCOMPARE(controller().currentPath(), QStringLiteral("/var"));

        // Cancel and a tap outside close without creating anything.
        m_screen->openNewFileDialog();
        dialog = shown<ui::NameDialog>(*m_window);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(noneShown<ui::NameDialog>(*m_window));
        m_screen->openNewFolderDialog();
        dialog = shown<ui::NameDialog>(*m_window);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::NameDialog>(*m_window));
    }

    void deleteAsksWithARedButton()
    {
        build(600);
        m_screen->openOptions(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QTest::mouseClick(sheet->button(ui::FileOptionsSheet::Option::remove), Qt::LeftButton);
        auto *prompt = shown<QDialog>(*m_window);
        QVERIFY(prompt);
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(),
                 QStringLiteral("Delete \"notes.txt\"?"));
        auto *confirm = prompt->findChild<QPushButton *>(QStringLiteral("confirmButton"));
        QCOMPARE(confirm->text(), QStringLiteral("Delete"));
        QCOMPARE(confirm->property("kind").toString(), QStringLiteral("danger"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        QCOMPARE(indexOf(QStringLiteral("notes.txt")), -1);
    }

    void connectionLostOffersReconnect()
    {
        build(600, true);
        QVERIFY(m_screen->showsConnectionLost());
        QCOMPARE(m_screen->connectionLost()->heading(), QStringLiteral("Connection Lost"));
        QCOMPARE(m_screen->connectionLost()->message(),
                 QStringLiteral("Unable to connect to the server. Please check your connection."));
        server().failing.clear();
        QTest::mouseClick(m_screen->connectionLost()->reconnectButton(), Qt::LeftButton);
        QTRY_VERIFY(controller().isConnected());
        QTRY_VERIFY(!m_screen->showsConnectionLost());
        QTRY_COMPARE(entries().count(), 12);
        QCOMPARE(server().log.count(QStringLiteral("connect srv")), 2);
    }

    void loadingCoversTheBody()
    {
        build(600);
        QVERIFY(!m_screen->loadingOverlay()->isVisible());
        auto listing = controller().listDirectory(QStringLiteral("/var"));
        QVERIFY(m_screen->loadingOverlay()->isVisible());
        QCOMPARE(m_screen->loadingOverlay()->geometry().size(),
                 m_screen->findChild<QWidget *>(QStringLiteral("fileManagerBody"))->size());
        test::awaitTask(std::move(listing));
        QVERIFY(!m_screen->loadingOverlay()->isVisible());
    }

    void entriesStayUsableUnderTheProgressCard()
    {
        build(600);
        QFile local(m_local.filePath(QStringLiteral("big.bin")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(QByteArray(40 * 32768, 'u'));
        local.close();
        m_dialogs.fileAnswers = {local.fileName()};
        QList<QString> percents;
        QObject::connect(&controller(),
                         &FileManagerController::uploadProgressChanged,
                         m_screen,
                         [&] { percents << m_screen->transferCard()->percentText(); });
        auto uploading = controller().uploadFile();
        QTRY_VERIFY(m_screen->transferCard()->isVisible());
        QCOMPARE(m_screen->transferCard()->title(), QStringLiteral("Uploading"));
        const QRect card = m_screen->transferCard()->geometry();
        const QRect browser = m_screen->transferCard()->parentWidget()->rect();
        QCOMPARE(card.left(), FileManagerScreen::cardInset);
        QCOMPARE(browser.right() - card.right(), FileManagerScreen::cardInset);
        QCOMPARE(browser.bottom() - card.bottom(), FileManagerScreen::cardInset);
        clickEntry(QStringLiteral("var"));
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        test::awaitTask(std::move(uploading));
        QTRY_VERIFY(!m_screen->transferCard()->isVisible());
        QVERIFY(percents.size() > 3);
        QCOMPARE(percents.last(), QStringLiteral("100%"));
    }

    void transferCardCancels()
    {
        build(600);
        server().addFile(QStringLiteral("/big.bin"), QByteArray(64 * 4096, 'd'));
        test::awaitTask(controller().refresh());
        const QString target = m_local.filePath(QStringLiteral("fetched.bin"));
        m_dialogs.fileAnswers = {target};
        QObject::connect(
            &controller(),
            &FileManagerController::downloadProgressChanged,
            m_screen,
            [&] {
                if (controller().downloadProgress() > 0.1 && m_screen->transferCard()->isVisible())
                    QTest::mouseClick(m_screen->transferCard()->cancelButton(), Qt::LeftButton);
            },
            Qt::QueuedConnection);
        auto downloading
            = controller().downloadFile(entries().itemAt(indexOf(QStringLiteral("big.bin"))));
        QTRY_VERIFY(m_screen->transferCard()->isVisible());
        QCOMPARE(m_screen->transferCard()->title(), QStringLiteral("Downloading"));
        test::awaitTask(std::move(downloading));
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to download: Exception: Transfer cancelled"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!m_screen->transferCard()->isVisible());
    }

    void editorCountsAndResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("chars");
        QTest::newRow("a, break, b, break")
            << QStringLiteral("a\nb\n") << QStringLiteral("Lines: 3") << QStringLiteral("Chars: 4");
        QTest::newRow("empty") << QString() << QStringLiteral("Lines: 1")
                               << QStringLiteral("Chars: 0");
        QTest::newRow("surrogate pair counts twice")
            << QStringLiteral("😀") << QStringLiteral("Lines: 1") << QStringLiteral("Chars: 2");
    }

    void editorCountsAndResult()
    {
        QFETCH(QString, text);
        QFETCH(QString, lines);
        QFETCH(QString, chars);
        QWidget window;
        window.resize(600, 500);
        window.show();
        ui::TextEditorScreen editor(window, QStringLiteral("notes.txt"), text);
        editor.present();
        QCOMPARE(editor.linesLabel()->text(), lines);
        QCOMPARE(editor.charsLabel()->text(), chars);
        QCOMPARE(editor.editor()->toPlainText(), text);
        // The counts are those of the text the page opened with.
        QTest::keyClicks(editor.editor(), QStringLiteral("more"));
        QTest::keyClick(editor.editor(), Qt::Key_Return);
        QCOMPARE(editor.text().count(QLatin1Char('\n')), text.count(QLatin1Char('\n')) + 1);
        QCOMPARE(editor.linesLabel()->text(), lines);
    }

    void editorSavesOrLeaves()
    {
        build(600);
        server().addFile(QStringLiteral("/crlf.txt"), "one\r\ntwo\r\n");
        test::awaitTask(controller().refresh());
        // Leaving without saving writes nothing.
        auto editing
            = controller().editTextFile(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        auto *page = shown<ui::TextEditorScreen>(*m_window);
        QVERIFY(page);
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("a\nb\n"));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QCOMPARE(server().content(QStringLiteral("/notes.txt")), QByteArray("a\nb\n"));
        QVERIFY(m_toaster.toasts.isEmpty());

        // Saving an untouched file with Windows line ends writes nothing either.
        editing = controller().editTextFile(entries().itemAt(indexOf(QStringLiteral("crlf.txt"))));
        page = shown<ui::TextEditorScreen>(*m_window);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QVERIFY(m_toaster.toasts.isEmpty());
        QCOMPARE(server().content(QStringLiteral("/crlf.txt")), QByteArray("one\r\ntwo\r\n"));

        editing = controller().editTextFile(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        page = shown<ui::TextEditorScreen>(*m_window);
        page->editor()->selectAll();
        QTest::keyClick(page->editor(), Qt::Key_Delete);
        // Typed as input-method text: key clicks only carry ASCII.
        page->editor()->insertPlainText(QStringLiteral("größer ✓"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        QCOMPARE(server().content(QStringLiteral("/notes.txt")),
                 QStringLiteral("größer ✓").toUtf8());
    }
};

QTEST_MAIN(TestFileManagerScreen)
#include "tst_file_manager_screen.moc"
