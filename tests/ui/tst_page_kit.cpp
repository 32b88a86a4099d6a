/*
 * Drives the shared page widgets (page header, list body, server chooser and prompt dialog)
 * through Qt Test, one behaviour per test slot. Each test builds its widgets, shows them, and
 * waits for the window to be exposed before checking visibility, geometry, accessible names and
 * dialog results. Presses go through the accessibility press action rather than the mouse, so
 * every control is also shown to be reachable by assistive technology. The data-driven slots pair
 * with a `_data` function whose rows feed `QFETCH`. A single `ThemeApplier` is created in
 * `initTestCase` and kept for the whole run.
 */
#include "core/records/server_model.h"
#include "support/test_main.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/list_body.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/pressable_card.h"
#include "ui/widgets/prompt_dialog.h"
#include "ui/widgets/server_chooser.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace corvane;
using State = ui::ListBody::State;
using Tone = ui::PromptDialog::Tone;

namespace {

// Presses a control the way assistive technology does, not with the mouse.
void pressByAccessibility(QWidget *control)
{
    // Each step is verified, so a control without an accessible interface or without a press
    // action fails the test instead of silently doing nothing.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

// Returns the Name that the accessibility layer reports, or an empty string when the widget has no
// interface, so a comparison fails with a readable mismatch instead of dereferencing null.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

core::ServerModel server(const QString &id, const QString &name, int port)
{
    core::ServerModel model;
    model.id = id;
    model.name = name;
    model.host = QStringLiteral("10.0.0.") + id;
    model.port = port;
    model.username = QStringLiteral("deploy");
    return model;
}

} // namespace

class TestPageKit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void pageHeaderControlsPressByAccessibility();
    void pageHeaderWithoutBackKeepsTitleAndLine();
    void listBodyShowsOneStateAtATime_data();
    void listBodyShowsOneStateAtATime();
    void listBodyReplacesTheListAndDropsTheOldOneLater();
    void serverChooserFollowsItsLook_data();
    void serverChooserFollowsItsLook();
    void serverChooserAnswersOnceThenCloses_data();
    void serverChooserAnswersOnceThenCloses();
    void promptToneDecidesWhatEnterDoes_data();
    void promptToneDecidesWhatEnterDoes();
    void promptWithoutCancelIsANotice();
    void promptDetailsWidenTheCard();

private:
    // Created once in `initTestCase` and owned here, so the theme stays applied for every test
    // slot and is released with the test object.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

// The applier takes the running application by reference; the core instance is cast to
// `QApplication`, so the test main must have created a widget application.
void TestPageKit::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

// Puts the header in a laid-out page so it gets real geometry, then checks the accessible names of
// the back button, the added action and the title before pressing the two buttons.
void TestPageKit::pageHeaderControlsPressByAccessibility()
{
    QWidget page;
    auto *header
        = new ui::PageHeader(QStringLiteral("Quick Commands"), ui::PageHeader::Back::shown, &page);
    ui::GlyphButton *add = header->addGlyphAction(
        ui::MaterialIcon::add, QStringLiteral("Add shortcut"), "addButton");
    auto *column = new QVBoxLayout(&page);
    column->addWidget(header);
    page.resize(480, 200);
    page.show();
    // Geometry comparisons below are only meaningful once the page is shown and its layout has
    // run.
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QSignalSpy back(header, &ui::PageHeader::backClicked);
    QSignalSpy added(add, &QToolButton::clicked);
    QVERIFY(header->backButton());
    QCOMPARE(accessibleName(header->backButton()), QStringLiteral("Back"));
    QCOMPARE(accessibleName(add), QStringLiteral("Add shortcut"));
    QCOMPARE(accessibleName(header->titleLabel()), QStringLiteral("Quick Commands"));

    // The counts are checked after each press, so a press that fired both signals, or the wrong
    // one, would be caught.
    pressByAccessibility(header->backButton());
    QCOMPARE(back.size(), 1);
    QCOMPARE(added.size(), 0);
    pressByAccessibility(add);
    QCOMPARE(added.size(), 1);
    QCOMPARE(back.size(), 1);

    // The actions sit right of the title, in the order they were added, on the title's row.
    QVERIFY(add->geometry().left() > header->titleLabel()->geometry().right());
    QCOMPARE(add->parentWidget(), header->titleLabel()->parentWidget());
    QVERIFY(header->divider()->isVisible());
    // The divider's top, mapped into header coordinates, must be at or below the title label's
    // height, i.e. the line sits under the title row.
    QVERIFY(header->divider()->mapTo(header, QPoint()).y() >= header->titleLabel()->height());
}

// With `Back::none`, no back button exists at all: both the accessor and a lookup by the object
// name "backButton" come back empty.
void TestPageKit::pageHeaderWithoutBackKeepsTitleAndLine()
{
    ui::PageHeader header(QStringLiteral("Settings"), ui::PageHeader::Back::none);
    header.resize(480, 60);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QVERIFY(!header.backButton());
    QVERIFY(!header.findChild<QToolButton *>(QStringLiteral("backButton")));
    QCOMPARE(header.title(), QStringLiteral("Settings"));
    // The accessible name is read back after `setTitle`, showing that the title label follows
    // title changes and not only the initial text.
    header.setTitle(QStringLiteral("Edit Server"));
    QCOMPARE(accessibleName(header.titleLabel()), QStringLiteral("Edit Server"));
    QVERIFY(header.divider()->isVisible());
    // Only the divider is hidden here; the header itself stays shown.
    header.setDividerVisible(false);
    QVERIFY(!header.divider()->isVisible());
}

// One row per `State` value; the test then checks that exactly the view matching that state is
// visible.
void TestPageKit::listBodyShowsOneStateAtATime_data()
{
    QTest::addColumn<State>("state");
    QTest::newRow("loading") << State::loading;
    QTest::newRow("empty") << State::empty;
    QTest::newRow("list") << State::list;
}

void TestPageKit::listBodyShowsOneStateAtATime()
{
    QFETCH(State, state);
    // A raw pointer to the empty view is kept so its visibility can be checked after the body has
    // taken it in.
    auto *empty = new ui::EmptyState(ui::MaterialIcon::bolt, QStringLiteral("Nothing"), QString());
    ui::ListBody body(empty);
    body.setLoadingText(QStringLiteral("Loading shortcuts..."));
    body.resize(400, 300);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));

    // Start from another state, so every switch is a real one.
    body.showList(new QLabel(QStringLiteral("row")));
    body.showLoading();
    switch (state) {
    case State::loading:
        body.showEmpty();
        body.showLoading();
        break;
    case State::empty:
        body.showEmpty();
        break;
    case State::list:
        body.showList();
        break;
    }
    // Each visibility check compares against the row's state, so exactly one of the loading view,
    // the empty view and the scroll area is visible for every row.
    QCOMPARE(body.state(), state);
    QCOMPARE(body.loadingView()->isVisible(), state == State::loading);
    QCOMPARE(empty->isVisible(), state == State::empty);
    QCOMPARE(body.scrollArea()->isVisible(), state == State::list);
    // Showing the list without new content keeps the rows that were there.
    QCOMPARE(qobject_cast<QLabel *>(body.content())->text(), QStringLiteral("row"));
    // The loading label is found by its object name inside the loading view; the text set before
    // showing must still be there after all the switches.
    auto *text = body.loadingView()->findChild<QLabel *>(QStringLiteral("loadingText"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Loading shortcuts..."));
}

// Uses `QPointer` to watch the first content, since it nulls itself once that widget is destroyed.
void TestPageKit::listBodyReplacesTheListAndDropsTheOldOneLater()
{
    ui::ListBody body(new QLabel(QStringLiteral("No commands found")));
    QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
    body.showList(first);
    QCOMPARE(body.content(), first.data());

    auto *second = new QLabel(QStringLiteral("second"));
    body.showList(second);
    QCOMPARE(body.content(), second);
    QCOMPARE(body.state(), State::list);
    // A row of the old list may be the one whose signal rebuilt the list: it is still alive
    // until control returns to the event loop.
    QVERIFY(first);
    // Spins the event loop up to the default timeout until the deferred destruction has happened
    // and the pointer reads null.
    QTRY_VERIFY(!first);
}

// Two looks. A shortcut run has a hint, no port, linked rows and no cancel. A script run has a
// port, a cancel button and no hint. `address` is the expected accessible description of the
// second row.
void TestPageKit::serverChooserFollowsItsLook_data()
{
    QTest::addColumn<bool>("withPort");
    QTest::addColumn<bool>("linkedRows");
    QTest::addColumn<bool>("cancellable");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("address");
    QTest::newRow("run a shortcut") << false << true << false << QStringLiteral("Select a server")
                                    << QStringLiteral("deploy@10.0.0.2");
    QTest::newRow("run a script") << true << false << true << QString()
                                  << QStringLiteral("deploy@10.0.0.2:2222");
}

void TestPageKit::serverChooserFollowsItsLook()
{
    QFETCH(bool, withPort);
    QFETCH(bool, linkedRows);
    QFETCH(bool, cancellable);
    QFETCH(QString, hint);
    QFETCH(QString, address);
    QWidget window;
    window.resize(800, 600);
    ui::ServerChooser::Look look;
    look.title = QStringLiteral("Select Server");
    look.hint = hint;
    look.withPort = withPort;
    look.linkedRows = linkedRows;
    look.cancellable = cancellable;
    ui::ServerChooser chooser(window,
                              {server(QStringLiteral("1"), QStringLiteral("web-01"), 22),
                               server(QStringLiteral("2"), QStringLiteral("db-01"), 2222)},
                              look);
    window.show();
    // The chooser is presented over the window before waiting for exposure, so its rows are laid
    // out when the checks run.
    chooser.present();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(chooser.title(), QStringLiteral("Select Server"));
    QCOMPARE(chooser.entries().size(), 2);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(chooser.entries().last());
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("db-01"));
    QCOMPARE(row->text(QAccessible::Description), address);
    // A cancel button exists only when the look is cancellable.
    QCOMPARE(chooser.cancelButton() != nullptr, cancellable);
    auto *hintLabel = chooser.findChild<QLabel *>(QStringLiteral("chooserHint"));
    // A missing hint label counts as an empty hint, so the script row passes as long as no hint
    // text is shown.
    QCOMPARE(hintLabel ? hintLabel->text() : QString(), hint);
    auto *entries = chooser.findChild<QWidget *>(QStringLiteral("serverEntries"));
    // Counts the direct-child frames whose "role" property is "divider". Two linked rows give one
    // divider between them; unlinked rows give none.
    const auto lines = entries->findChildren<QFrame *>(Qt::FindDirectChildrenOnly);
    int dividers = 0;
    for (const QFrame *line : lines)
        dividers += line->property("role").toString() == QLatin1String("divider");
    QCOMPARE(dividers, linkedRows ? 1 : 0);
}

// `answer` is either a server name to press or "cancel"; `expected` is the id that `chosen` should
// carry, and empty means no emission.
void TestPageKit::serverChooserAnswersOnceThenCloses_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("second server") << "db-01"
                                   << "2";
    QTest::newRow("cancel") << "cancel"
                            << "";
}

void TestPageKit::serverChooserAnswersOnceThenCloses()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QWidget window;
    window.resize(800, 600);
    ui::ServerChooser::Look look;
    look.title = QStringLiteral("Select Server");
    look.cancellable = true;
    ui::ServerChooser chooser(window,
                              {server(QStringLiteral("1"), QStringLiteral("web-01"), 22),
                               server(QStringLiteral("2"), QStringLiteral("db-01"), 22)},
                              look);
    window.show();
    chooser.present();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The spy and the lambda are connected before any press. The lambda records whether the
    // chooser was already hidden when `chosen` fired.
    QSignalSpy chosen(&chooser, &ui::ServerChooser::chosen);
    // The caller reacts to the choice with the chooser already closed.
    bool closedFirst = false;
    connect(&chooser, &ui::ServerChooser::chosen, &chooser, [&] {
        closedFirst = !chooser.isVisible();
    });

    if (answer == QLatin1String("cancel"))
        pressByAccessibility(chooser.cancelButton());
    else
        pressByAccessibility(chooser.entries().last());
    // `QTRY_VERIFY` is used because hiding may complete only after events are processed.
    QTRY_VERIFY(!chooser.isVisible());
    // Pressing db-01 emits once with id "2"; cancelling emits nothing.
    QCOMPARE(chosen.size(), expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty()) {
        QCOMPARE(chosen.first().first().toString(), expected);
        QVERIFY(closedFirst);
        // A choice leaves the dialog Accepted and a cancel leaves it Rejected, so callers can also
        // read the outcome from `result()`.
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
    }
}

// The tone sets the confirm button's "kind" property and what Return answers: plain accepts, while
// cautious and destructive reject, so Enter never confirms a risky action.
void TestPageKit::promptToneDecidesWhatEnterDoes_data()
{
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("enterAnswers");
    QTest::newRow("plain") << Tone::plain << "primary" << int(QDialog::Accepted);
    QTest::newRow("cautious") << Tone::cautious << "primary" << int(QDialog::Rejected);
    QTest::newRow("destructive") << Tone::destructive << "danger" << int(QDialog::Rejected);
}

void TestPageKit::promptToneDecidesWhatEnterDoes()
{
    QFETCH(Tone, tone);
    QFETCH(QString, kind);
    QFETCH(int, enterAnswers);
    QWidget window;
    window.resize(800, 600);
    ui::PromptDialog prompt(window,
                            QStringLiteral("Delete Server"),
                            QStringLiteral("This action cannot be undone."),
                            QStringLiteral("Delete"),
                            QStringLiteral("Cancel"),
                            tone);
    window.show();
    prompt.present();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Delete Server"));
    QCOMPARE(prompt.confirmButton()->property("kind").toString(), kind);
    QCOMPARE(accessibleName(prompt.findChild<QLabel *>(QStringLiteral("dialogTitle"))),
             QStringLiteral("Delete Server"));

    // The result is checked right after the key click with no wait, so Return must close the
    // prompt synchronously.
    QTest::keyClick(&prompt, Qt::Key_Return);
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.result(), enterAnswers);

    // Either button answers when pressed by assistive technology.
    prompt.present();
    pressByAccessibility(prompt.confirmButton());
    QTRY_VERIFY(!prompt.isVisible());
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
    prompt.present();
    pressByAccessibility(prompt.cancelButton());
    QTRY_VERIFY(!prompt.isVisible());
    QCOMPARE(prompt.result(), int(QDialog::Rejected));
}

// An empty cancel text hides the cancel button, and an empty message hides the message label. The
// tone argument is left out, and Return still accepts with only the confirm button shown.
void TestPageKit::promptWithoutCancelIsANotice()
{
    QWidget window;
    window.resize(800, 600);
    ui::PromptDialog notice(
        window, QStringLiteral("Privacy Policy"), QString(), QStringLiteral("Close"), QString());
    window.show();
    notice.present();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!notice.cancelButton()->isVisible());
    QVERIFY(!notice.findChild<QLabel *>(QStringLiteral("dialogMessage"))->isVisible());
    QTest::keyClick(&notice, Qt::Key_Return);
    QCOMPARE(notice.result(), int(QDialog::Accepted));
}

// The window is wide enough that the card has room to grow. The details widget must be placed in
// the prompt's panel and get at least its preferred width.
void TestPageKit::promptDetailsWidenTheCard()
{
    QWidget window;
    window.resize(1200, 700);
    ui::PromptDialog prompt(window,
                            QStringLiteral("Unknown host key"),
                            QStringLiteral("Compare the fingerprint."),
                            QStringLiteral("Trust and connect"),
                            QStringLiteral("Cancel"),
                            Tone::cautious);
    // Seventy characters in one unbroken line, so the details are wider than a minimal card.
    auto *details = new QLabel(QString(70, QLatin1Char('A')));
    prompt.setDetails(details);
    window.show();
    prompt.present();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(details->parentWidget(), prompt.panel());
    // A width at least the size hint means the line is not clipped.
    QVERIFY(details->width() >= details->sizeHint().width());
    // Between the message and the buttons.
    QVERIFY(details->y() > prompt.findChild<QLabel *>(QStringLiteral("dialogMessage"))->y());
    QVERIFY(details->y() < prompt.confirmButton()->y());
}

// The moc output is included after the main macro because `TestPageKit` declares `Q_OBJECT` in
// this source file.
CORVANE_TEST_MAIN(TestPageKit)
#include "tst_page_kit.moc"
