// The file manager screen and its dialogs, offscreen, driven through their widgets against a
// controller on an in-memory server: layouts, breadcrumbs, options, creating, renaming,
// transfers, the connection error, links, what assistive technology sees and the text editor.
#include "core/files/editor_text.h"
#include "core/files/file_manager_controller.h"
#include "support/await_task.h"
#include "support/fake_file_session.h"
#include "support/manual_clock.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/files/breadcrumb_bar.h"
#include "ui/files/connection_lost_card.h"
#include "ui/files/details_dialog.h"
#include "ui/files/file_entries_view.h"
#include "ui/files/file_manager_screen.h"
#include "ui/files/file_options_sheet.h"
#include "ui/files/text_editor_screen.h"
#include "ui/files/transfer_card.h"
#include "ui/files/widget_file_dialogs.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/busy_overlay.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/name_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace corvane;
using core::FileManagerController;
using ui::FileEntriesView;
using ui::FileManagerScreen;

namespace {

// Drives a real FileManagerScreen inside a plain top-level window against a FileManagerController
// whose session is a scripted in-memory fake, with recording navigator, toaster and dialog ports
// standing in for the rest of the app. Most cases call build() to get a fresh window, controller
// and fake server holding a fixed tree of folders and files, connected unless asked otherwise.
// They then act through mouse, keyboard, wheel and accessibility calls, and check the widgets, the
// fake's request log and the recorded toasts. The shown and noneShown helpers poll, because
// sheets, dialogs and editor pages open and close through the event loop. A few editor and
// progress-card cases skip build() and use a window of their own.
template<class T>
T *shown(QWidget &window)
{
    T *found = nullptr;
    // Polls for up to 2000 ms while events are processed, so a popup opened by a queued call is
    // still found. On timeout the result is nullptr. When several widgets of the type are visible,
    // the last one in findChildren order wins.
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
    // True as soon as no widget of the type is visible, which is at once when none exists. False
    // only after 2000 ms with one still showing, so callers wrap it in QVERIFY.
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

// Reads the bar as a user sees it and appends "*" to the crumb whose "current" property is set, so
// a bar at /var/log reads Root, var, log*.
QStringList crumbTexts(const ui::BreadcrumbBar &bar)
{
    QStringList texts;
    for (const QToolButton *crumb : bar.crumbs())
        texts << crumb->text()
                     + (crumb->property("current").toBool() ? QStringLiteral("*") : QString());
    return texts;
}

// Keeps the buttons' order, so a comparison also checks the order in which a sheet lists its
// options.
QStringList buttonTexts(const QList<QPushButton *> &buttons)
{
    QStringList texts;
    for (const QPushButton *button : buttons)
        texts << button->text();
    return texts;
}

} // namespace

// Holds one case's world at a time. build() rebuilds the window, controller and fake, and
// cleanup() releases them, while the recording ports and the temporary local folder live for the
// whole run.
class TestFileManagerScreen final : public QObject
{
    Q_OBJECT

private:
    test::RecordingNavigator m_navigator;
    test::RecordingToaster m_toaster;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ui::WidgetFileDialogs> m_fileDialogs;
    // Borrowed from the session whose ownership build() hands to the controller, so it must not be
    // used after cleanup().
    test::FakeFileSession *m_server = nullptr;
    // Watches the fake session without keeping it alive; cleanup() polls it.
    std::weak_ptr<const void> m_serverLifetime;
    // Shared with the controller, so setNow() here moves the time that entry ages are measured
    // against.
    std::shared_ptr<test::ManualClock> m_clock;
    std::unique_ptr<FileManagerController> m_controller;
    // Owned by m_window through Qt parenting and deleted with it, never here.
    FileManagerScreen *m_screen = nullptr;
    // Local side of uploads and downloads for the whole run; each case writes under its own file
    // name in it.
    QTemporaryDir m_local;

    test::FakeFileSession &server() { return *m_server; }
    FileManagerController &controller() { return *m_controller; }
    FileEntriesView &entries() { return *m_screen->entries(); }

    // Linear search over the view's current items by name. The result is -1 when the name is not
    // in the folder being shown, which lets cases check that a deletion took effect.
    int indexOf(const QString &name)
    {
        for (int i = 0; i < entries().count(); ++i) {
            if (entries().itemAt(i).name == name)
                return i;
        }
        return -1;
    }

    // Clicks the centre of the item's rectangle in viewport coordinates, the same path a user's
    // tap takes, in both list and grid mode.
    void clickEntry(const QString &name)
    {
        const int index = indexOf(name);
        QVERIFY2(index >= 0, qPrintable(name));
        QTest::mouseClick(
            entries().viewport(), Qt::LeftButton, {}, entries().itemRect(index).center());
    }

    // Width decides list or grid. failConnect makes the fake refuse the connect request, and
    // connect=false leaves connecting to the case. The root then holds etc, var, notes.txt and
    // file0.json to file8.json, twelve entries, where file i holds i × 100 bytes.
    void build(int width, bool failConnect = false, bool connect = true)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 720);
        m_fileDialogs = std::make_unique<ui::WidgetFileDialogs>(*m_window);
        auto session = std::make_unique<test::FakeFileSession>();
        m_server = session.get();
        m_serverLifetime = session->lifetime();
        // Starts at real time; cases that check ages move it with setNow().
        m_clock = std::make_shared<test::ManualClock>(QDateTime::currentDateTime());
        server().addDirectory(QStringLiteral("/etc"));
        server().addDirectory(QStringLiteral("/var"));
        server().addDirectory(QStringLiteral("/var/log"));
        server().addFile(QStringLiteral("/var/log/syslog"), QByteArray(2048, 's'));
        server().addFile(QStringLiteral("/notes.txt"), "a\nb\n");
        for (int i = 0; i < 9; ++i)
            server().addFile(QStringLiteral("/file%1.json").arg(i), QByteArray(i * 100, 'x'));
        if (failConnect)
            server().failing << QStringLiteral("connect");
        // The navigator starts on the file manager's route for server "srv", the same id the
        // controller is given.
        m_navigator.stack = {{QStringLiteral("/file-manager/:serverId"), QStringLiteral("srv")}};
        m_controller = std::make_unique<FileManagerController>(
            FileManagerController::Ports{m_navigator, m_toaster, m_dialogs, *m_fileDialogs},
            QStringLiteral("srv"),
            std::move(session),
            m_clock);
        // The controller is initialised before the screen is made; connecting is a separate step,
        // done below only when asked.
        m_controller->onInit();
        m_screen = new FileManagerScreen(*m_controller, m_navigator, m_window.get());
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_screen);
        m_window->show();
        // Waits until the window is exposed, so geometry, clicks and pixel grabs act on a laid-out
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Awaited so the first listing of / is in the view before the case starts. With
        // failConnect this attempt fails, and the screen shows the connection error.
        if (connect)
            test::awaitTask(controller().connect());
    }

    // Keeps only the log lines that begin with write, rename or open and drops listings and other
    // requests. A case can then assert that viewing and saving an untouched file issued nothing
    // but its single open.
    QStringList sessionWrites() const
    {
        QStringList writes;
        for (const QString &line : std::as_const(m_server->log)) {
            if (line.startsWith(QLatin1String("write")) || line.startsWith(QLatin1String("rename"))
                || line.startsWith(QLatin1String("open")))
                writes << line;
        }
        return writes;
    }

    // Builds an item at the root for cases that put items into the view by hand. Only name, path,
    // time and permissions are set; each data row adds the type flags it needs.
    static core::FileItem entry(const QString &name)
    {
        core::FileItem item;
        item.name = name;
        item.path = QLatin1Char('/') + name;
        item.modified = QDateTime::currentDateTime();
        item.permissions = QStringLiteral("777");
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Static, so the theme is applied to the application once for the whole run and outlives
        // every case's window.
        static ui::ThemeApplier theme(*qApp);
        Q_UNUSED(theme);
    }

    // Order matters here. The window goes first and deletes the screen, which refers to the
    // controller. The file dialogs go after the controller, because its Ports refer to them.
    void cleanup()
    {
        // Cleared so that toasts and scripted file answers do not leak into the next case's
        // checks.
        m_toaster.toasts.clear();
        m_dialogs.fileAnswers.clear();
        m_window.reset();
        m_controller.reset();
        m_fileDialogs.reset();
        // Leaving closes the session in the background; let that finish before the next case
        // (or the end of the run) so the session is not left behind.
        QTRY_VERIFY(m_serverLifetime.expired());
    }

    // Ages are told from the controller's clock: the fake's entries were all changed at one
    // instant, and the clock is set that long after it.
    void agesFollowTheClock_data()
    {
        // The boundaries themselves are the formatting's; here only the clock matters.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("age");
        // Thirty seconds reads "Just now". Two hours and 59 seconds still reads "2h ago", so the
        // extra seconds do not show. Three days reads "3d ago".
        QTest::newRow("just changed") << qint64(30) << QStringLiteral("Just now");
        QTest::newRow("hours") << qint64(2 * 3600 + 59) << QStringLiteral("2h ago");
        QTest::newRow("days") << qint64(3 * 86400) << QStringLiteral("3d ago");
    }

    void agesFollowTheClock()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, age);
        build(900);
        const QDateTime changed = QDateTime::fromSecsSinceEpoch(1700000000);
        // Set after build() and the first listing, so subtitle() reads the clock when it is
        // called, not when the listing arrived.
        m_clock->setNow(changed.addSecs(secondsAgo));
        const int folder = indexOf(QStringLiteral("etc"));
        QVERIFY(folder >= 0);
        // A folder's subtitle is the age alone.
        QCOMPARE(entries().subtitle(folder), age);
        const int file = indexOf(QStringLiteral("notes.txt"));
        QVERIFY(file >= 0);
        // A file's subtitle puts its size first. notes.txt holds "a\nb\n", four bytes, so it reads
        // 4 B, a bullet and then the age.
        QCOMPARE(entries().subtitle(file), QStringLiteral("4 B  •  ") + age);
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("grid");
        // 600 and 601 pin the switch: a window at most 600 pixels wide gets a list, and anything
        // wider gets a grid.
        QTest::newRow("600 is narrow") << 600 << false;
        QTest::newRow("601 is wide") << 601 << true;
        QTest::newRow("1200 is wide") << 1200 << true;
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, grid);
        build(width);
        // The screen fills the window, because build() gives the layout no margins.
        QCOMPARE(m_screen->width(), width);
        QCOMPARE(entries().mode() == FileEntriesView::Mode::grid, grid);
        // Twelve entries: etc, var, notes.txt and the nine fileN.json from build().
        QCOMPARE(entries().count(), 12);
        const QRect first = entries().itemRect(0);
        if (grid) {
            // Every cell of the first row shares its top, and each gap equals gridSpacing.
            // QRect::right() is left + width - 1, so for a cell at 0 that is 100 wide (right 99)
            // with a spacing of 12, the next cell starts at 112, and 112 - 99 - 1 gives 12.
            for (int column = 1; column < FileEntriesView::gridColumns; ++column) {
                const QRect cell = entries().itemRect(column);
                QCOMPARE(cell.top(), first.top());
                QCOMPARE(cell.left() - entries().itemRect(column - 1).right() - 1,
                         FileEntriesView::gridSpacing);
            }
            // Index gridColumns is the first item of the second row. It starts under the first
            // cell, one gap lower.
            const QRect below = entries().itemRect(FileEntriesView::gridColumns);
            QCOMPARE(below.left(), first.left());
            QCOMPARE(below.top() - first.bottom() - 1, FileEntriesView::gridSpacing);
            // Cells keep the width-to-height ratio gridAspect within 0.02.
            QVERIFY(qAbs(double(first.width()) / first.height() - FileEntriesView::gridAspect)
                    < 0.02);
        } else {
            // In list mode the rows stack in one column, and each spans more than half the width.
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
        // At / there is a single crumb, Root, and it is the current one.
        QCOMPARE(crumbTexts(*m_screen->breadcrumbBar()), QStringList{QStringLiteral("Root*")});
        test::awaitTask(controller().listDirectory(QStringLiteral("/var/log")));
        QCOMPARE(
            crumbTexts(*m_screen->breadcrumbBar()),
            (QStringList{QStringLiteral("Root"), QStringLiteral("var"), QStringLiteral("log*")}));
        // A chevron sits between each pair of crumbs, so three crumbs have two chevrons.
        QCOMPARE(m_screen->breadcrumbBar()
                     ->findChildren<QLabel *>(QStringLiteral("crumbChevron"))
                     .size(),
                 2);

        // crumbs().at(1) is var. Clicking it navigates asynchronously, hence QTRY.
        QTest::mouseClick(m_screen->breadcrumbBar()->crumbs().at(1), Qt::LeftButton);
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        // Up goes one level from /var back to /, which leaves Root as the only crumb and the
        // current one.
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
        // A folder tap navigates and opens no options sheet, in both layouts.
        clickEntry(QStringLiteral("var"));
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        QVERIFY(noneShown<ui::FileOptionsSheet>(*m_window));

        clickEntry(QStringLiteral("log"));
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var/log"));
        // A file tap opens the options sheet instead, which lists all five options in this order
        // for a regular file.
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
        // Type, size and path are the first three detail values. syslog's 2048 bytes read 2.0 KB.
        QCOMPARE(values.mid(0, 3),
                 (QStringList{QStringLiteral("File"),
                              QStringLiteral("2.0 KB"),
                              QStringLiteral("/var/log/syslog")}));
        // Every label gets the same fixed width, so the values line up.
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
        // Cleared after the first listing, so only requests caused by the wheel remain.
        server().log.clear();
        const QPoint at = entries().viewport()->rect().center();
        // Three notches, each with a positive vertical delta of DefaultDeltasPerStep, scroll
        // toward the top of a list that is already at the top.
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
        // Gives the refresh time to reach the fake. The list row expects one listdir of / for all
        // three notches, and the grid row expects none.
        QTest::qWait(50);
        QCOMPARE(server().log,
                 refreshes ? QStringList{QStringLiteral("listdir /")} : QStringList{});
    }

    void longPressOnAFolderOffersFolderOptions()
    {
        build(600);
        const QPoint at = entries().itemRect(indexOf(QStringLiteral("etc"))).center();
        // Press without release: the sheet must appear while the button is still held, so it comes
        // from holding and not from a click.
        QTest::mousePress(entries().viewport(), Qt::LeftButton, {}, at);
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QVERIFY(sheet);
        // Releasing afterwards does not open the folder; the path still reads /.
        QTest::mouseRelease(entries().viewport(), Qt::LeftButton, {}, at);
        // A folder offers no Download or Edit.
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
        // Opened directly with the view's item for notes.txt, not through a click.
        m_screen->openOptions(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QTest::mouseClick(sheet->button(ui::FileOptionsSheet::Option::rename), Qt::LeftButton);
        auto *dialog = shown<ui::NameDialog>(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Rename File"));
        // The field starts with the current name.
        QCOMPARE(dialog->field()->text(), QStringLiteral("notes.txt"));
        QTRY_VERIFY(dialog->field()->hasFocus());
        // Only this exact rename fails, so the first attempt below is refused and the second one
        // succeeds.
        server().failing << QStringLiteral("rename /notes.txt /taken");
        dialog->field()->setText(QStringLiteral("taken"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(server().log.contains(QStringLiteral("rename /notes.txt /taken")));
        // A failed rename keeps the dialog open with its confirm button usable again and shows no
        // toast, so another name can be tried.
        QTRY_VERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->isVisible());
        QVERIFY(m_toaster.toasts.isEmpty());

        dialog->field()->setText(QStringLiteral("todo.txt"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::NameDialog>(*m_window));
        // Toasts are recorded as kind|message.
        QTRY_COMPARE(m_toaster.last(), QStringLiteral("Success|Renamed successfully"));
        // The new name is in the listing once the success toast has arrived.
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
        // Works inside /var, so the create request must carry the current folder's path.
        test::awaitTask(controller().listDirectory(QStringLiteral("/var")));
        QStringList values;
        // Each action is read as text=data. The data strings are what the loop below matches
        // against the row's menuValue.
        for (QAction *action : m_screen->menu()->actions())
            values << action->text() + QLatin1Char('=') + action->data().toString();
        QCOMPARE(values,
                 (QStringList{QStringLiteral("New Folder=new_folder"),
                              QStringLiteral("New File=new_file"),
                              QStringLiteral("Upload File=upload")}));
        // Triggers the action whose data matches the row, as picking it from the menu would.
        for (QAction *action : m_screen->menu()->actions()) {
            if (action->data().toString() == menuValue)
                action->trigger();
        }
        auto *dialog = shown<ui::NameDialog>(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), title);
        QCOMPARE(dialog->field()->placeholderText(), hint);
        server().log.clear();
        // Confirming with an empty name keeps the dialog open and sends nothing to the server.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(server().log.isEmpty());

        QTest::keyClicks(dialog->field(), QStringLiteral("made"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::NameDialog>(*m_window));
        // The request is the exact line the fake logs for the row, a file or a folder under /var.
        QTRY_VERIFY(server().log.contains(request));
        QTRY_VERIFY(indexOf(QStringLiteral("made")) >= 0);
        QCOMPARE(controller().currentPath(), QStringLiteral("/var"));

        // Cancel and a tap outside close without creating anything.
        m_screen->openNewFileDialog();
        dialog = shown<ui::NameDialog>(*m_window);
        // Point (3, 3) of the dialog widget is outside its card, so this is a tap outside.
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
        // The confirmation is found as any visible QDialog; its message quotes the file name.
        auto *prompt = shown<QDialog>(*m_window);
        QVERIFY(prompt);
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(),
                 QStringLiteral("Delete \"notes.txt\"?"));
        auto *confirm = prompt->findChild<QPushButton *>(QStringLiteral("confirmButton"));
        QCOMPARE(confirm->text(), QStringLiteral("Delete"));
        // kind=danger is the property that marks the confirm button as destructive.
        QCOMPARE(confirm->property("kind").toString(), QStringLiteral("danger"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(m_toaster.last(), QStringLiteral("Success|Deleted successfully"));
        // The file is gone from the listing once the success toast has arrived.
        QCOMPARE(indexOf(QStringLiteral("notes.txt")), -1);
    }

    void connectionLostOffersReconnect()
    {
        // Connecting is awaited inside build() and fails, so the card is up before any check.
        build(600, true);
        QVERIFY(m_screen->showsConnectionLost());
        QCOMPARE(m_screen->connectionLost()->heading(), QStringLiteral("Connection Lost"));
        QCOMPARE(m_screen->connectionLost()->message(),
                 QStringLiteral("Unable to connect to the server. Please check your connection."));
        // With nothing left failing, the reconnect button's attempt succeeds.
        server().failing.clear();
        QTest::mouseClick(m_screen->connectionLost()->reconnectButton(), Qt::LeftButton);
        QTRY_VERIFY(controller().isConnected());
        QTRY_VERIFY(!m_screen->showsConnectionLost());
        QTRY_COMPARE(entries().count(), 12);
        // Two connect requests: the one that failed in build() and the reconnect.
        QCOMPARE(server().log.count(QStringLiteral("connect srv")), 2);
    }

    void connectionLostOnlyAfterTheFirstAttempt()
    {
        build(600, true, false);
        // Built, drawn, and connecting has not even started.
        QTest::qWait(30);
        QVERIFY(!m_screen->showsConnectionLost());
        QVERIFY(m_screen->loadingOverlay()->isVisible());
        QVERIFY(!m_screen->connectionLost()->isVisible());
        bool lostWhileConnecting = false;
        // Watches every change in loading for a moment when the error card shows while loading is
        // still true.
        QObject::connect(&controller(), &FileManagerController::isLoadingChanged, m_screen, [&] {
            lostWhileConnecting |= controller().isLoading() && m_screen->showsConnectionLost();
        });
        // The task starts the attempt. Before it is awaited, the screen shows loading, not a
        // failure.
        auto connecting = controller().connect();
        QVERIFY(!m_screen->showsConnectionLost());
        QVERIFY(m_screen->loadingOverlay()->isVisible());
        test::awaitTask(std::move(connecting));
        QVERIFY(!lostWhileConnecting);
        // Only now has the attempt failed.
        QVERIFY(m_screen->showsConnectionLost());
        // The overlay leaves with the failure and the card takes its place.
        QVERIFY(!m_screen->loadingOverlay()->isVisible());
    }

    void loadingCoversTheBody()
    {
        build(600);
        QVERIFY(!m_screen->loadingOverlay()->isVisible());
        // The listing's task is held and not awaited yet, so the overlay can be checked while
        // loading.
        auto listing = controller().listDirectory(QStringLiteral("/var"));
        QVERIFY(m_screen->loadingOverlay()->isVisible());
        auto *body = m_screen->findChild<QWidget *>(QStringLiteral("fileManagerBody"));
        // The overlay covers exactly the body and has its size.
        QCOMPARE(m_screen->loadingOverlay()->geometry().size(), body->size());
        // The page under it is shaded, not only hidden from input.
        const QPoint corner(body->width() - 4, body->height() - 4);
        // A pixel 4 pixels in from the body's bottom-right corner is grabbed while the overlay is
        // up and again after it goes. It is mapped into window coordinates because the whole
        // window is grabbed.
        const QColor shaded
            = m_window->grab().toImage().pixelColor(body->mapTo(m_window.get(), corner));
        test::awaitTask(std::move(listing));
        const QColor clear
            = m_window->grab().toImage().pixelColor(body->mapTo(m_window.get(), corner));
        // Darker while loading, so the overlay paints a shade over the page.
        QVERIFY(shaded.lightness() < clear.lightness());
        QVERIFY(!m_screen->loadingOverlay()->isVisible());
    }

    void entriesStayUsableUnderTheProgressCard()
    {
        build(600);
        // 40 × 32768 = 1,310,720 bytes, large enough for the case to see more than three progress
        // reports.
        QFile local(m_local.filePath(QStringLiteral("big.bin")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(QByteArray(40 * 32768, 'u'));
        local.close();
        // The scripted dialogs answer the upload's file pick with this path.
        m_dialogs.fileAnswers = {local.fileName()};
        QList<double> reports;
        // Records every progress value the controller reports during the upload.
        QObject::connect(&controller(),
                         &FileManagerController::uploadProgressChanged,
                         m_screen,
                         [&] { reports << controller().uploadProgress(); });
        auto uploading = controller().uploadFile();
        QTRY_VERIFY(m_screen->transferCard()->isVisible());
        QCOMPARE(m_screen->transferCard()->title(), QStringLiteral("Uploading"));
        const QRect card = m_screen->transferCard()->geometry();
        const QRect browser = m_screen->transferCard()->parentWidget()->rect();
        // The card sits cardInset from the left, right and bottom of its parent, the browser area.
        QCOMPARE(card.left(), FileManagerScreen::cardInset);
        QCOMPARE(browser.right() - card.right(), FileManagerScreen::cardInset);
        QCOMPARE(browser.bottom() - card.bottom(), FileManagerScreen::cardInset);
        // The list still takes a tap while the upload runs, and navigation goes ahead.
        clickEntry(QStringLiteral("var"));
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        test::awaitTask(std::move(uploading));
        QTRY_VERIFY(!m_screen->transferCard()->isVisible());
        // More than three reports arrived, and the last one is 1.0, meaning complete.
        QVERIFY(reports.size() > 3);
        QCOMPARE(reports.last(), 1.0);
    }

    void progressCardRepaintsOncePerFrame()
    {
        // A bare card in its own host with no controller, so only its frame timing is measured.
        QWidget host;
        host.resize(500, 200);
        ui::TransferCard card(&host);
        card.hide();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *bar = card.findChild<QProgressBar *>(QStringLiteral("transferBar"));
        QVERIFY(bar);
        // A hidden card appears with its value at once.
        card.show(ui::TransferCard::Direction::upload, 0.1);
        QVERIFY(card.isVisible());
        QCOMPARE(card.percentText(), QStringLiteral("10%"));
        // Counts updates to the bar from here on. This local spy hides the shown helper inside
        // this function.
        QSignalSpy shown(bar, &QProgressBar::valueChanged);
        // A fast transfer reports far more often than a frame is drawn.
        for (int piece = 1; piece <= 100; ++piece)
            card.show(ui::TransferCard::Direction::upload, 0.1 + piece * 0.008);
        // The last of the 100 calls reports 0.1 + 100 × 0.008 = 0.9. None of the calls touches the
        // bar or the text synchronously.
        QCOMPARE(shown.count(), 0);
        QCOMPARE(card.percentText(), QStringLiteral("10%"));
        // Within a frame exactly one update lands, and it carries only the latest value.
        QTRY_COMPARE(shown.count(), 1);
        // Three more frames pass with no further update, since nothing new was reported.
        QTest::qWait(3 * ui::TransferCard::frameMs);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(card.percentText(), QStringLiteral("90%"));
        // 0.9 shows as 90% and as bar value 900.
        QCOMPARE(card.barValue(), 900);
        // A new direction arrives with the next frame too, icon and title alike.
        card.show(ui::TransferCard::Direction::download, 0.5);
        QTRY_COMPARE(card.title(), QStringLiteral("Downloading"));
        QCOMPARE(card.direction(), ui::TransferCard::Direction::download);
        // The change of direction brings the second update to the bar.
        QCOMPARE(shown.count(), 2);
    }

    void transferCardCancels()
    {
        build(600);
        // 64 × 4096 = 262,144 bytes, added after the first listing, so refresh() is needed for the
        // file to appear.
        server().addFile(QStringLiteral("/big.bin"), QByteArray(64 * 4096, 'd'));
        test::awaitTask(controller().refresh());
        const QString target = m_local.filePath(QStringLiteral("fetched.bin"));
        // The save dialog answers with this local target.
        m_dialogs.fileAnswers = {target};
        // Queued, so the click on cancel runs from the event loop after the progress signal has
        // returned, not inside its emission.
        QObject::connect(
            &controller(),
            &FileManagerController::downloadProgressChanged,
            m_screen,
            [&] {
                // Cancels once progress passes 10%, and only while the card is showing.
                if (controller().downloadProgress() > 0.1 && m_screen->transferCard()->isVisible())
                    QTest::mouseClick(m_screen->transferCard()->cancelButton(), Qt::LeftButton);
            },
            Qt::QueuedConnection);
        auto downloading
            = controller().downloadFile(entries().itemAt(indexOf(QStringLiteral("big.bin"))));
        QTRY_VERIFY(m_screen->transferCard()->isVisible());
        QCOMPARE(m_screen->transferCard()->title(), QStringLiteral("Downloading"));
        test::awaitTask(std::move(downloading));
        // A cancelled download ends with an error toast, and no partial file is left at the
        // target.
        QCOMPARE(m_toaster.last(),
                 QStringLiteral("Error|Failed to download: Exception: Transfer cancelled"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!m_screen->transferCard()->isVisible());
    }

    void linksShowAsLinks_data()
    {
        QTest::addColumn<core::FileItem>("item");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("target"); // empty: no Target row
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("description");
        const QStringList all{QStringLiteral("Download"),
                              QStringLiteral("Edit"),
                              QStringLiteral("Rename"),
                              QStringLiteral("Details"),
                              QStringLiteral("Delete")};
        // Nothing to fetch from a broken link, a pipe or a device: reading them never ends.
        const QStringList noContent{
            QStringLiteral("Rename"), QStringLiteral("Details"), QStringLiteral("Delete")};
        // A link to a folder reads as a link, offers no Download or Edit, and shows its target.
        core::FileItem folderLink = entry(QStringLiteral("logs"));
        folderLink.isDirectory = true;
        folderLink.isSymlink = true;
        folderLink.linkTarget = QStringLiteral("/var/log");
        QTest::newRow("link to a folder")
            << folderLink << QStringLiteral("Link to Directory") << QStringLiteral("/var/log")
            << QStringList{QStringLiteral("Rename"),
                           QStringLiteral("Details"),
                           QStringLiteral("Delete")}
            << QStringLiteral("Link to folder");
        // A link to a regular file keeps all five options, and its relative target is shown as
        // stored.
        core::FileItem fileLink = entry(QStringLiteral("current.conf"));
        fileLink.isRegularFile = true;
        fileLink.isSymlink = true;
        fileLink.size = 12;
        fileLink.linkTarget = QStringLiteral("conf/v2.conf");
        QTest::newRow("link to a file")
            << fileLink << QStringLiteral("Link to File") << QStringLiteral("conf/v2.conf") << all
            << QStringLiteral("Link to file, 12 B");
        // isBrokenLink is set with no type flags, so the type reads Broken Link.
        core::FileItem broken = entry(QStringLiteral("gone"));
        broken.isSymlink = true;
        broken.isBrokenLink = true;
        broken.linkTarget = QStringLiteral("/nowhere");
        QTest::newRow("broken link")
            << broken << QStringLiteral("Broken Link") << QStringLiteral("/nowhere") << noContent
            << QStringLiteral("Broken link");
        // entry() with no type flags set is the pipe. It reads as File, 0 B, but gets only the
        // options that need no content.
        QTest::newRow("named pipe") << entry(QStringLiteral("fifo")) << QStringLiteral("File")
                                    << QString() << noContent << QStringLiteral("File, 0 B");
        core::FileItem plain = entry(QStringLiteral("plain.txt"));
        plain.isRegularFile = true;
        plain.size = 2048;
        // A regular file of 2048 bytes gets all the options and reads 2.0 KB.
        QTest::newRow("regular file") << plain << QStringLiteral("File") << QString() << all
                                      << QStringLiteral("File, 2.0 KB");
    }

    void linksShowAsLinks()
    {
        QFETCH(core::FileItem, item);
        QFETCH(QString, type);
        QFETCH(QString, target);
        QFETCH(QStringList, options);
        QFETCH(QString, description);
        build(600);
        // setItems puts the row's item straight into the view with no server request, so the
        // item's flags alone decide what is shown.
        entries().setItems({item});
        QCOMPARE(entries().description(0), description);
        // Only a broken link's subtitle starts with "Broken link".
        QCOMPARE(entries().subtitle(0).startsWith(QStringLiteral("Broken link")),
                 item.isBrokenLink);

        // openOptions takes the item directly, and the sheet's buttons follow its flags.
        m_screen->openOptions(item);
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QVERIFY(sheet);
        QCOMPARE(buttonTexts(sheet->optionButtons()), options);
        QTest::mouseClick(sheet->button(ui::FileOptionsSheet::Option::details), Qt::LeftButton);
        auto *details = shown<ui::DetailsDialog>(*m_window);
        QVERIFY(details);
        QStringList labels;
        QStringList values;
        for (const QLabel *label : details->findChildren<QLabel *>(QStringLiteral("detailLabel")))
            labels << label->text();
        for (const QLabel *label : details->findChildren<QLabel *>(QStringLiteral("detailValue")))
            values << label->text();
        // The first detail value is the type.
        QCOMPARE(values.first(), type);
        // Labels and values pair up by position, so the Target value is read at the index of the
        // Target label.
        QCOMPARE(labels.contains(QStringLiteral("Target")), !target.isEmpty());
        if (!target.isEmpty())
            QCOMPARE(values.at(labels.indexOf(QStringLiteral("Target"))), target);
        QTest::mouseClick(details->closeButton(), Qt::LeftButton);
        QVERIFY(noneShown<ui::DetailsDialog>(*m_window));
    }

    void entriesAreExposedAsAList_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("list") << 600;
        QTest::newRow("grid") << 900;
    }

    void entriesAreExposedAsAList()
    {
        QFETCH(int, width);
        build(width);
        // The view itself answers as a list named Files, with one child per entry, in both
        // layouts.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&entries());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Files"));
        QCOMPARE(list->childCount(), entries().count());
        QStringList names;
        QStringList descriptions;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *child = list->child(i);
            QVERIFY(child);
            QCOMPARE(child->role(), QAccessible::ListItem);
            QCOMPARE(child->parent(), list);
            QCOMPARE(list->indexOfChild(child), i);
            const QRect area = entries().itemRect(i);
            // Each child's rect is its item rect moved to screen coordinates, and hit-testing its
            // centre returns the same child, so tools can find entries by position.
            QCOMPARE(child->rect(),
                     QRect(entries().viewport()->mapToGlobal(area.topLeft()), area.size()));
            QCOMPARE(list->childAt(child->rect().center().x(), child->rect().center().y()), child);
            names << child->text(QAccessible::Name);
            descriptions << child->text(QAccessible::Description);
        }
        QCOMPARE(names.mid(0, 4),
                 (QStringList{QStringLiteral("etc"),
                              QStringLiteral("var"),
                              QStringLiteral("file0.json"),
                              QStringLiteral("file1.json")}));
        // Descriptions give the kind and, for files, the size: file0.json has 0 bytes and
        // file1.json has 100.
        QCOMPARE(descriptions.mid(0, 4),
                 (QStringList{QStringLiteral("Folder"),
                              QStringLiteral("Folder"),
                              QStringLiteral("File, 0 B"),
                              QStringLiteral("File, 100 B")}));

        // Pressing a file asks for its options; pressing a folder opens it, and the list then
        // has the folder's entries.
        QAccessibleInterface *file = list->child(indexOf(QStringLiteral("notes.txt")));
        // Files expose the press and show-menu actions, in that order.
        QVERIFY(file->actionInterface());
        QCOMPARE(file->actionInterface()->actionNames(),
                 (QStringList{QAccessibleActionInterface::pressAction(),
                              QAccessibleActionInterface::showMenuAction()}));
        file->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        auto *sheet = shown<ui::FileOptionsSheet>(*m_window);
        QVERIFY(sheet);
        QCOMPARE(sheet->item().name, QStringLiteral("notes.txt"));
        // reject() closes the sheet without choosing anything.
        sheet->reject();
        QVERIFY(noneShown<ui::FileOptionsSheet>(*m_window));
        list->child(indexOf(QStringLiteral("var")))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(controller().currentPath(), QStringLiteral("/var"));
        // After entering /var, the same interface reports /var's single child, log, and child(1)
        // is null.
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("log"));
        QVERIFY(!list->child(1));
        // Show-menu on a folder opens its options instead of entering it.
        list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        sheet = shown<ui::FileOptionsSheet>(*m_window);
        QVERIFY(sheet);
        QCOMPARE(sheet->item().name, QStringLiteral("log"));
    }

    void everyButtonHasAName()
    {
        build(900);
        // test::unnamedButtons must come back empty at each stage: the bare screen, then with the
        // transfer card and the options sheet up, then with the editor page open.
        QCOMPARE(test::unnamedButtons(*m_window), QStringList());
        // Shown by hand at 50%, so its buttons exist for the check.
        m_screen->transferCard()->show(ui::TransferCard::Direction::upload, 0.5);
        m_screen->openOptions(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        QVERIFY(shown<ui::FileOptionsSheet>(*m_window));
        QCOMPARE(test::unnamedButtons(*m_window), QStringList());
        shown<ui::FileOptionsSheet>(*m_window)->reject();
        // Opens the editor page through the file dialogs directly. Closing it with reject() hands
        // back no text.
        auto editing = m_fileDialogs->editText(
            QStringLiteral("notes.txt"), QStringLiteral("a"), QStringLiteral("It is a test."));
        auto *page = shown<ui::TextEditorScreen>(*m_window);
        QVERIFY(page);
        QCOMPARE(test::unnamedButtons(*m_window), QStringList());
        QCOMPARE(page->editor()->accessibleName(), QStringLiteral("notes.txt"));
        page->reject();
        QVERIFY(!test::awaitTask(std::move(editing)));
    }

    void editorCountsAndResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("chars");
        // Lines counts line breaks plus one, so two breaks give 3 and empty text gives 1. Chars
        // counts UTF-16 units, so the emoji's surrogate pair gives 2.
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
        // Built directly on a plain window and shown with present(), with no dialogs or controller
        // involved.
        ui::TextEditorScreen editor(window, QStringLiteral("notes.txt"), text);
        editor.present();
        QCOMPARE(editor.linesLabel()->text(), lines);
        QCOMPARE(editor.charsLabel()->text(), chars);
        QCOMPARE(editor.editor()->toPlainText(), text);
        // The counts are those of the text the page opened with.
        QTest::keyClicks(editor.editor(), QStringLiteral("more"));
        QTest::keyClick(editor.editor(), Qt::Key_Return);
        // Typing "more" and then Return adds exactly one line break to text().
        QCOMPARE(editor.text().count(QLatin1Char('\n')), text.count(QLatin1Char('\n')) + 1);
        QCOMPARE(editor.linesLabel()->text(), lines);
    }

    void editorSavesOrLeaves()
    {
        build(600);
        // The CRLF file is added after build(), so refresh() brings it into the view.
        server().addFile(QStringLiteral("/crlf.txt"), "one\r\ntwo\r\n");
        test::awaitTask(controller().refresh());
        // Leaving without saving writes nothing.
        auto editing
            = controller().editTextFile(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        auto *page = shown<ui::TextEditorScreen>(*m_window);
        QVERIFY(page);
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("a\nb\n"));
        // Back without saving: the task finishes with no write and no toast.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QCOMPARE(server().content(QStringLiteral("/notes.txt")), QByteArray("a\nb\n"));
        QVERIFY(m_toaster.toasts.isEmpty());

        // Saving an untouched file with Windows line ends writes nothing either.
        editing = controller().editTextFile(entries().itemAt(indexOf(QStringLiteral("crlf.txt"))));
        page = shown<ui::TextEditorScreen>(*m_window);
        // Saved untouched: no toast appears and the bytes keep their CR LF.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QVERIFY(m_toaster.toasts.isEmpty());
        QCOMPARE(server().content(QStringLiteral("/crlf.txt")), QByteArray("one\r\ntwo\r\n"));

        editing = controller().editTextFile(entries().itemAt(indexOf(QStringLiteral("notes.txt"))));
        page = shown<ui::TextEditorScreen>(*m_window);
        // Select all and delete, then insert, so the file becomes the new text alone.
        page->editor()->selectAll();
        QTest::keyClick(page->editor(), Qt::Key_Delete);
        // Typed as input-method text: key clicks only carry ASCII.
        page->editor()->insertPlainText(QStringLiteral("größer ✓"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        // Stored as UTF-8.
        QCOMPARE(server().content(QStringLiteral("/notes.txt")),
                 QStringLiteral("größer ✓").toUtf8());
    }

    void editorHandsBackTheTextAsItWas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("non-breaking space") << QStringLiteral("a\u00A0b\n");
        // Each row holds characters that must come back unchanged: a byte order mark, vertical
        // tab, form feed, NEL, trailing blank lines and surrogate pairs.
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFFkey = 1\n");
        QTest::newRow("tabs and control characters") << QStringLiteral("a\tb\u000Bc\u000Cd\u0085");
        QTest::newRow("empty lines at the end") << QStringLiteral("x\n\n\n");
        QTest::newRow("outside the basic plane") << QStringLiteral("😀 \U0001D11E");
        QTest::newRow("nothing") << QString();
    }

    void editorHandsBackTheTextAsItWas()
    {
        QFETCH(QString, text);
        QWidget window;
        window.resize(600, 500);
        window.show();
        ui::WidgetFileDialogs dialogs(window);
        auto editing = dialogs.editText(QStringLiteral("f.txt"), text, std::nullopt);
        auto *page = shown<ui::TextEditorScreen>(window);
        QVERIFY(page);
        // Freshly opened text counts as unchanged.
        QVERIFY(!page->isChanged());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        const std::optional<QString> saved = test::awaitTask(std::move(editing));
        // Save on an untouched page still hands back a value, not nullopt, and it equals the input
        // character for character.
        QVERIFY(saved);
        QCOMPARE(*saved, text);
    }

    void editorWritesOnlyWhatWasEdited_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("typedX"); // the file after typing "x" at its end
        // Literals are split after a hex escape, because a \x escape takes every hex digit that
        // follows it: "\xA0b" would be one escape, not 0xA0 followed by b.
        QTest::newRow("non-breaking space") << QByteArray("a\xC2\xA0"
                                                          "b\n")
                                            << false
                                            << QByteArray("a\xC2\xA0"
                                                          "b\nx");
        QTest::newRow("byte 0xA0 in a one-byte-per-character file") << QByteArray("a\xA0"
                                                                                  "b\n")
                                                                    << false
                                                                    << QByteArray("a\xA0"
                                                                                  "b\nx");
        // CR LF line ends are kept, and the typed x goes after the last one.
        QTest::newRow("CR LF throughout")
            << QByteArray("a\r\nb\r\n") << false << QByteArray("a\r\nb\r\nx");
        // This row and the ones below open read-only; their typedX is empty and never used.
        QTest::newRow("U+2028") << QByteArray("a\xE2\x80\xA8"
                                              "b")
                                << true << QByteArray();
        QTest::newRow("U+2029") << QByteArray("a\xE2\x80\xA9"
                                              "b")
                                << true << QByteArray();
        QTest::newRow("lone CR") << QByteArray("a\rb") << true << QByteArray();
        QTest::newRow("mixed endings") << QByteArray("a\r\nb\n") << true << QByteArray();
        // The explicit length of 3 is needed because the embedded NUL would otherwise end the
        // array after one byte.
        QTest::newRow("NUL bytes") << QByteArray("a\0b", 3) << true << QByteArray();
    }

    void editorWritesOnlyWhatWasEdited()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, typedX);
        build(600);
        server().addFile(QStringLiteral("/t.txt"), bytes);
        test::awaitTask(controller().refresh());
        // The item is taken once and reused for both edits.
        const core::FileItem item = entries().itemAt(indexOf(QStringLiteral("t.txt")));
        // Cleared after the refresh, so sessionWrites() sees only the editor's requests.
        server().log.clear();

        // Untouched: Save (or, read-only, the only way out) writes nothing.
        auto editing = controller().editTextFile(item);
        // The QPointer goes null when the page is deleted, which the check after leaving waits
        // for.
        QPointer<ui::TextEditorScreen> page = shown<ui::TextEditorScreen>(*m_window);
        QVERIFY(page);
        QCOMPARE(page->editor()->isReadOnly(), readOnly);
        QCOMPARE(page->saveButton()->isVisible(), !readOnly);
        QCOMPARE(page->readOnlyNote() && page->readOnlyNote()->isVisible(), readOnly);
        if (readOnly) {
            QVERIFY(page->readOnlyNote()->text().startsWith(QStringLiteral("Read-only. ")));
            // "Read-only. " is 11 characters, so mid(11) is the reason. It is matched against
            // EditorText's own decoding of the same bytes.
            QCOMPARE(page->readOnlyNote()->text().mid(11),
                     *core::EditorText::decode(bytes).readOnlyReason());
            // Typing does nothing and leaving does not ask.
            QTest::keyClicks(page->editor(), QStringLiteral("zz"));
            QTest::keyClick(page, Qt::Key_Escape);
        } else {
            // The page shows the text EditorText decodes from the bytes.
            QCOMPARE(page->text(), core::EditorText::decode(bytes).text());
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        }
        test::awaitTask(std::move(editing));
        QTRY_VERIFY(!page);
        // Only the single open line is logged, with no write or rename, and the bytes are
        // untouched.
        QCOMPARE(sessionWrites(), QStringList{QStringLiteral("open /t.txt 1")});
        QCOMPARE(server().content(QStringLiteral("/t.txt")), bytes);
        QVERIFY(m_toaster.toasts.isEmpty());
        if (readOnly)
            return;

        // Edited: exactly the typed character more, in the file's own encoding and line ends.
        editing = controller().editTextFile(item);
        page = shown<ui::TextEditorScreen>(*m_window);
        QVERIFY(page);
        // The cursor starts at the beginning, so it is moved to the end before typing.
        page->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(page->editor(), QStringLiteral("x"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        test::awaitTask(std::move(editing));
        QCOMPARE(m_toaster.last(), QStringLiteral("Success|File saved successfully"));
        // The file is the original bytes plus x, with the encoding and line ends as they were.
        QCOMPARE(server().content(QStringLiteral("/t.txt")), typedX);
    }

    void leavingChangedTextAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("back button") << QStringLiteral("back");
        QTest::newRow("back step of the app") << QStringLiteral("reject");
    }

    void leavingChangedTextAsksFirst()
    {
        QFETCH(QString, way);
        QWidget window;
        window.resize(600, 500);
        window.show();
        ui::WidgetFileDialogs dialogs(window);
        auto editing
            = dialogs.editText(QStringLiteral("f.txt"), QStringLiteral("a\n"), std::nullopt);
        QPointer<ui::TextEditorScreen> page = shown<ui::TextEditorScreen>(window);
        QVERIFY(page);
        // The row chooses one of three ways of leaving; each must raise the same question.
        const auto leave = [&] {
            if (way == QLatin1String("escape"))
                QTest::keyClick(page->editor(), Qt::Key_Escape);
            else if (way == QLatin1String("back"))
                QTest::mouseClick(page->backButton(), Qt::LeftButton);
            else
                page->reject();
        };
        // The cursor starts at the beginning, so the text becomes "ba\n".
        QTest::keyClicks(page->editor(), QStringLiteral("b"));
        QVERIFY(page->isChanged());

        leave();
        // Held in a QPointer, because the prompt is deleted once it is answered.
        QPointer<ui::DestructivePrompt> prompt = page->discardPrompt();
        QVERIFY(prompt);
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Discard changes?"));
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Discard"));
        QCOMPARE(prompt->cancelButton()->text(), QStringLiteral("Keep Editing"));
        // Keep Editing is the default button and holds the focus.
        QVERIFY(prompt->cancelButton()->isDefault());
        QTRY_VERIFY(prompt->cancelButton()->hasFocus());
        // Enter keeps editing: throwing work away takes a deliberate click.
        QTest::keyClick(prompt.data(), Qt::Key_Return);
        QTRY_VERIFY(!prompt);
        QVERIFY(page && page->isVisible());
        // The edit is intact: the page is still open and its text is still "ba\n".
        QCOMPARE(page->text(), QStringLiteral("ba\n"));

        leave();
        prompt = page->discardPrompt();
        QVERIFY(prompt);
        // Asking again while the question is open does not ask twice.
        page->reject();
        QCOMPARE(page->discardPrompt(), prompt.data());
        // Discard ends the task with no text.
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QVERIFY(!test::awaitTask(std::move(editing)));
        QTRY_VERIFY(!prompt);
    }

    void leavingUnchangedTextDoesNotAsk()
    {
        QWidget window;
        window.resize(600, 500);
        window.show();
        ui::WidgetFileDialogs dialogs(window);
        auto editing
            = dialogs.editText(QStringLiteral("f.txt"), QStringLiteral("a\n"), std::nullopt);
        auto *page = shown<ui::TextEditorScreen>(window);
        QVERIFY(page);
        // Typed and taken back again is no change.
        QTest::keyClicks(page->editor(), QStringLiteral("b"));
        QTest::keyClick(page->editor(), Qt::Key_Backspace);
        QVERIFY(!page->isChanged());
        // Escape on an unchanged page leaves at once, with no prompt and no text.
        QTest::keyClick(page->editor(), Qt::Key_Escape);
        QVERIFY(!test::awaitTask(std::move(editing)));
        QVERIFY(noneShown<ui::DestructivePrompt>(window));
    }
};

CORVANE_TEST_MAIN(TestFileManagerScreen)
#include "tst_file_manager_screen.moc"
