/*
 * Qt Test suite for the shared widgets, checking what they draw, which signals they emit and what
 * assistive technology sees. initTestCase builds one ThemeApplier on the running QApplication,
 * tests that need a theme switch it, and cleanup puts it back to light. Each test builds its
 * widgets under a QWidget window on the stack, so they go away when the test returns. Icon colours
 * are read from rendered pixels with dominantColour, gestures are counted with QSignalSpy, and
 * rows are driven through QAccessibleActionInterface rather than real input. Most tests take rows
 * from a matching _data function.
 */
#include "core/records/command_model.h"
#include "core/records/server_model.h"
#include "core/records/shortcut_model.h"
#include "support/test_main.h"
#include "ui/history/command_card.h"
#include "ui/scripts/scripts_screen.h"
#include "ui/settings/settings_tile.h"
#include "ui/shortcuts/shortcut_card.h"
#include "ui/shortcuts/shortcut_options.h"
#include "ui/shortcuts/shortcuts_screen.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/busy_overlay.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/nav_item.h"
#include "ui/widgets/pressable_card.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/server_chooser.h"
#include "ui/widgets/toggle_switch.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace corvane;
using Kind = ui::ActionButton::Kind;
using Mode = core::ThemeController::ThemeMode;

namespace {

// The most common opaque colour of an image, ignoring transparent pixels.
QColor dominantColour(const QImage &image)
{
    // Counts pixels by their RGB value, so two pixels of the same colour share one bucket.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pixels count. Anti-aliased glyph edges are partly transparent and
            // would otherwise split the tally across blended shades.
            if (pixel.alpha() == 255)
                ++counts[pixel.rgb()];
        }
    }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Strictly greater keeps the first colour met on a tie, and QHash iteration order is
        // unspecified, so a tie gives no fixed winner.
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    // With no opaque pixel it returns an invalid QColor rather than QColor(0), so a blank icon
    // compares unequal to every expected colour instead of passing as black.
    return most ? QColor(best) : QColor();
}

QColor iconColour(const QAbstractButton &button)
{
    // Renders the button's current icon at 32×32 in the normal mode, so a restyle that recolours
    // the icon shows up here.
    return dominantColour(button.icon().pixmap(QSize(32, 32)).toImage());
}

} // namespace

// Data-driven tests run once per row from the matching _data function, and cleanup runs after each
// one.
class TestSharedWidgets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void iconsDrawTheGlyphInTheColourAsked_data();
    void iconsDrawTheGlyphInTheColourAsked();
    void actionButtonKinds_data();
    void actionButtonKinds();
    void emptyStateShowsItsTextsAndOneAction();
    void toggleSwitchFlipsByKey_data();
    void toggleSwitchFlipsByKey();
    void toggleSwitchSlidesByHandAndJumpsFromCode();
    void busyOverlayCoversThePageAndHoldsItsKeys_data();
    void busyOverlayCoversThePageAndHoldsItsKeys();
    void pressableCardTellsTapsFromLongPresses_data();
    void pressableCardTellsTapsFromLongPresses();
    void everyClickableRowIsAButtonThatPresses_data();
    void everyClickableRowIsAButtonThatPresses();
    void checkableControlsFlipByTheirToggleAction_data();
    void checkableControlsFlipByTheirToggleAction();

private:
    // Created once in initTestCase and kept for the whole run. Tests switch its mode, and cleanup
    // resets it.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestSharedWidgets::initTestCase()
{
    // The cast result is dereferenced unchecked, so the test main must create a QApplication and
    // not a plain QCoreApplication.
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestSharedWidgets::cleanup()
{
    // Returning to light after every run keeps a dark row from changing what a later test renders.
    m_theme->apply(Mode::light);
}

void TestSharedWidgets::iconsDrawTheGlyphInTheColourAsked_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("ratio");
    QTest::newRow("red") << QColor(Qt::red) << 1.0;
    // At ratio 2.0 the pixmap is 48×48 device pixels but still 24×24 device-independent.
    QTest::newRow("primary, high density") << QColor::fromRgba(0xFF0575E6) << 2.0;
}

void TestSharedWidgets::iconsDrawTheGlyphInTheColourAsked()
{
    QFETCH(QColor, colour);
    QFETCH(double, ratio);
    const QPixmap pixmap = ui::Icons::pixmap(ui::MaterialIcon::terminal, colour, 24, ratio);

    // deviceIndependentSize is size divided by the ratio, for example 48 / 2.0 = 24, so it must
    // match the logical size asked for at any density.
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(24, 24));
    QCOMPARE(pixmap.size(), QSize(qRound(24 * ratio), qRound(24 * ratio)));
    const QImage image = pixmap.toImage();
    // The most common opaque colour must be exactly the requested one, so the glyph is filled in
    // that colour and not tinted or blended.
    QCOMPARE(dominantColour(image), colour);
    // A glyph, not a filled square: some of it stays transparent.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    // Disabled icons are drawn faded.
    const QImage disabled = ui::Icons::icon(ui::MaterialIcon::terminal, colour)
                                .pixmap(QSize(24, 24), 1.0, QIcon::Disabled)
                                .toImage();
    // The highest alpha anywhere in the disabled pixmap.
    int strongest = 0;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x)
            strongest = qMax(strongest, disabled.pixelColor(x, y).alpha());
    }
    // Above 0 means something is still drawn, and below 128 means no pixel reaches half opacity,
    // so the icon is neither hidden nor left at full strength.
    QVERIFY(strongest > 0 && strongest < 128);
}

void TestSharedWidgets::actionButtonKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QColor>("icon");

    // Expected icon colours come from the palettes: a primary button draws its icon in onPrimary,
    // and an outlined one in primary.
    const auto light = ui::ThemeColors::light();
    const auto dark = ui::ThemeColors::darkTheme();
    QTest::newRow("primary, light") << int(Kind::primary) << false << "primary" << light.onPrimary;
    QTest::newRow("primary, dark") << int(Kind::primary) << true << "primary" << dark.onPrimary;
    QTest::newRow("outlined, light") << int(Kind::outlined) << false << "outlined" << light.primary;
    QTest::newRow("outlined, dark") << int(Kind::outlined) << true << "outlined" << dark.primary;
}

void TestSharedWidgets::actionButtonKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, dark);
    QFETCH(QString, property);
    QFETCH(QColor, icon);

    QWidget window;
    auto *button = new ui::ActionButton(
        ui::MaterialIcon::dns, QStringLiteral("Add server"), Kind(kind), &window);
    window.show();
    // The theme is applied after the button exists and is shown, so the checks below need the
    // button to follow theme changes, not only its look at construction.
    m_theme->apply(dark ? Mode::dark : Mode::light);

    QCOMPARE(button->text(), QStringLiteral("Add server"));
    // The kind is exposed as a string property named after the enum value.
    QCOMPARE(button->property("kind").toString(), property);
    QCOMPARE(iconColour(*button), icon);

    // Switching the kind restyles it and recolours its icon.
    const Kind other = Kind(kind) == Kind::primary ? Kind::outlined : Kind::primary;
    button->setKind(other);
    // forMode(dark) must give the same palette as light() or darkTheme() for the same flag, or
    // this comparison fails.
    const auto colours = ui::ThemeColors::forMode(dark);
    QCOMPARE(iconColour(*button), other == Kind::primary ? colours.onPrimary : colours.primary);
}

void TestSharedWidgets::emptyStateShowsItsTextsAndOneAction()
{
    ui::EmptyState state(ui::MaterialIcon::dns,
                         QStringLiteral("No servers yet"),
                         QStringLiteral("Add your first server to get started."));
    state.resize(400, 500);
    state.show();
    // The title label is found by object name, so renaming that label breaks this lookup.
    QCOMPARE(state.findChild<QLabel *>(QStringLiteral("emptyStateTitle"))->text(),
             QStringLiteral("No servers yet"));
    QCOMPARE(state.message(), QStringLiteral("Add your first server to get started."));
    // No action button exists until setAction is called.
    QVERIFY(!state.actionButton());

    QSignalSpy triggered(&state, &ui::EmptyState::actionTriggered);
    // A second setAction must reuse the one button and only change its text, so exactly one
    // ActionButton exists afterwards.
    state.setAction(ui::MaterialIcon::add, QStringLiteral("Add server"));
    state.setAction(ui::MaterialIcon::add, QStringLiteral("Add a server"));
    QCOMPARE(state.findChildren<ui::ActionButton *>().size(), 1);
    QCOMPARE(state.actionButton()->text(), QStringLiteral("Add a server"));
    // Polled, because the button can become visible only after the layout settles in the event
    // loop.
    QTRY_VERIFY(state.actionButton()->isVisible());
    QTest::mouseClick(state.actionButton(), Qt::LeftButton);
    QCOMPARE(triggered.size(), 1);

    // A long message wraps inside the page instead of being cut.
    auto *message = state.findChild<QLabel *>(QStringLiteral("emptyStateMessage"));
    // 40 'w' + a space + 40 'w' is 81 characters with a single break point, so wrapping can only
    // split it into two 40-character lines.
    state.setMessage(QString(40, QLatin1Char('w')) + QLatin1Char(' ')
                     + QString(40, QLatin1Char('w')));
    // A height above 1.5 line heights means the label really took a second line.
    QTRY_VERIFY(message->height() > message->fontMetrics().height() * 3 / 2);
    QVERIFY(message->geometry().right() < state.width());
}

void TestSharedWidgets::pressableCardTellsTapsFromLongPresses_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("taps");
    QTest::addColumn<int>("longPresses");
    // Each row names a gesture and how many taps and long presses it must produce in total.
    QTest::newRow("click") << QStringLiteral("click") << 1 << 0;
    QTest::newRow("hold, then let go") << QStringLiteral("hold") << 0 << 1;
    QTest::newRow("press, then let go outside") << QStringLiteral("slide away") << 0 << 0;
    // A context-menu request, by right button or by menu key, counts as a long press and never as
    // a tap.
    QTest::newRow("right button") << QStringLiteral("right") << 0 << 1;
    QTest::newRow("return") << QStringLiteral("return") << 1 << 0;
    QTest::newRow("space") << QStringLiteral("space") << 1 << 0;
    QTest::newRow("menu key") << QStringLiteral("menu") << 0 << 1;
}

void TestSharedWidgets::pressableCardTellsTapsFromLongPresses()
{
    QFETCH(QString, gesture);
    QFETCH(int, taps);
    QFETCH(int, longPresses);
    QWidget window;
    auto *card = new ui::PressableCard(&window);
    // The card spans x 10–210 in a 300-wide window, which leaves room to release the button
    // outside it.
    card->setGeometry(10, 10, 200, 60);
    window.resize(300, 120);
    window.show();
    // Waits until the window is exposed, so synthetic mouse events reach a mapped widget.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy tapped(card, &ui::PressableCard::tapped);
    QSignalSpy held(card, &ui::PressableCard::longPressed);
    if (gesture == QLatin1String("click")) {
        QTest::mouseClick(card, Qt::LeftButton);
    } else if (gesture == QLatin1String("hold")) {
        QTest::mousePress(card, Qt::LeftButton);
        // Polls, up to the QTRY default timeout, until the long press fires while the button is
        // still down. The release afterwards must not add a tap, since the row expects 0.
        QTRY_COMPARE(held.size(), 1);
        QTest::mouseRelease(card, Qt::LeftButton);
    } else if (gesture == QLatin1String("slide away")) {
        QTest::mousePress(card, Qt::LeftButton);
        // (250, 30) in card coordinates lies past the card's 200-pixel width, so pressing and
        // leaving gives neither signal.
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(250, 30));
    } else if (gesture == QLatin1String("right")) {
        // Sends the context-menu event directly instead of a right click, so this row depends on
        // the card handling QContextMenuEvent.
        QContextMenuEvent menu(
            QContextMenuEvent::Mouse, QPoint(5, 5), card->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(card, &menu);
    } else {
        card->setFocus();
        // Any gesture not matched above and not return or space falls through to Key_Menu.
        const int key = gesture == QLatin1String("return")  ? Qt::Key_Return
                        : gesture == QLatin1String("space") ? Qt::Key_Space
                                                            : Qt::Key_Menu;
        QTest::keyClick(card, Qt::Key(key));
    }
    // Nothing more follows later: a click leaves no long press pending.
    QTest::qWait(ui::PressableCard::longPressMs + 100);
    // Counts are read only after the wait above, so a signal that arrives late still makes the
    // test fail.
    QCOMPARE(tapped.size(), taps);
    QCOMPARE(held.size(), longPresses);
}

void TestSharedWidgets::everyClickableRowIsAButtonThatPresses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // hasMenu says whether the row must offer a show-menu action. Only those rows get a long-press
    // spy.
    QTest::addColumn<bool>("hasMenu");
    QTest::newRow("card") << QStringLiteral("card") << QStringLiteral("Card")
                          << QStringLiteral("What it opens") << true;
    QTest::newRow("settings tile") << QStringLiteral("settings tile") << QStringLiteral("PIN Lock")
                                   << QStringLiteral("Set PIN for extra security") << false;
    QTest::newRow("shortcut card")
        << QStringLiteral("shortcut card") << QStringLiteral("Restart nginx")
        << QStringLiteral("sudo systemctl restart nginx") << true;
    QTest::newRow("history card") << QStringLiteral("history card") << QStringLiteral("uptime")
                                  << QStringLiteral("Server: web-01, 2 minutes ago") << true;
    QTest::newRow("shortcut run's server chooser")
        << QStringLiteral("server chooser") << QStringLiteral("web-01")
        << QStringLiteral("deploy@10.0.0.5") << false;
    QTest::newRow("script run's server chooser")
        << QStringLiteral("script server chooser") << QStringLiteral("web-01")
        << QStringLiteral("deploy@10.0.0.5:22") << false;
    // The option row has no subtitle, so its empty description makes the test skip the description
    // check.
    QTest::newRow("shortcut option")
        << QStringLiteral("shortcut option") << QStringLiteral("Execute") << QString() << false;
}

// As assistive technology sees a row: a button with the row's title as its name and its
// subtitle as its description, whose press action does what a tap does and whose menu action,
// where it has one, what a long press does.
void TestSharedWidgets::everyClickableRowIsAButtonThatPresses()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, hasMenu);

    // 700×500 gives the choosers and the options dialog a parent big enough to lay out their rows.
    QWidget window;
    window.resize(700, 500);
    // These records feed the rows: the chooser rows expect the server's name as the title and
    // user@host as the subtitle.
    core::ServerModel server;
    server.id = QStringLiteral("1700000000001");
    server.name = QStringLiteral("web-01");
    server.host = QStringLiteral("10.0.0.5");
    server.username = QStringLiteral("deploy");
    core::ShortcutModel shortcut;
    shortcut.id = QStringLiteral("1700000000100");
    shortcut.name = QStringLiteral("Restart nginx");
    shortcut.command = QStringLiteral("sudo systemctl restart nginx");
    shortcut.category = QStringLiteral("Web");

    ui::PressableCard *row = nullptr;
    // Spies sit behind pointers because each kind reports through a different object and signal.
    // held stays null for kinds without a menu, and is read only when hasMenu is true.
    std::unique_ptr<QSignalSpy> pressed;
    std::unique_ptr<QSignalSpy> held;
    // Declared after window, so the dialog is destroyed before the window it was built on.
    std::unique_ptr<QWidget> dialog;
    if (kind == QLatin1String("card")) {
        row = new ui::PressableCard(&window);
        row->setAccessibleName(name);
        row->setAccessibleDescription(description);
        // A no-op receiver on longPressed. The plain card's row expects a show-menu action, and
        // this connection is the only setup it gets for that.
        connect(row, &ui::PressableCard::longPressed, row, [] {});
        pressed = std::make_unique<QSignalSpy>(row, &ui::PressableCard::tapped);
        held = std::make_unique<QSignalSpy>(row, &ui::PressableCard::longPressed);
    } else if (kind == QLatin1String("settings tile")) {
        // Built without a parent, then reparented into the window.
        row = new ui::SettingsTile(ui::MaterialIcon::lock, name, description);
        row->setParent(&window);
        pressed = std::make_unique<QSignalSpy>(row, &ui::PressableCard::tapped);
    } else if (kind == QLatin1String("shortcut card")) {
        auto *card = new ui::ShortcutCard(shortcut, true, &window);
        row = card;
        // For a shortcut card, press means run and the menu action means options.
        pressed = std::make_unique<QSignalSpy>(card, &ui::ShortcutCard::runRequested);
        held = std::make_unique<QSignalSpy>(card, &ui::ShortcutCard::optionsRequested);
    } else if (kind == QLatin1String("history card")) {
        core::CommandModel record;
        record.id = QStringLiteral("1700000000200");
        record.serverId = server.id;
        record.command = QStringLiteral("uptime");
        auto *card = new ui::CommandCard(
            record, QStringLiteral("web-01"), QStringLiteral("2 minutes ago"), &window);
        row = card;
        pressed = std::make_unique<QSignalSpy>(card, &ui::CommandCard::detailsRequested);
        held = std::make_unique<QSignalSpy>(card, &ui::CommandCard::copyRequested);
    } else if (kind == QLatin1String("server chooser")) {
        auto *chooser = new ui::ServerChooser(
            window, {server}, ui::ShortcutsScreen::chooserLook(shortcut.name, true));
        dialog.reset(chooser);
        // The row is the chooser's first entry, but a press is reported by the chooser's chosen
        // signal and not by the row.
        row = chooser->entries().first();
        pressed = std::make_unique<QSignalSpy>(chooser, &ui::ServerChooser::chosen);
    } else if (kind == QLatin1String("script server chooser")) {
        auto *chooser = new ui::ServerChooser(window, {server}, ui::ScriptsScreen::chooserLook());
        dialog.reset(chooser);
        row = chooser->entries().first();
        pressed = std::make_unique<QSignalSpy>(chooser, &ui::ServerChooser::chosen);
    } else {
        auto *options = new ui::ShortcutOptions(window, shortcut, true);
        dialog.reset(options);
        // Only the execute tile is checked here.
        row = options->tile(ui::ShortcutOptions::Option::execute);
        pressed = std::make_unique<QSignalSpy>(options, &ui::ShortcutOptions::chosen);
    }
    // Fails early if the chooser or options dialog gave no row.
    QVERIFY(row);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (!description.isEmpty())
        QCOMPARE(accessible->text(QAccessible::Description), description);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    const QStringList names = actions->actionNames();
    // On failure, prints the actions the row does offer.
    QVERIFY2(names.contains(QAccessibleActionInterface::pressAction()),
             qPrintable(names.join(u',')));
    QCOMPARE(names.contains(QAccessibleActionInterface::showMenuAction()), hasMenu);

    actions->doAction(QAccessibleActionInterface::pressAction());
    // One press action must give exactly one tap signal.
    QCOMPARE(pressed->size(), 1);
    if (hasMenu) {
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QCOMPARE(held->size(), 1);
        // The menu action must fire its own signal without adding a press.
        QCOMPARE(pressed->size(), 1);
    }

    // A row that is turned off offers nothing and does nothing.
    row->setEnabled(false);
    // The press action must leave the action list as soon as the row is disabled, with no need to
    // query the interface again.
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pressed->size(), 1);
}

void TestSharedWidgets::checkableControlsFlipByTheirToggleAction_data()
{
    QTest::addColumn<QString>("kind");
    // One switch and both NavItem shapes, which share the toggle check below.
    QTest::newRow("switch") << QStringLiteral("switch");
    QTest::newRow("sidebar entry") << QStringLiteral("nav row");
    QTest::newRow("bottom bar entry") << QStringLiteral("nav column");
}

// The toggle action flips the control and says so through toggled, the signal every screen
// reacts to; no click comes with it.
void TestSharedWidgets::checkableControlsFlipByTheirToggleAction()
{
    QFETCH(QString, kind);
    QWidget window;
    QAbstractButton *control = nullptr;
    if (kind == QLatin1String("switch")) {
        control = new ui::ToggleSwitch(&window);
        // Only the switch gets an explicit accessible name. The nav items must report "Dark Mode"
        // from their label text.
        control->setAccessibleName(QStringLiteral("Dark Mode"));
    } else {
        control = new ui::NavItem(ui::MaterialIcon::settings,
                                  QStringLiteral("Dark Mode"),
                                  kind == QLatin1String("nav row") ? ui::NavItem::Shape::row
                                                                   : ui::NavItem::Shape::column,
                                  &window);
        // NavItem is made checkable here so that it has a checked state to toggle.
        control->setCheckable(true);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Watches toggled and not clicked, so the test checks the signal screens react to, whatever
    // path triggered it.
    QSignalSpy toggled(control, &QAbstractButton::toggled);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Dark Mode"));
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(control->isChecked());
    QCOMPARE(toggled.size(), 1);
    // The single emission carries true, the new checked state.
    QCOMPARE(toggled.first().first().toBool(), true);
    QVERIFY(accessible->state().checked);
}

void TestSharedWidgets::toggleSwitchFlipsByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    // Key_Enter is the keypad key, which must act like Return and Space.
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TestSharedWidgets::toggleSwitchFlipsByKey()
{
    QFETCH(int, key);
    QWidget window;
    auto *toggle = new ui::ToggleSwitch(&window);
    toggle->setAccessibleName(QStringLiteral("Refresh automatically"));
    window.show();
    // The window must be active for setFocus to take effect, so that key events reach the switch.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    toggle->setFocus();
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);

    // The first press turns the switch on, and the accessible state must follow at once.
    QTest::keyClick(toggle, Qt::Key(key));
    QCOMPARE(toggled.size(), 1);
    QVERIFY(toggle->isChecked());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    // Assistive technology must see the switch as a checkbox, not as a push button.
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Refresh automatically"));
    QVERIFY(accessible->state().checked);

    // The same key turns it off again, which makes two toggles in total.
    QTest::keyClick(toggle, Qt::Key(key));
    QCOMPARE(toggled.size(), 2);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!accessible->state().checked);
}

void TestSharedWidgets::toggleSwitchSlidesByHandAndJumpsFromCode()
{
    QWidget window;
    auto *toggle = new ui::ToggleSwitch(&window);
    // Sized to its hint so the fixed knob coordinates below land on the knob.
    toggle->resize(toggle->sizeHint());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The knob's centre on either side of the track.
    const QPoint offSide(11, 11);
    const QPoint onSide(29, 11);
    const auto knobAt
        = [&](QPoint at) { return toggle->grab().toImage().pixelColor(at) == QColor(Qt::white); };
    QVERIFY(knobAt(offSide));

    // Mirroring a state that changed elsewhere shows it at once.
    toggle->setChecked(true);
    // setChecked from code moves the knob with no animation, so it is checked without waiting.
    QVERIFY(knobAt(onSide));
    toggle->setChecked(false);
    QVERIFY(knobAt(offSide));

    // A click starts the knob where it was and moves it across.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->isChecked());
    // Just after the click the state is already on while the knob is still drawn on the off side.
    // The poll then waits for the slide to finish.
    QVERIFY(knobAt(offSide));
    QTRY_VERIFY(knobAt(onSide));
}

void TestSharedWidgets::busyOverlayCoversThePageAndHoldsItsKeys_data()
{
    QTest::addColumn<QString>("text");
    // One row with text and one with an empty string. Only the row with text gets a label.
    QTest::newRow("on a card") << QStringLiteral("Please wait...");
    QTest::newRow("ring alone") << QString();
}

void TestSharedWidgets::busyOverlayCoversThePageAndHoldsItsKeys()
{
    QFETCH(QString, text);
    QWidget window;
    window.resize(400, 400);
    auto *page = new QWidget(&window);
    // The page covers (0,0)–(300,200). outside sits below it at y = 300, so the overlay never
    // covers it.
    page->setGeometry(0, 0, 300, 200);
    auto *inside = new QLineEdit(page);
    auto *outside = new QLineEdit(&window);
    outside->move(0, 300);
    // The overlay is built on the page and stays hidden until setBusy(true).
    auto *overlay = new ui::BusyOverlay(*page, text);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!overlay->isVisible());

    // Focus starts inside the page, so showing the overlay must take it over.
    inside->setFocus();
    overlay->setBusy(true);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), page->rect());
    QVERIFY(overlay->hasFocus());
    // Keystrokes while busy go to the overlay and never reach the field it covers.
    QTest::keyClicks(overlay, QStringLiteral("typed"));
    QVERIFY(inside->text().isEmpty());
    QCOMPARE(overlay->text(), text);
    // A ring is always present, with or without text.
    QCOMPARE(overlay->findChildren<ui::ProgressRing *>().size(), 1);
    auto *label = overlay->findChild<QLabel *>(QStringLiteral("busyText"));
    // The busyText label exists only when text is non-empty.
    QCOMPARE(label != nullptr, !text.isEmpty());

    // It follows the page's size.
    page->resize(350, 260);
    // Checked without waiting, so the overlay must resize on the page's resize event right away.
    // Here that gives 350×260.
    QCOMPARE(overlay->geometry(), page->rect());

    // Focus outside the page stays where it is.
    overlay->setBusy(false);
    QVERIFY(!overlay->isVisible());
    outside->setFocus();
    overlay->setBusy(true);
    // When focus is outside the page, becoming busy leaves it there.
    QVERIFY(outside->hasFocus());
}

CORVANE_TEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
