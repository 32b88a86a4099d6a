/*
 * Drives each dialog that WidgetDialogs opens over a window and checks the answer it delivers
 * later: confirm, host-key confirmation, text prompt, list choice, open and save file, and the
 * master password in create and unlock modes. Each call returns a task at once while the dialog
 * stays open as a window-modal child of the window. The test finds the dialog with visibleDialog,
 * reads labels and buttons by object name, clicks or types, and then awaitTask waits up to 5000 ms
 * for the result. init and cleanup give every test a fresh 900x600 window and dialogs object, and
 * the dialogs object is torn down before the window.
 */
#include "support/await_task.h"
#include "support/test_main.h"
#include "ui/app/master_password_dialog.h"
#include "ui/app/widget_dialogs.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {

// Polls with qWaitFor, 5 s by default, because the dialogs open without blocking. If several
// matching children are visible, the last one found wins. Returns null on timeout so the caller's
// QVERIFY fails cleanly. T defaults to QDialog, and QInputDialog or QFileDialog is passed when the
// test needs that type.
template<class T = QDialog>
T *visibleDialog(QWidget &window)
{
    T *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        const auto dialogs = window.findChildren<T *>();
        for (T *dialog : dialogs) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

QString labelText(const QDialog &dialog, const char *name)
{
    const auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
    // Returns an empty string when the label is missing, so a QCOMPARE fails on the text rather
    // than on a null dereference.
    return label ? label->text() : QString();
}

QPushButton *buttonNamed(const QDialog &dialog, const char *name)
{
    // Returns null when there is no such button; callers dereference the result, so the named
    // button is expected to exist.
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

QPushButton *standardButton(const QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    const auto *box = dialog.findChild<QDialogButtonBox *>();
    // Uses the first button box under the dialog; returns null when there is no box or it lacks
    // that standard button.
    return box ? box->button(which) : nullptr;
}

} // namespace

class TestWidgetDialogs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void confirmAnswersWithTheButtonClicked_data();
    void confirmAnswersWithTheButtonClicked();
    void dialogTakenDownAnswersNo();
    void hostKeyDialogShowsTheKeyAndAnswers_data();
    void hostKeyDialogShowsTheKeyAndAnswers();
    void promptReturnsTheTextOrNothing_data();
    void promptReturnsTheTextOrNothing();
    void chooseReturnsTheChosenIndex_data();
    void chooseReturnsTheChosenIndex();
    void filesAreAnsweredWithTheChosenPath_data();
    void filesAreAnsweredWithTheChosenPath();
    void masterPasswordIsCreatedOnlyWhenTypedTwiceTheSame();
    void masterPasswordUnlocks_data();
    void masterPasswordUnlocks();

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ui::WidgetDialogs> m_dialogs;
};

void TestWidgetDialogs::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestWidgetDialogs::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_dialogs = std::make_unique<ui::WidgetDialogs>(*m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestWidgetDialogs::cleanup()
{
    // The dialogs object was built on a reference to the window, so it is reset before the window.
    m_dialogs.reset();
    m_window.reset();
}

void TestWidgetDialogs::confirmAnswersWithTheButtonClicked_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("expected");
    // Escape is a third way out and must answer false, just like the cancel button.
    QTest::newRow("confirm") << "confirm" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
}

void TestWidgetDialogs::confirmAnswersWithTheButtonClicked()
{
    QFETCH(QString, action);
    QFETCH(bool, expected);
    auto answer = m_dialogs->confirm(QStringLiteral("Delete server"),
                                     QStringLiteral("Delete web-01? This cannot be undone."),
                                     QStringLiteral("Delete"),
                                     QStringLiteral("Keep"));
    // A QPointer, so the final check can see whether the dialog has been deleted after answering.
    QPointer<QDialog> dialog = visibleDialog(*m_window);
    QVERIFY(dialog);
    // The event loop goes on while the user decides.
    QVERIFY(!answer.isReady());
    // Window-modal blocks input only to the parent window, not to the whole application.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(labelText(*dialog, "dialogTitle"), QStringLiteral("Delete server"));
    QCOMPARE(labelText(*dialog, "dialogMessage"),
             QStringLiteral("Delete web-01? This cannot be undone."));
    QCOMPARE(buttonNamed(*dialog, "confirmButton")->text(), QStringLiteral("Delete"));
    QCOMPARE(buttonNamed(*dialog, "cancelButton")->text(), QStringLiteral("Keep"));

    if (action == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(
            buttonNamed(*dialog,
                        action == QLatin1String("confirm") ? "confirmButton" : "cancelButton"),
            Qt::LeftButton);

    // The task settles once the click or key has been handled; 5000 ms is only an upper bound on
    // the wait.
    QCOMPARE(test::awaitTask(std::move(answer), 5000), expected);
    // Answered dialogs do not pile up in the window.
    QTRY_VERIFY(!dialog);
}

// A dialog its window takes down (the window closing while it is open) answers "no", so whoever
// waits on it carries on instead of waiting for ever.
void TestWidgetDialogs::dialogTakenDownAnswersNo()
{
    auto confirmed = m_dialogs->confirm(QStringLiteral("Delete server"),
                                        QStringLiteral("Delete web-01?"),
                                        QStringLiteral("Delete"),
                                        QStringLiteral("Keep"));
    delete visibleDialog(*m_window);
    QCOMPARE(test::awaitTask(std::move(confirmed), 5000), false);

    auto prompted = m_dialogs->prompt(
        QStringLiteral("Rename"), QStringLiteral("New name"), QStringLiteral("web-01"));
    // The prompt is looked up as a QInputDialog; deleting it must settle the task with nullopt,
    // not with an empty string.
    delete visibleDialog<QInputDialog>(*m_window);
    QCOMPARE(test::awaitTask(std::move(prompted), 5000), std::nullopt);
}

void TestWidgetDialogs::hostKeyDialogShowsTheKeyAndAnswers_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("expected");
    // The endpoint column is the text the dialog must show: host and port joined by a colon, with
    // an address that contains colons put in brackets, as in [::1]:22.
    QTest::newRow("trusted") << "203.0.113.7" << 2222 << "203.0.113.7:2222"
                             << "trust" << true;
    QTest::newRow("cancelled") << "203.0.113.7" << 22 << "203.0.113.7:22"
                               << "cancel" << false;
    QTest::newRow("ipv6") << "::1" << 22 << "[::1]:22"
                          << "trust" << true;
    // Enter must not trust a key by accident.
    QTest::newRow("enter") << "web-01.example" << 22 << "web-01.example:22"
                           << "enter" << false;
}

void TestWidgetDialogs::hostKeyDialogShowsTheKeyAndAnswers()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, endpoint);
    QFETCH(QString, action);
    QFETCH(bool, expected);
    const QString fingerprint
        = QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");

    // The request is built in brace order: host, port, key type and fingerprint. The fingerprint
    // is only compared as text.
    auto answer
        = m_dialogs->confirmHostKey({host, port, QStringLiteral("ssh-ed25519"), fingerprint});
    QDialog *dialog = visibleDialog(*m_window);
    QVERIFY(dialog);
    QCOMPARE(labelText(*dialog, "hostKeyEndpoint"), endpoint);
    QCOMPARE(labelText(*dialog, "hostKeyType"), QStringLiteral("ssh-ed25519"));
    QCOMPARE(labelText(*dialog, "hostKeyFingerprint"), fingerprint);
    QPushButton *trust = buttonNamed(*dialog, "confirmButton");
    QPushButton *cancel = buttonNamed(*dialog, "cancelButton");
    QCOMPARE(trust->text(), QStringLiteral("Trust and connect"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // The fingerprint is shown whole, for comparing character by character.
    auto *fingerprintLabel = dialog->findChild<QLabel *>(QStringLiteral("hostKeyFingerprint"));
    // The label must be at least as wide as its size hint, so that no part of the text is cut off.
    QVERIFY(fingerprintLabel->width() >= fingerprintLabel->sizeHint().width());

    // Return is sent to the dialog itself, not to a button, so whatever the dialog does on Return
    // applies; the expected false means that it did not trust the key.
    if (action == QLatin1String("enter"))
        QTest::keyClick(dialog, Qt::Key_Return);
    else
        QTest::mouseClick(action == QLatin1String("trust") ? trust : cancel, Qt::LeftButton);

    QCOMPARE(test::awaitTask(std::move(answer), 5000), expected);
}

void TestWidgetDialogs::promptReturnsTheTextOrNothing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QString>>("expected");
    // Both rows type the same text; only the button pressed decides whether it comes back.
    QTest::newRow("ok") << true << std::optional<QString>(QStringLiteral("backups"));
    QTest::newRow("cancel") << false << std::optional<QString>();
}

void TestWidgetDialogs::promptReturnsTheTextOrNothing()
{
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, expected);
    auto answer = m_dialogs->prompt(
        QStringLiteral("New folder"), QStringLiteral("Name"), QStringLiteral("untitled"));
    auto *dialog = visibleDialog<QInputDialog>(*m_window);
    QVERIFY(dialog);
    auto *field = dialog->findChild<QLineEdit *>();
    QCOMPARE(field->text(), QStringLiteral("untitled"));
    // Selecting all first means the typed text replaces the untitled default, so accepting returns
    // exactly backups.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("backups"));

    QTest::mouseClick(
        standardButton(*dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
        Qt::LeftButton);

    QCOMPARE(test::awaitTask(std::move(answer), 5000), expected);
}

void TestWidgetDialogs::chooseReturnsTheChosenIndex_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<int>>("expected");
    // The rows cover both ends of the three-item list, and check that cancel gives nothing even
    // with a row selected.
    QTest::newRow("first") << 0 << true << std::optional<int>(0);
    QTest::newRow("last") << 2 << true << std::optional<int>(2);
    QTest::newRow("cancel") << 1 << false << std::optional<int>();
}

void TestWidgetDialogs::chooseReturnsTheChosenIndex()
{
    QFETCH(int, row);
    QFETCH(bool, accept);
    QFETCH(std::optional<int>, expected);
    auto answer = m_dialogs->choose(
        QStringLiteral("Open with"),
        {QStringLiteral("Terminal"), QStringLiteral("Files"), QStringLiteral("Monitoring")});
    auto *dialog = visibleDialog<QInputDialog>(*m_window);
    QVERIFY(dialog);
    // The test expects the choices in a list view and sets the row through the model index rather
    // than by clicking.
    auto *list = dialog->findChild<QListView *>();
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 3);
    list->setCurrentIndex(list->model()->index(row, 0));

    QTest::mouseClick(
        standardButton(*dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
        Qt::LeftButton);

    // The answer is the row's index into the list given to choose, not the item's text.
    QCOMPARE(test::awaitTask(std::move(answer), 5000), expected);
}

void TestWidgetDialogs::filesAreAnsweredWithTheChosenPath_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");
    QTest::newRow("open") << false << true;
    QTest::newRow("save") << true << true;
    QTest::newRow("cancelled") << false << false;
}

void TestWidgetDialogs::filesAreAnsweredWithTheChosenPath()
{
    QFETCH(bool, save);
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.json"));
    // For open an empty file is created first, so the dialog has a real file to select; for save
    // the name is left unused.
    if (!save) {
        QFile existing(path);
        // Opening for writing creates the empty file, which is closed when existing goes out of
        // scope.
        QVERIFY(existing.open(QIODevice::WriteOnly));
    }

    auto answer
        = save ? m_dialogs->saveFile(QStringLiteral("Export"), QStringLiteral("servers.json"))
               : m_dialogs->openFile(QStringLiteral("Import"));
    auto *dialog = visibleDialog<QFileDialog>(*m_window);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), save ? QStringLiteral("Export") : QStringLiteral("Import"));
    // The folder and the file name are set programmatically, which puts the temporary folder's
    // path into the answer.
    dialog->setDirectory(dir.path());
    dialog->selectFile(QStringLiteral("servers.json"));

    // Save and Open are the accepting buttons for the two modes; Cancel is the same in both.
    QTest::mouseClick(standardButton(*dialog,
                                     accept
                                         ? (save ? QDialogButtonBox::Save : QDialogButtonBox::Open)
                                         : QDialogButtonBox::Cancel),
                      Qt::LeftButton);

    const auto chosen = test::awaitTask(std::move(answer), 5000);
    // An accepted answer must be the full path, built from the temporary folder just as path was
    // above.
    QCOMPARE(chosen, accept ? std::optional<QString>(path) : std::nullopt);
}

void TestWidgetDialogs::masterPasswordIsCreatedOnlyWhenTypedTwiceTheSame()
{
    // Create mode with an empty problem, so no message is shown at the start.
    auto answer = m_dialogs->askMasterPassword({core::MasterPasswordRequest::Mode::create, {}});
    QPointer<QDialog> dialog = visibleDialog(*m_window);
    QVERIFY(dialog);
    QCOMPARE(labelText(*dialog, "dialogTitle"), ui::MasterPasswordDialog::createTitle());
    // The first-time explanation says why it is asked and that it cannot be recovered.
    QVERIFY(labelText(*dialog, "dialogMessage").contains(QStringLiteral("cannot be recovered")));
    // Create mode has both fields and the problem label, all found by object name; the checks
    // below depend on these names.
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("masterPasswordField"));
    auto *confirm = dialog->findChild<QLineEdit *>(QStringLiteral("confirmPasswordField"));
    auto *problem = dialog->findChild<QLabel *>(QStringLiteral("masterPasswordProblem"));
    QVERIFY(password && confirm && problem);
    QCOMPARE(password->accessibleName(), QStringLiteral("Master password"));
    QCOMPARE(confirm->accessibleName(), QStringLiteral("Confirm master password"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(confirm->echoMode(), QLineEdit::Password);
    // The problem label stays hidden until an attempt has been refused.
    QVERIFY(!problem->isVisible());
    QCOMPARE(buttonNamed(*dialog, "confirmButton")->text(), QStringLiteral("Create vault"));

    // Each entry pairs the two field contents with the refusal expected in the problem label: both
    // empty, two values that differ, and a matching pair of only 5 characters against the minimum
    // of 8.
    const struct
    {
        QString password;
        QString confirmation;
        QString refusal;
    } refused[] = {
        {QString(), QString(), QStringLiteral("Enter the master password.")},
        {QStringLiteral("tangerine-42"),
         QStringLiteral("tangerine-24"),
         QStringLiteral("The two passwords do not match.")},
        {QStringLiteral("short"),
         QStringLiteral("short"),
         QStringLiteral("Use at least 8 characters.")},
    };
    for (const auto &attempt : refused) {
        password->setText(attempt.password);
        confirm->setText(attempt.confirmation);
        // A refused attempt keeps the dialog open and the task unsettled; only the text of the
        // problem label changes.
        QTest::mouseClick(buttonNamed(*dialog, "confirmButton"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!answer.isReady());
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), attempt.refusal);
    }

    // Both fields are cleared first so keyClicks does not add to the last refused attempt.
    password->clear();
    confirm->clear();
    QTest::keyClicks(password, QStringLiteral("tangerine-42"));
    QTest::keyClicks(confirm, QStringLiteral("tangerine-42"));
    // Return in the confirmation field accepts the dialog, and the task settles with the password
    // that was typed twice.
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(test::awaitTask(std::move(answer), 5000),
             std::optional<QString>(QStringLiteral("tangerine-42")));
}

void TestWidgetDialogs::masterPasswordUnlocks_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QString>>("expected");
    // The problem column is what the caller passes after a failed unlock; an empty string means no
    // message, with the label hidden.
    QTest::newRow("unlocked") << QString() << true
                              << std::optional<QString>(QStringLiteral("tangerine-42"));
    QTest::newRow("asked again after a wrong one")
        << QStringLiteral("The master password is not correct. Try again.") << true
        << std::optional<QString>(QStringLiteral("tangerine-42"));
    // Cancelling gives nullopt even though a password was typed.
    QTest::newRow("cancelled") << QString() << false << std::optional<QString>();
}

void TestWidgetDialogs::masterPasswordUnlocks()
{
    QFETCH(QString, problem);
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, expected);
    auto answer
        = m_dialogs->askMasterPassword({core::MasterPasswordRequest::Mode::unlock, problem});
    QDialog *dialog = visibleDialog(*m_window);
    QVERIFY(dialog);
    QCOMPARE(labelText(*dialog, "dialogTitle"), ui::MasterPasswordDialog::unlockTitle());
    // Unlock mode asks for the password only once, so there is no confirmation field.
    QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("confirmPasswordField")));
    auto *shown = dialog->findChild<QLabel *>(QStringLiteral("masterPasswordProblem"));
    QCOMPARE(shown->isVisible(), !problem.isEmpty());
    QCOMPARE(shown->text(), problem);
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("masterPasswordField"));
    QCOMPARE(password->accessibleName(), QStringLiteral("Master password"));
    // Focus starts in the password field, so typing can begin right away.
    QCOMPARE(dialog->focusWidget(), password);

    QTest::keyClicks(password, QStringLiteral("tangerine-42"));
    // Return in the password field accepts; the other row clicks Cancel instead.
    if (accept)
        QTest::keyClick(password, Qt::Key_Return);
    else
        QTest::mouseClick(buttonNamed(*dialog, "cancelButton"), Qt::LeftButton);
    QCOMPARE(test::awaitTask(std::move(answer), 5000), expected);
}

CORVANE_TEST_MAIN(TestWidgetDialogs)
#include "tst_widget_dialogs.moc"
