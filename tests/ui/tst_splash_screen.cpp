/*
 * Checks what the splash screen shows and when it calls back: only two visible texts and a
 * spinning progress ring, with no buttons or fields, a dark diagonal gradient read pixel by pixel
 * from a grabbed image, and a single-shot timer that starts on the first show and runs the
 * callback once. Each test builds its own splash around a lambda that counts calls. The timer is
 * found by its object name, splashDelay, so these tests depend on that name. The theme applier
 * made in initTestCase lives for the whole run.
 */
#include "support/test_main.h"
#include "ui/splash/splash_screen.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/progress_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace std::chrono_literals;

class TestSplashScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void showsItsTextsAndNoControls();
    void paintsTheDarkDiagonalGradient();
    void runsTheCallbackTwoSecondsAfterShown();
    void callbackWaitsForTheFirstShow_data();
    void callbackWaitsForTheFirstShow();

private:
    // Kept alive for every test, so whatever the applier sets on the application stays in place
    // while each splash is built.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

void TestSplashScreen::initTestCase()
{
    // The test main must create a QApplication, not just a QCoreApplication, because the cast
    // result is dereferenced without a check.
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestSplashScreen::showsItsTextsAndNoControls()
{
    ui::SplashScreen splash([] {});
    splash.resize(800, 600);
    splash.show();
    // Waiting until the window is exposed means isVisible and the ring's animation reflect a
    // window that is really on screen before the children are inspected.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    QStringList texts;
    const auto labels = splash.findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // Only visible, non-empty labels are collected, so empty or hidden labels do not change
        // the list; the comparison is order-sensitive, so the title must come before the tagline
        // among the children.
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Corvane"),
                          QStringLiteral("Server Management at your fingertips")}));
    QVERIFY(splash.findChildren<QAbstractButton *>().isEmpty());
    QVERIFY(splash.findChildren<QLineEdit *>().isEmpty());

    auto *ring = splash.findChild<ui::ProgressRing *>();
    QVERIFY(ring && ring->isVisible());
    QVERIFY(ring->isAnimating());

    // The tagline is grey, the title stands out in white.
    const auto *title = splash.findChild<QLabel *>(QStringLiteral("splashTitle"));
    const auto *tagline = splash.findChild<QLabel *>(QStringLiteral("splashTagline"));
    const QColor titleColour = title->palette().color(QPalette::WindowText);
    const QColor taglineColour = tagline->palette().color(QPalette::WindowText);
    QCOMPARE(titleColour, QColor(Qt::white));
    // Zero saturation means a pure grey; the two lightness checks then place it below the white
    // title but above 96 of 255.
    QCOMPARE(taglineColour.hsvSaturation(), 0);
    QVERIFY(taglineColour.lightness() < titleColour.lightness());
    QVERIFY(taglineColour.lightness() > 96);
}

void TestSplashScreen::paintsTheDarkDiagonalGradient()
{
    ui::SplashScreen splash([] {});
    splash.resize(400, 800);
    // The widget is grabbed into an image without being shown; at 400x800 the top-left and
    // bottom-right corners are the two ends of the diagonal.
    const QImage image = splash.grab().toImage();

    // Each channel may be off by up to 3, which allows for rounding where the gradient is
    // interpolated.
    const auto near = [](const QColor &actual, const QColor &expected) {
        return qAbs(actual.red() - expected.red()) <= 3
               && qAbs(actual.green() - expected.green()) <= 3
               && qAbs(actual.blue() - expected.blue()) <= 3;
    };
    QVERIFY(near(image.pixelColor(0, 0), Qt::black));
    // The end colour's green is 0x2F, or 47, which halves to 23.5 at the centre; the 0x18 (24)
    // checked next lies within the tolerance of 3.
    QVERIFY(near(image.pixelColor(399, 799), QColor::fromRgba(0xFF0A2F0A)));
    // Along the diagonal: half-way at the centre, and the other two corners between the ends.
    QVERIFY(near(image.pixelColor(200, 400), QColor(0x05, 0x18, 0x05)));
    // Green must lie strictly between 0x03 and 0x2C, which is 3 above black's 0 and 3 below the
    // end's 0x2F, so neither off-diagonal corner may match either end colour.
    for (const QPoint corner : {QPoint(399, 0), QPoint(0, 799)}) {
        const QColor shade = image.pixelColor(corner);
        QVERIFY(shade.green() > 0x03 && shade.green() < 0x2C);
    }
}

void TestSplashScreen::runsTheCallbackTwoSecondsAfterShown()
{
    // Pins the default that this test relies on; callbackWaitsForTheFirstShow passes its own 100
    // ms to the constructor instead.
    QCOMPARE(ui::SplashScreen::defaultDelay, 2000ms);
    int calls = 0;
    ui::SplashScreen splash([&calls] { ++calls; });
    auto *delay = splash.findChild<QTimer *>(QStringLiteral("splashDelay"));
    QVERIFY(delay);
    // Before show the timer must be idle: constructing the splash alone must not start the
    // countdown.
    QVERIFY(!delay->isActive());
    splash.show();
    QVERIFY(delay->isActive());
    QVERIFY(delay->isSingleShot());
    QCOMPARE(delay->intervalAsDuration(), 2000ms);
    QCOMPARE(calls, 0);

    // The two seconds pass at once.
    delay->start(0);
    // Restarting the timer at 0 ms makes it fire on the next pass of the event loop; QTRY_COMPARE
    // keeps the loop running until the call arrives or its timeout runs out.
    QTRY_COMPARE(calls, 1);
    // Once only, even when shown again: nothing is scheduled a second time.
    splash.hide();
    splash.show();
    QVERIFY(!delay->isActive());
    QCOMPARE(calls, 1);
}

void TestSplashScreen::callbackWaitsForTheFirstShow_data()
{
    // destroyFirst only matters when show is true, so three rows cover the cases: never shown,
    // shown then destroyed, and shown and kept.
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("destroyFirst");
    QTest::addColumn<int>("expectedCalls");
    QTest::newRow("never shown") << false << false << 0;
    QTest::newRow("removed before its time") << true << true << 0;
    QTest::newRow("shown") << true << false << 1;
}

void TestSplashScreen::callbackWaitsForTheFirstShow()
{
    QFETCH(bool, show);
    QFETCH(bool, destroyFirst);
    QFETCH(int, expectedCalls);
    int calls = 0;
    // 100 ms keeps the shown row short and is still long enough for the reset in the destroy row
    // to happen before the timer fires.
    auto splash = std::make_unique<ui::SplashScreen>([&calls] { ++calls; }, 100ms);
    // A QPointer goes null when the timer is deleted along with its splash, so the later check can
    // tell a deleted timer from an idle one.
    const QPointer<QTimer> delay = splash->findChild<QTimer *>(QStringLiteral("splashDelay"));
    QVERIFY(delay);
    if (show)
        splash->show();
    if (destroyFirst)
        splash.reset();

    // In the rows that expect zero, QTRY_COMPARE passes at once; the checks after it confirm that
    // nothing is still pending that could raise the count later.
    QTRY_COMPARE(calls, expectedCalls);
    // Nothing is left to run it later: the delay never started, or went with the splash.
    QVERIFY(!delay || !delay->isActive());
    QCOMPARE(calls, expectedCalls);
}

CORVANE_TEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
