/*
 * Tests the toaster that shows one toast overlay over a host widget: its title and message labels,
 * placement against the top or bottom edge, background and text colours for each role taken from
 * the light colour set, and the three ways a toast goes away. init gives every test a fresh
 * 900x600 host, shown and exposed, with a toaster built on it, and cleanup tears both down. The
 * shown and dismissed signals are counted with QSignalSpy. overlay() returns the single overlay
 * widget, whose labels, geometry and painted pixels are checked.
 */
#include "support/test_main.h"
#include "ui/app/status_toaster.h"
#include "ui/app/toast_overlay.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace std::chrono_literals;
using Position = core::Toast::Position;

class TestStatusToaster final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTitleAndMessage_data();
    void showsTitleAndMessage();
    void colours_data();
    void colours();
    void goesAway_data();
    void goesAway();
    void newToastReplacesTheShowingOne();
    void followsTheHostsSize();

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<ui::StatusToaster> m_toaster;
};

void TestStatusToaster::initTestCase()
{
    m_theme = std::make_unique<ui::ThemeApplier>(
        *qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TestStatusToaster::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(900, 600);
    m_toaster = std::make_unique<ui::StatusToaster>(*m_host);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

void TestStatusToaster::cleanup()
{
    // The toaster is built on a reference to the host, so it is reset first and never outlives the
    // widget it refers to.
    m_toaster.reset();
    m_host.reset();
}

void TestStatusToaster::showsTitleAndMessage_data()
{
    QTest::addColumn<int>("position");
    // Positions are stored as int because the data column is int; Position(position) turns them
    // back into the enum.
    QTest::newRow("top") << int(Position::Top);
    QTest::newRow("bottom") << int(Position::Bottom);
}

void TestStatusToaster::showsTitleAndMessage()
{
    QFETCH(int, position);
    QSignalSpy shown(m_toaster.get(), &ui::StatusToaster::shown);
    m_toaster->show({QStringLiteral("Success"),
                     QStringLiteral("Server added successfully"),
                     Position(position)});

    const ui::ToastOverlay &overlay = m_toaster->overlay();
    QVERIFY(m_toaster->isShowing());
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.findChild<QLabel *>(QStringLiteral("toastTitle"))->text(),
             QStringLiteral("Success"));
    QCOMPARE(overlay.findChild<QLabel *>(QStringLiteral("toastMessage"))->text(),
             QStringLiteral("Server added successfully"));
    QCOMPARE(shown.size(), 1);

    // Centred, and against the edge it was asked for.
    const QRect area = overlay.geometry();
    // A tolerance of 1 pixel on the horizontal centre allows for rounding when the widths differ
    // between odd and even.
    QVERIFY(qAbs(area.center().x() - m_host->rect().center().x()) <= 1);
    // With a 600 px host, top placement needs the card's top edge above 150, and bottom placement
    // needs its bottom edge below 450.
    if (Position(position) == Position::Top)
        QVERIFY(area.top() < m_host->height() / 4);
    else
        QVERIFY(area.bottom() > m_host->height() * 3 / 4);
}

void TestStatusToaster::colours_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expectedBackground");
    QTest::addColumn<QColor>("expectedForeground");

    using Role = core::Toast::Role;
    // The expected colours come from the light set, so the test assumes the light theme is in
    // effect.
    const auto theme = ui::ThemeColors::light();
    QTest::newRow("neutral") << int(Role::Neutral) << theme.inverseSurface << theme.onInverse;
    QTest::newRow("success") << int(Role::Success) << theme.success << theme.onPrimary;
    // Error and warning expect fixed white and black text rather than one of the theme's text
    // colours.
    QTest::newRow("error") << int(Role::Error) << theme.error << QColor(Qt::white);
    QTest::newRow("warning") << int(Role::Warning) << theme.warning << QColor(Qt::black);
    QTest::newRow("info") << int(Role::Info) << theme.primary << theme.onPrimary;
}

void TestStatusToaster::colours()
{
    QFETCH(int, role);
    QFETCH(QColor, expectedBackground);
    QFETCH(QColor, expectedForeground);

    // Title and message stay the same in every row and only the role changes, so any difference in
    // colour comes from the role.
    core::Toast toast{QStringLiteral("Error"), QStringLiteral("Exception: refused")};
    toast.role = core::Toast::Role(role);
    m_toaster->show(toast);

    const ui::ToastOverlay &overlay = m_toaster->overlay();
    QCOMPARE(overlay.backgroundColor(), expectedBackground);
    QCOMPARE(overlay.foregroundColor(), expectedForeground);
    const auto *title = overlay.findChild<QLabel *>(QStringLiteral("toastTitle"));
    QCOMPARE(title->palette().color(QPalette::WindowText), expectedForeground);

    // The card itself is painted in the background colour.
    QTRY_COMPARE(m_toaster->overlay().grab().toImage().pixelColor(overlay.rect().center()),
                 expectedBackground);
}

void TestStatusToaster::goesAway_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("time is up") << "expire";
    QTest::newRow("dismissed") << "dismiss";
    QTest::newRow("clicked") << "click";
}

void TestStatusToaster::goesAway()
{
    QFETCH(QString, how);
    QSignalSpy dismissed(m_toaster.get(), &ui::StatusToaster::dismissed);
    core::Toast toast{QStringLiteral("Saved"), QStringLiteral("Settings saved")};
    // Only the expire row gets 30 ms; the others get 60 s, so the toast cannot time out before the
    // dismiss or the click happens.
    toast.duration = how == QLatin1String("expire") ? 30ms : 60s;
    m_toaster->show(toast);
    QVERIFY(m_toaster->isShowing());

    if (how == QLatin1String("dismiss"))
        m_toaster->dismiss();
    else if (how == QLatin1String("click"))
        QTest::mouseClick(&m_toaster->overlay(), Qt::LeftButton);

    // The expiry timer and the click need the event loop, hence QTRY; isShowing and the overlay's
    // visibility are polled separately, so the overlay may hide after isShowing turns false.
    QTRY_VERIFY(!m_toaster->isShowing());
    // However the toast went away, exactly one dismissed signal must be emitted for it.
    QCOMPARE(dismissed.size(), 1);
    QTRY_VERIFY(!m_toaster->overlay().isVisible());
    // Dismissing again is harmless.
    m_toaster->dismiss();
    QCOMPARE(dismissed.size(), 1);
}

void TestStatusToaster::newToastReplacesTheShowingOne()
{
    core::Toast first{QStringLiteral("Connecting"), QStringLiteral("web-01")};
    first.duration = 30ms;
    m_toaster->show(first);
    // The second toast keeps its default duration and arrives while the first toast's 30 ms are
    // still running.
    m_toaster->show({QStringLiteral("Error"), QStringLiteral("Exception: refused")});

    QCOMPARE(m_toaster->overlay().title(), QStringLiteral("Error"));
    // The host still has exactly one overlay child, so a second show reuses the overlay instead of
    // stacking another.
    QCOMPARE(m_host->findChildren<ui::ToastOverlay *>().size(), 1);
    // The first toast's short time no longer applies.
    QTest::qWait(200);
    // 200 ms is more than six times the first toast's 30 ms, so a timer left over from that toast
    // would have dismissed the overlay by now.
    QVERIFY(m_toaster->isShowing());
}

void TestStatusToaster::followsTheHostsSize()
{
    // The 300-character message makes the card large, and the host is then narrowed to 420, so the
    // overlay has to be laid out again to fit.
    m_toaster->show({QStringLiteral("Error"), QString(300, QLatin1Char('x')), Position::Bottom});
    m_host->resize(420, 700);

    const QRect area = m_toaster->overlay().geometry();
    // contains requires the whole card, long text included, to stay inside the resized 420x700
    // host.
    QVERIFY(m_host->rect().contains(area));
    // 700 * 3 / 4 is 525, so after the resize the bottom edge must still be in the lowest quarter
    // of the host.
    QVERIFY(area.bottom() > 700 * 3 / 4);
}

CORVANE_TEST_MAIN(TestStatusToaster)
#include "tst_status_toaster.moc"
