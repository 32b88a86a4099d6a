/*
 * Drives the real sign-in screen and profile page over an AccountScreens fixture and checks what a
 * user would see. It covers layouts on each side of the width breakpoints in both themes, the
 * visible texts, the sign-in error box, the busy veil and the info dialogs, and on the profile
 * page the details with missing values, avatar loading and sign-out. Each test builds its own
 * fixture and widgets; only the theme applier lives across tests, and init resets it to light.
 * Widgets are found by object name, so those names are part of what is tested. Several checks poll
 * with QTRY_ macros because sign-in, dialogs and downloads finish on the event loop.
 */
#include "account_screens_fixture.h"
#include "support/test_main.h"

#include "core/app/route_names.h"
#include "core/settings/theme_controller.h"
#include "ui/account/login_features.h"
#include "ui/account/login_screen.h"
#include "ui/account/profile_page.h"
#include "ui/account/sign_in_card.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/busy_overlay.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using json = nlohmann::ordered_json;

namespace {

using Mode = core::ThemeController::ThemeMode;

// isVisibleTo asks whether a label would show whenever root does, so labels hidden by the current
// layout drop out even before the window is exposed.
QStringList visibleLabelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&root))
            texts << label->text();
    }
    return texts;
}

// The values come in findChildren order, which the rows expect to be first name, last name, email
// and phone.
QStringList detailValues(const QWidget &page)
{
    QStringList values;
    for (const QLabel *value : page.findChildren<QLabel *>(QStringLiteral("detailValue")))
        values << value->text();
    return values;
}

// Noise, so that the size of the file follows the size of the picture.
QByteArray pngOf(int side)
{
    // Uses a fixed-seed linear congruential step per pixel: the top 24 bits of the seed give the
    // colour and 0xFF000000 makes it opaque. The same side always yields the same bytes. Since
    // noise barely compresses, pngOf(400) carries about 400×400×3 = 480,000 bytes of colour, far
    // above the 64 KiB limit used below, while pngOf(64) stays small.
    QImage image(side, side, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Phone is null, so its detail reads N/A, and avatarUrl is null; tests that need a picture copy
// this record and set the URL.
const json zoz{{"id", 42},
               {"firstName", "Zoz"},
               {"lastName", "Dozorovu"},
               {"email", "zoz@example.com"},
               {"phone", nullptr},
               {"role", "USER"},
               {"avatarUrl", nullptr}};

} // namespace

class TestAccountScreens final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanupTestCase();

    void loginLayoutFollowsTheWidth_data();
    void loginLayoutFollowsTheWidth();
    void loginShowsEveryText();
    void signInErrorShowsUntilDismissed();
    void veilCoversTheScreenWhileSigningIn();
    void termsAndPrivacyDialogs();

    void profileLayoutFollowsTheWidth_data();
    void profileLayoutFollowsTheWidth();
    void profileNamesAndMissingValues_data();
    void profileNamesAndMissingValues();
    void avatarIsFetchedWithoutTheToken();
    void avatarFallsBackToTheIcon_data();
    void avatarFallsBackToTheIcon();
    void signOutAsksFirstThenLeaves();

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

// Runs before each test: the applier is made once, on first use, and the theme is set back to
// light so that a dark row cannot leak into the next test.
void TestAccountScreens::init()
{
    if (!m_theme)
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
    m_theme->apply(Mode::light);
}

void TestAccountScreens::cleanupTestCase()
{
    m_theme.reset();
}

// 800 is still mobile and 801 is desktop, in each theme; 400 checks a narrow phone width.
void TestAccountScreens::loginLayoutFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("desktop");
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        QTest::addRow("%s 800 is mobile", theme) << 800 << dark << false;
        QTest::addRow("%s 801 is desktop", theme) << 801 << dark << true;
        QTest::addRow("%s 400", theme) << 400 << dark << false;
    }
}

void TestAccountScreens::loginLayoutFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(bool, desktop);
    m_theme->apply(dark ? Mode::dark : Mode::light);
    AccountScreens fixture;
    ui::LoginScreen screen(*fixture.controller);
    screen.resize(width, 760);
    screen.show();
    // Visibility and geometry are read only after the window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QCOMPARE(screen.isDesktop(), desktop);
    auto *features = screen.findChild<QWidget *>(QStringLiteral("loginFeaturesArea"));
    // Desktop shows the features area and the subtitle and hides the small logo; mobile does the
    // reverse.
    QCOMPARE(features->isVisible(), desktop);
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("signInLogo"))->isVisible(), !desktop);
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("signInSubtitle"))->isVisible(), desktop);
    auto *card = screen.findChild<ui::SignInCard *>();
    QVERIFY(card->width() <= ui::SignInCard::maximumCardWidth);
    QVERIFY(card->width() <= width);
    if (desktop) // the card in the right half
        QVERIFY(card->mapTo(&screen, QPoint(0, 0)).x() >= width / 2);
    auto *button = screen.findChild<QPushButton *>(QStringLiteral("signInButton"));
    // The button is 56 pixels tall and 64 narrower than the card's contents rect, so at a
    // 400-pixel contents width it is 336 wide.
    QCOMPARE(button->height(), 56);
    QCOMPARE(button->width(), card->contentsRect().width() - 64);
}

void TestAccountScreens::loginShowsEveryText()
{
    AccountScreens fixture;
    ui::LoginScreen screen(*fixture.controller);
    // 1200 wide is desktop, so the features area and its labels are visible and counted.
    screen.resize(1200, 800);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QStringList texts = visibleLabelTexts(screen);
    for (const char *text : {"Corvane",
                             "Server Management",
                             "Complete control of your VPS from one powerful dashboard",
                             "All Features Included",
                             "Welcome Back",
                             "Sign in to continue to Corvane",
                             "Secure Access"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    // The feature names must come in this order, and the tiles' accessible names must follow the
    // same order.
    QCOMPARE(ui::LoginFeatures::featureNames(),
             QStringList({"Terminal Access",
                          "AI Chatbot Support",
                          "File Manager",
                          "MySQL Manager",
                          "Machine Monitor",
                          "Live File Editor",
                          "Quick Shortcuts",
                          "Script Creator UI",
                          "Custom Mail Creator",
                          "One-Click Apps"}));
    QStringList tiles;
    for (const QWidget *tile : screen.findChildren<QWidget *>(QStringLiteral("featureTile")))
        tiles << tile->accessibleName();
    QCOMPARE(tiles, ui::LoginFeatures::featureNames());
    QStringList badges;
    for (const QLabel *badge : screen.findChildren<QLabel *>(QStringLiteral("securityBadge")))
        badges << badge->accessibleName();
    QCOMPARE(badges, QStringList({"256-bit SSL", "GDPR Compliant", "Data Encrypted"}));
    // The footer is matched by its accessible name, not by its shown text.
    bool footer = false;
    for (const QLabel *label : screen.findChildren<QLabel *>())
        footer = footer
                 || label->accessibleName()
                        == QStringLiteral("99.9% Uptime • 24/7 Support • SSL Security");
    QVERIFY(footer);
    QCOMPARE(screen.findChild<QPushButton *>(QStringLiteral("signInButton"))->text(),
             QStringLiteral("Sign with Google"));
    QCOMPARE(screen.findChild<QPushButton *>(QStringLiteral("termsLink"))->text(),
             QStringLiteral("Terms of Service"));
    QCOMPARE(screen.findChild<QPushButton *>(QStringLiteral("privacyLink"))->text(),
             QStringLiteral("Privacy Policy"));
}

void TestAccountScreens::signInErrorShowsUntilDismissed()
{
    AccountScreens fixture;
    ui::LoginScreen screen(*fixture.controller);
    screen.resize(900, 700);
    screen.show();
    auto *box = screen.findChild<QFrame *>(QStringLiteral("signInError"));
    QVERIFY(!box->isVisible());

    // A taken callback port fails the sign-in at once.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, fixture.settings.redirectPort));
    screen.findChild<QPushButton *>(QStringLiteral("signInButton"))->click();
    QTRY_VERIFY(box->isVisible());
    // The box shows the controller's own message, which starts with "Exception: Port ".
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("signInErrorText"))->text(),
             *fixture.controller->errorMessage());
    QVERIFY(fixture.controller->errorMessage()->startsWith(QStringLiteral("Exception: Port ")));

    auto *dismiss = screen.findChild<QToolButton *>(QStringLiteral("dismissSignInError"));
    // The dismiss button must be named for assistive tools, either by accessible name or by
    // tooltip.
    QVERIFY(!dismiss->accessibleName().isEmpty() || !dismiss->toolTip().isEmpty());
    dismiss->click();
    // Dismissing hides the box at once and clears the controller's message.
    QVERIFY(!box->isVisible());
    QCOMPARE(fixture.controller->errorMessage(), std::nullopt);
}

void TestAccountScreens::veilCoversTheScreenWhileSigningIn()
{
    AccountScreens fixture;
    ui::LoginScreen screen(*fixture.controller);
    screen.resize(900, 700);
    screen.show();
    auto *button = screen.findChild<QPushButton *>(QStringLiteral("signInButton"));
    auto *veil = screen.findChild<ui::BusyOverlay *>();
    QVERIFY(!veil->isVisible());

    // The browser never comes back: the sign-in waits.
    button->click();
    // One opened browser shows that the attempt has started; from then until it ends, the veil
    // covers the screen and the button is disabled.
    QTRY_COMPARE(fixture.browser.opened.size(), 1);
    QVERIFY(veil->isVisible());
    QVERIFY(!button->isEnabled());

    fixture.google->signOut(); // ends the attempt as cancelled
    // Cancelling is not an error: once loading stops, the veil is gone, the button is usable again
    // and no message is set.
    QTRY_VERIFY(!fixture.controller->isLoading());
    QVERIFY(!veil->isVisible());
    QVERIFY(button->isEnabled());
    QCOMPARE(fixture.controller->errorMessage(), std::nullopt);
}

void TestAccountScreens::termsAndPrivacyDialogs()
{
    AccountScreens fixture;
    ui::LoginScreen screen(*fixture.controller);
    screen.resize(900, 700);
    screen.show();
    const std::pair<const char *, QString> links[] = {
        {"termsLink", ui::SignInCard::termsText()}, {"privacyLink", ui::SignInCard::privacyText()}};
    // Each link opens a dialog titled with the link's text and showing the card's text. After
    // Close, the loop waits until findChild no longer finds the dialog, so it must be destroyed,
    // not merely hidden, before the next link is tried.
    for (const auto &[link, text] : links) {
        auto *button = screen.findChild<QPushButton *>(QString::fromLatin1(link));
        button->click();
        QDialog *dialog = nullptr;
        // The assignment inside the macro keeps the pointer once the dialog turns up; the extra
        // parentheses mark it as intended.
        QTRY_VERIFY((dialog = screen.findChild<QDialog *>(QStringLiteral("signInInfoDialog"))));
        QCOMPARE(dialog->windowTitle(), button->text());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(), text);
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        close->click();
        QTRY_VERIFY(!screen.findChild<QDialog *>(QStringLiteral("signInInfoDialog")));
    }
    // The exact wording of both texts is pinned here as well.
    QCOMPARE(ui::SignInCard::termsText(),
             QStringLiteral("By using Corvane, you agree to our terms. This application provides "
                            "server management tools and services. All data is handled securely "
                            "and in compliance with industry standards."));
    QCOMPARE(ui::SignInCard::privacyText(),
             QStringLiteral("We value your privacy. Your data is encrypted and never shared with "
                            "third parties. We only collect necessary information to provide our "
                            "services effectively."));
}

// The profile switches one pixel lower than the login screen: 799 stacks, while 800 is side by
// side.
void TestAccountScreens::profileLayoutFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("wide");
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        QTest::addRow("%s 799 stacks", theme) << 799 << dark << false;
        QTest::addRow("%s 800 side by side", theme) << 800 << dark << true;
    }
}

void TestAccountScreens::profileLayoutFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(bool, wide);
    m_theme->apply(dark ? Mode::dark : Mode::light);
    AccountScreens fixture;
    ui::ProfilePage page(fixture.profile(zoz), fixture.avatars);
    page.resize(width, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QCOMPARE(page.isWide(), wide);
    auto *card = page.findChild<QWidget *>(QStringLiteral("profileCard"));
    auto *details = page.findChild<QWidget *>(QStringLiteral("profileDetails"));
    const QPoint cardAt = card->mapTo(&page, QPoint(0, 0));
    const QPoint detailsAt = details->mapTo(&page, QPoint(0, 0));
    // Side by side, the card and the details share a top edge; stacked, the details start at or
    // below the card's bottom.
    if (wide) {
        QCOMPARE(detailsAt.y(), cardAt.y());
        // Three parts to seven.
        QVERIFY(qAbs(double(card->width()) / details->width() - 3.0 / 7.0) < 0.08);
    } else {
        QVERIFY(detailsAt.y() >= cardAt.y() + card->height());
    }
    // There are four detail boxes; comparing the tops of the first two tells one column from two.
    const auto boxes = page.findChildren<QWidget *>(QStringLiteral("detailBox"));
    QCOMPARE(boxes.size(), 4);
    const int firstY = boxes[0]->mapTo(&page, QPoint(0, 0)).y();
    const int secondY = boxes[1]->mapTo(&page, QPoint(0, 0)).y();
    QCOMPARE(firstY == secondY, wide); // two columns when wide
    QCOMPARE(visibleLabelTexts(page).contains(QStringLiteral("General Information")), true);
    QCOMPARE(visibleLabelTexts(page).contains(QStringLiteral("Profile")), true);
}

// Each user is stored as JSON text, and ordered_json keeps zoz's key order when dumped. The name
// falls back from first plus last name, to the part of the email before @ (the first name alone is
// not used), to the whole email, and to "User" when nothing is stored; each missing detail reads
// N/A.
void TestAccountScreens::profileNamesAndMissingValues_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("both names") << QByteArray(zoz.dump().c_str()) << QStringLiteral("Zoz Dozorovu")
                                << QStringList({"Zoz", "Dozorovu", "zoz@example.com", "N/A"});
    QTest::newRow("first name only")
        << QByteArray(R"({"firstName":"Zoz","email":"zoz.d@example.com","phone":"+44 20"})")
        << QStringLiteral("zoz.d") << QStringList({"Zoz", "N/A", "zoz.d@example.com", "+44 20"});
    QTest::newRow("address without @") << QByteArray(R"({"email":"zoz"})") << QStringLiteral("zoz")
                                       << QStringList({"N/A", "N/A", "zoz", "N/A"});
    QTest::newRow("no stored user") << QByteArray("null") << QStringLiteral("User")
                                    << QStringList({"N/A", "N/A", "N/A", "N/A"});
}

void TestAccountScreens::profileNamesAndMissingValues()
{
    QFETCH(QByteArray, user);
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    AccountScreens fixture;
    // The page is never shown, so the name and details are already there once it is constructed.
    // No toast appears, so missing fields are not treated as errors.
    ui::ProfilePage page(fixture.profile(json::parse(user.toStdString())), fixture.avatars);
    page.resize(1000, 700);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("profileName"))->text(), name);
    QCOMPARE(detailValues(page), values);
    QVERIFY(fixture.toaster.toasts.isEmpty());
}

void TestAccountScreens::avatarIsFetchedWithoutTheToken()
{
    AccountScreens fixture;
    // A second fake server serves the picture, so its requests can be counted apart from the
    // API's.
    FakeBackend pictures;
    pictures.script(QStringLiteral("GET /a.png"), 200, pngOf(64), {{"Content-Type", "image/png"}});
    json user = zoz;
    user["avatarUrl"] = (pictures.baseUrl().toString() + QStringLiteral("/a.png")).toStdString();
    // The picture's host is the backend's, under another port: the token still stays home.
    ui::ProfilePage page(fixture.profile(user), fixture.avatars);
    page.resize(900, 600);
    page.show();
    // Exactly one plain GET reached the picture server, and it carried no Authorization header.
    QTRY_VERIFY(page.showsPicture());
    QCOMPARE(pictures.requestLines(), QStringList{QStringLiteral("GET /a.png")});
    QVERIFY(pictures.authorizationHeaders().isEmpty());
}

// Three ways a download can fail to give a usable picture: an error status, a body that is not an
// image despite the image type, and a real PNG over the 64 KiB limit set below.
void TestAccountScreens::avatarFallsBackToTheIcon_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not found") << 404 << QByteArray("{}");
    QTest::newRow("not an image") << 200 << QByteArray("<html>");
    QTest::newRow("larger than the cap") << 200 << pngOf(400);
}

void TestAccountScreens::avatarFallsBackToTheIcon()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    AccountScreens fixture;
    // 64 × 1024 = 65,536 bytes, well under the noise PNG of side 400.
    core::AvatarFetcher small(64 * 1024);
    FakeBackend pictures;
    pictures.script(QStringLiteral("GET /a.png"), status, body, {{"Content-Type", "image/png"}});
    json user = zoz;
    user["avatarUrl"] = (pictures.baseUrl().toString() + QStringLiteral("/a.png")).toStdString();
    ui::ProfilePage page(fixture.profile(user), small);
    page.show();
    // Waits for the one request, then 100 ms more for the reply to be handled, before checking
    // that the icon stayed.
    QTRY_COMPARE(pictures.requests.size(), 1);
    QTest::qWait(100);
    QVERIFY(!page.showsPicture());
}

void TestAccountScreens::signOutAsksFirstThenLeaves()
{
    AccountScreens fixture;
    // A stored server list shows whether sign-out wiped local data.
    awaitTask(fixture.store->write("servers", json::array({json{{"id", "1"}}})));
    ui::ProfilePage page(fixture.profile(zoz), fixture.avatars);
    page.show();
    auto *button = page.findChild<QPushButton *>(QStringLiteral("signOutButton"));
    QCOMPARE(button->text(), QStringLiteral("Sign Out"));

    // With a first answer of no, the question is asked once, as "Sign Out", and after 50 ms
    // nothing has navigated and the servers are still stored.
    fixture.dialogs.confirmAnswers = {false};
    button->click();
    QTRY_COMPARE(fixture.dialogs.asked, QStringList{QStringLiteral("Sign Out")});
    QTest::qWait(50);
    QVERIFY(fixture.navigator.steps.isEmpty());
    QCOMPARE(fixture.store->value("servers").size(), 1u);

    // A 300 ms pause keeps sign-out running long enough to see the signing-out state and the
    // disabled button.
    fixture.controller->setSignOutPause(std::chrono::milliseconds(300));
    fixture.dialogs.confirmAnswers = {true};
    button->click();
    QTRY_VERIFY(fixture.controller->isSigningOut());
    QVERIFY(!button->isEnabled()); // a second press does nothing
    // After it navigates to login, the server list is gone and the secure store is empty; the
    // question was asked twice in all.
    QTRY_COMPARE(fixture.navigator.currentRoute(), core::routes::login);
    QVERIFY(fixture.store->value("servers").is_null());
    QVERIFY(fixture.secrets.entries.isEmpty());
    QCOMPARE(fixture.dialogs.asked.size(), 2);
}

CORVANE_TEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
