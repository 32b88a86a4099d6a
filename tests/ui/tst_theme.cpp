/*
 * Tests the theme applier end to end: the palette roles for light, dark and system mode, the light
 * default on a fresh preference store, a switch to dark through the settings controller restyling
 * a page that is already open in the main window, the fonts for headings, body text and icons, and
 * style sheets whose tokens are all replaced by colours. The applier is built once on the running
 * QApplication, and init puts it back to light before each test so that no test inherits another
 * test's mode. Preferences wires storage, settings and theme controllers over a store in a
 * temporary folder. pixelsNear counts matching pixels in grabbed pages and icon pixmaps.
 */
#include "core/app/service_registry.h"
#include "core/records/storage_service.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/theme/app_style_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/icons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using Mode = core::ThemeController::ThemeMode;

namespace {

QApplication &application()
{
    // The cast gives null unless the test main made a QApplication; callers dereference the
    // result, so that is a precondition.
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

// How many pixels of the image are close to the colour.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels with alpha of 128 or less are skipped, so transparent backgrounds and faint
            // anti-aliased edges are not counted. Each channel must be within 15: a green of 15
            // still counts as black, a green of 16 does not.
            if (pixel.alpha() > 128 && qAbs(pixel.red() - colour.red()) < 16
                && qAbs(pixel.green() - colour.green()) < 16
                && qAbs(pixel.blue() - colour.blue()) < 16)
                ++count;
        }
    }
    return count;
}

// The settings and theme controllers over a store in a temporary folder, as main builds them.
struct Preferences
{
    Preferences()
    {
        // awaitTask blocks until the store has opened; the storage service is given *store next,
        // so the store must be ready first.
        store = test::awaitTask(
            core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        // put returns a reference to the service the registry now holds; settings keeps a raw
        // pointer taken from such a reference.
        auto &storage = registry.put(std::make_unique<core::StorageService>(*store, dir.path()));
        settings = &registry.put(std::make_unique<core::SettingsController>(storage, toaster));
    }

    // Each call puts a new theme controller into the registry, so the tests call it only once per
    // Preferences.
    core::ThemeController &theme()
    {
        return registry.put(std::make_unique<core::ThemeController>(*settings));
    }

    // Members are built in declaration order, so dir exists before the constructor asks it for
    // paths; registry is declared after toaster and store, so it is destroyed before them, and its
    // services go before what they were given.
    QTemporaryDir dir;
    test::RecordingToaster toaster;
    std::unique_ptr<core::PreferenceStore> store;
    core::ServiceRegistry registry;
    core::SettingsController *settings = nullptr;
};

// Route factory for the settings screen: a heading, a Save ActionButton and a stretch. The layout
// and heading get page as their parent and addWidget reparents the button, so the returned page
// owns all of them.
QWidget *pageWithButton(const ui::RouteContext &)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(QStringLiteral("Settings"), page);
    heading->setObjectName(QStringLiteral("heading"));
    // The same role property gives a label the heading font in fontsOfHeadingsBodyAndIcons.
    heading->setProperty("role", QStringLiteral("title"));
    layout->addWidget(heading);
    layout->addWidget(new ui::ActionButton(ui::MaterialIcon::save, QStringLiteral("Save")));
    layout->addStretch(1);
    return page;
}

} // namespace

class TestTheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void palettes_data();
    void palettes();
    void freshInstallShowsTheLightTheme();
    void darkModeRestylesOpenPagesAtOnce();
    void fontsOfHeadingsBodyAndIcons();
    void styledWidgetsStillKnowTheirTheme();
    void styleSheetLeavesNoTokenUnresolved_data();
    void styleSheetLeavesNoTokenUnresolved();

private:
    std::unique_ptr<ui::ThemeApplier> m_applier;
};

void TestTheme::initTestCase()
{
    m_applier = std::make_unique<ui::ThemeApplier>(application());
}

void TestTheme::init()
{
    // Tests such as palettes and darkModeRestylesOpenPagesAtOnce leave other modes applied, so
    // every test starts again from light.
    m_applier->apply(Mode::light);
}

void TestTheme::palettes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expected");

    // Expected colours are written as ARGB with full alpha, so fromRgba gives opaque colours to
    // compare with palette entries.
    const auto row = [](const char *name, Mode mode, QPalette::ColorRole role, quint32 argb) {
        QTest::newRow(name) << int(mode) << int(role) << QColor::fromRgba(argb);
    };
    row("light primary", Mode::light, QPalette::Highlight, 0xFF0575E6);
    row("light text on primary", Mode::light, QPalette::HighlightedText, 0xFFFFFFFF);
    row("light page", Mode::light, QPalette::Window, 0xFFF8FAFE);
    row("light surface", Mode::light, QPalette::Base, 0xFFFFFFFF);
    row("light body", Mode::light, QPalette::WindowText, 0xFF4A5568);
    row("light headings", Mode::light, QPalette::Text, 0xFF1A1F36);
    row("light error", Mode::light, QPalette::BrightText, 0xFFFF5252);
    row("light secondary", Mode::light, QPalette::LinkVisited, 0xFF9D4EDD);
    row("dark primary", Mode::dark, QPalette::Highlight, 0xFF6A9955);
    row("dark text on primary", Mode::dark, QPalette::HighlightedText, 0xFF000000);
    row("dark page", Mode::dark, QPalette::Window, 0xFF1E1E1E);
    // In dark mode the page and the surface have the same value, while in light mode they differ.
    row("dark surface", Mode::dark, QPalette::Base, 0xFF1E1E1E);
    row("dark error", Mode::dark, QPalette::BrightText, 0xFFFF5252);
    row("dark secondary", Mode::dark, QPalette::LinkVisited, 0xFF9D4EDD);
    // The operating system's preference is not followed.
    row("system is light", Mode::system, QPalette::Window, 0xFFF8FAFE);
}

void TestTheme::palettes()
{
    QFETCH(int, mode);
    QFETCH(int, role);
    QFETCH(QColor, expected);

    m_applier->apply(Mode(mode));
    QCOMPARE(QApplication::palette().color(QPalette::ColorRole(role)), expected);
    // isDark is true only for an explicit dark mode; the system row resolves to light here.
    QCOMPARE(m_applier->isDark(), Mode(mode) == Mode::dark);
}

void TestTheme::freshInstallShowsTheLightTheme()
{
    // Starting from dark shows that follow switches to the stored preference instead of keeping
    // the current mode.
    m_applier->apply(Mode::dark);
    Preferences preferences;
    // A fresh store holds no dark-mode setting, and following it must give light.
    m_applier->follow(preferences.theme());

    QVERIFY(!m_applier->isDark());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFFF8FAFE));
}

void TestTheme::darkModeRestylesOpenPagesAtOnce()
{
    Preferences preferences;
    m_applier->follow(preferences.theme());
    ui::AppRoutes routes;
    routes.setScreen(core::routes::settings, pageWithButton);
    ui::MainWindow window(preferences.registry, routes);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.start(core::routes::settings);
    QWidget *page = window.router().currentPage();
    auto *button = page->findChild<ui::ActionButton *>();
    // The sample is taken 5 px in from the bottom-right corner, below the stretch, where only the
    // page background is painted; QTRY lets pending style updates be processed before the colours
    // match.
    QTRY_COMPARE(page->grab().toImage().pixelColor(page->width() - 5, page->height() - 5),
                 QColor::fromRgba(0xFFF8FAFE));

    // The switch goes through the settings controller, not the applier, so the change has to reach
    // the applier by way of follow.
    preferences.settings->setDarkMode(true);

    QVERIFY(m_applier->isDark());
    // The very same page, not a rebuilt one, now shows the dark theme.
    QCOMPARE(window.router().currentPage(), page);
    QCOMPARE(page->palette().color(QPalette::Window), QColor::fromRgba(0xFF1E1E1E));
    QTRY_COMPARE(page->grab().toImage().pixelColor(page->width() - 5, page->height() - 5),
                 QColor::fromRgba(0xFF1E1E1E));
    // In dark mode the default button's icon must be black: more than 10 of its 324 pixels near
    // black, and none near white.
    const QImage icon = button->icon().pixmap(QSize(18, 18)).toImage();
    QVERIFY(pixelsNear(icon, Qt::black) > 10);
    QCOMPARE(pixelsNear(icon, Qt::white), 0);

    preferences.settings->setDarkMode(false);
    // Turning the setting off restores the light page colour on the same page right away.
    QCOMPARE(page->palette().color(QPalette::Window), QColor::fromRgba(0xFFF8FAFE));
}

void TestTheme::fontsOfHeadingsBodyAndIcons()
{
    // Both families must already be registered with the font database before any widget asks for
    // them.
    QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Plus Jakarta Sans")));
    QVERIFY(QFontDatabase::hasFamily(ui::Icons::fontFamily()));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter"));

    QLabel heading(QStringLiteral("Servers"));
    heading.setProperty("role", QStringLiteral("title"));
    // ensurePolished applies the style sheet without showing the label, so its font is settled
    // here.
    heading.ensurePolished();
    QCOMPARE(QFontInfo(heading.font()).family(), QStringLiteral("Plus Jakarta Sans"));

    QFont iconFont(ui::Icons::fontFamily());
    // The enum value is used directly as the code point, and inFontUcs4 confirms that the icon
    // font has a glyph for it.
    QVERIFY(QFontMetrics(iconFont).inFontUcs4(static_cast<uint>(ui::MaterialIcon::terminal)));
    const QImage glyph = ui::Icons::pixmap(ui::MaterialIcon::terminal, Qt::red, 48).toImage();
    QCOMPARE(glyph.size(), QSize(48, 48));
    // More than 200 red pixels out of 2304 in a 48x48 image shows that the glyph was drawn in the
    // colour asked for, not left as an empty pixmap of the right size.
    QVERIFY(pixelsNear(glyph, Qt::red) > 200);
}

void TestTheme::styledWidgetsStillKnowTheirTheme()
{
    // A primary button's own palette carries the primary colour as its window colour; the
    // theme must still be read as light, or its icon would be drawn for the wrong theme.
    QWidget window;
    auto *button = new ui::ActionButton(ui::MaterialIcon::dns,
                                        QStringLiteral("Add server"),
                                        ui::ActionButton::Kind::primary,
                                        &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // of() must still report light even though the button's own palette carries the primary colour
    // as its window colour.
    QVERIFY(!ui::ThemeColors::of(*button).dark);
    const QImage icon = button->icon().pixmap(QSize(18, 18)).toImage();
    // On a light primary button the icon is drawn in white, so more than 10 near-white pixels must
    // be found.
    QVERIFY(pixelsNear(icon, Qt::white) > 10);
}

void TestTheme::styleSheetLeavesNoTokenUnresolved_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTheme::styleSheetLeavesNoTokenUnresolved()
{
    QFETCH(bool, dark);
    // The row's flag selects the light or the dark colour set directly, without going through the
    // applier.
    const auto colours = ui::ThemeColors::forMode(dark);
    const QString sheet = ui::AppStyleSheet::build(colours);

    // A remaining '@' would mean a token placeholder survived substitution.
    QVERIFY(!sheet.contains(QLatin1Char('@')));
    // The colour is searched for as #rrggbb and case-insensitively, so the sheet may write hex
    // digits in either case.
    QVERIFY(sheet.contains(colours.primary.name(QColor::HexRgb), Qt::CaseInsensitive));
    // Besides colours, the heading family name must also have been put into the sheet.
    QVERIFY(sheet.contains(ui::AppTheme::headingFamily()));
}

CORVANE_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
