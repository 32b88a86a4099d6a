/*
 * Builds the settings page and carries out what its tiles ask for. The constructor puts a page
 * header above a scroll area that buildSections fills. Each section is a heading over a card from
 * addSection, and addTile places every tile in a card and records it for tile(). Switches write to
 * the settings and theme controllers, and taps open self-deleting dialogs or navigate. The
 * asynchronous flows guard against a second start with m_clearing and m_askingMove, and check
 * through a QPointer that the screen still exists after each await.
 */
#include "ui/settings/settings_screen.h"

#include "core/app/dialogs.h"
#include "core/app/navigator.h"
#include "core/app/route_names.h"
#include "core/app/toaster.h"
#include "core/settings/data_reset.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/storage/secure_store_chooser.h"
#include "ui/settings/about_dialog.h"
#include "ui/settings/backup_dialog.h"
#include "ui/settings/clear_data_prompt.h"
#include "ui/settings/pin_dialog.h"
#include "ui/settings/settings_tile.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/toggle_switch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
// This is the widest the column of sections gets. On a wider page, the zero-factor stretches on
// either side of it take the excess and keep it centred.
constexpr int contentWidth = 720;
} // namespace

SettingsScreen::SettingsScreen(core::SettingsController &settings,
                               core::ThemeController &theme,
                               std::shared_ptr<core::DataReset> reset,
                               Ports ports,
                               Options options,
                               QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_theme(theme)
    , m_reset(std::move(reset))
    , m_ports(ports)
    , m_secretsPlace(options.secretsPlace)
    , m_dialogs(options.dialogs)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildSections(options));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar(options.withBackButton));
    // With stretch factor 1, the scroll area gets all the height that the header does not use.
    column->addWidget(scroll, 1);
}

SettingsScreen::~SettingsScreen() = default;

QWidget *SettingsScreen::buildAppBar(bool withBackButton)
{
    // The back button appears only when the screen is a page of its own; pressing it closes the
    // page through the navigator.
    auto *bar = new PageHeader(QStringLiteral("Settings"),
                               withBackButton ? PageHeader::Back::shown : PageHeader::Back::none,
                               this);
    connect(bar, &PageHeader::backClicked, this, [this] { m_ports.navigator.closePage(); });
    bar->titleLabel()->setMinimumHeight(36);
    return bar;
}

QWidget *SettingsScreen::buildSections(const Options &options)
{
    // The content widget is built without a parent; the scroll area owns it once setWidget is
    // called.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *page = new QHBoxLayout(content);
    page->setContentsMargins(Spacing::m, Spacing::m, Spacing::m, Spacing::l);
    auto *column = new QVBoxLayout;
    column->setSpacing(Spacing::l);
    auto *holder = new QWidget(content);
    holder->setMaximumWidth(contentWidth);
    holder->setLayout(column);
    page->addStretch(0);
    page->addWidget(holder, 1);
    page->addStretch(0);

    using Tone = SettingsTile::Tone;
    // addSection returns the card's inner layout, and the following addTile calls fill it.
    QVBoxLayout *appearance
        = addSection(column, int(MaterialIcon::darkMode), QStringLiteral("Appearance"));
    SettingsTile *dark = addTile(appearance,
                                 new SettingsTile(MaterialIcon::darkMode,
                                                  QStringLiteral("Dark Mode"),
                                                  QStringLiteral("Toggle between light and dark "
                                                                 "themes")));
    m_darkMode = new ToggleSwitch(dark);
    m_darkMode->setObjectName(QStringLiteral("darkModeSwitch"));
    // The initial state is set before the connect below, so it never reaches toggleTheme.
    m_darkMode->setChecked(m_settings.isDarkMode());
    dark->setTrailing(m_darkMode);
    // The switch flips itself, by a click, a key or assistive technology's toggle, and asks the
    // theme to follow; the controller's value only moves it when it changed elsewhere, so the
    // switch never bounces back and a change mirrored from there asks for nothing.
    connect(m_darkMode, &QAbstractButton::toggled, this, [this](bool dark) {
        // toggleTheme flips the theme rather than setting it, so it is called only when the switch
        // and the stored value disagree. For example, switching on while isDarkMode() is false
        // flips the theme once, to dark.
        if (dark != m_settings.isDarkMode())
            m_theme.toggleTheme();
    });
    connect(
        &m_settings, &core::SettingsController::isDarkModeChanged, m_darkMode, [this](bool dark) {
            if (m_darkMode->isChecked() != dark)
                m_darkMode->setChecked(dark);
        });

    QVBoxLayout *sessions
        = addSection(column, int(MaterialIcon::terminal), QStringLiteral("Sessions"));
    SettingsTile *reopen = addTile(
        sessions,
        new SettingsTile(MaterialIcon::restartAlt,
                         QStringLiteral("Reopen sessions at start"),
                         QStringLiteral("Open the last run's tabs and panes again and reconnect")));
    m_reopenSessions = new ToggleSwitch(reopen);
    m_reopenSessions->setObjectName(QStringLiteral("reopenSessionsSwitch"));
    m_reopenSessions->setAccessibleName(QStringLiteral("Reopen sessions at start"));
    // The initial value is set before the connect, so building the page saves nothing.
    m_reopenSessions->setChecked(m_settings.reopenSessions());
    reopen->setTrailing(m_reopenSessions);
    connect(m_reopenSessions, &QAbstractButton::toggled, this, [this](bool reopenThem) {
        // The settings are written only when the value really changes.
        if (reopenThem == m_settings.reopenSessions())
            return;
        m_settings.setReopenSessions(reopenThem);
        m_settings.saveSettings();
    });

    QVBoxLayout *security
        = addSection(column, int(MaterialIcon::security), QStringLiteral("Security & Privacy"));
    connect(addTile(security,
                    new SettingsTile(MaterialIcon::lock,
                                     QStringLiteral("PIN Lock"),
                                     QStringLiteral("Set PIN for extra security"))),
            &PressableCard::tapped,
            this,
            &SettingsScreen::openPinDialog);
    // Only the keyring's secrets can move: a vault file in use stays where it is.
    if (m_secretsPlace && m_dialogs
        && m_secretsPlace->rememberedChoice() == core::SecureStoreChooser::Choice::keychain) {
        // This tile is decided once, when the page is built; a choice changed later neither adds
        // nor removes it. The returned task is dropped, and askMoveToVault guards against a second
        // tap itself.
        connect(addTile(security,
                        new SettingsTile(MaterialIcon::key,
                                         QStringLiteral("Move secrets to a vault file"),
                                         QStringLiteral("Keep passwords in Corvane's own "
                                                        "encrypted file instead of the desktop "
                                                        "keyring"))),
                &PressableCard::tapped,
                this,
                [this] { askMoveToVault(); });
    }

    QVBoxLayout *data
        = addSection(column, int(MaterialIcon::storage), QStringLiteral("Data Management"));
    // History and Shortcuts open named routes through the navigator instead of dialogs.
    connect(addTile(data,
                    new SettingsTile(MaterialIcon::history,
                                     QStringLiteral("Command History"),
                                     QStringLiteral("View and manage command history"))),
            &PressableCard::tapped,
            this,
            [this] { m_ports.navigator.toNamed(core::routes::history); });
    connect(addTile(data,
                    new SettingsTile(MaterialIcon::bolt,
                                     QStringLiteral("Shortcuts"),
                                     QStringLiteral("Create quick command shortcuts"))),
            &PressableCard::tapped,
            this,
            [this] { m_ports.navigator.toNamed(core::routes::shortcuts); });
    // An empty std::function tests false, so without openScripts the Scripts tile is never added.
    if (options.openScripts) {
        connect(addTile(data,
                        new SettingsTile(MaterialIcon::code,
                                         QStringLiteral("Scripts"),
                                         QStringLiteral("Create scripts"))),
                &PressableCard::tapped,
                this,
                options.openScripts);
    }
    connect(addTile(data,
                    new SettingsTile(MaterialIcon::backup,
                                     QStringLiteral("Backup & Restore"),
                                     QStringLiteral("Backup your data to cloud or local"))),
            &PressableCard::tapped,
            this,
            &SettingsScreen::openBackupDialog);
    // The danger tone draws this tile in the error colour. A tap only asks; askClearAll decides.
    connect(addTile(data,
                    new SettingsTile(MaterialIcon::trash,
                                     QStringLiteral("Clear All Data"),
                                     QStringLiteral("Remove all servers, shortcuts, and history"),
                                     Tone::danger)),
            &PressableCard::tapped,
            this,
            [this] { askClearAll(); });

    QVBoxLayout *about = addSection(column, int(MaterialIcon::info), QStringLiteral("About"));
    // The subtitle shows AboutDialog::version instead of a description.
    connect(addTile(about,
                    new SettingsTile(
                        MaterialIcon::info, QStringLiteral("About Corvane"), AboutDialog::version)),
            &PressableCard::tapped,
            this,
            &SettingsScreen::openAboutDialog);
    addTile(about,
            new SettingsTile(MaterialIcon::star,
                             QStringLiteral("Rate App"),
                             QStringLiteral("Rate Corvane on App Store")));
    addTile(about,
            new SettingsTile(MaterialIcon::send,
                             QStringLiteral("Share App"),
                             QStringLiteral("Share Corvane with friends")));
    // The trailing stretch keeps the sections at the top when they are shorter than the viewport.
    column->addStretch(1);
    return content;
}

// Builds one section: a header row of icon and heading above a card, nested in a layout that is
// added to column. It returns the card's own layout, so tiles land inside the card with no spacing
// between them and only the xs margins above and below. glyph arrives as an int and is cast back
// to MaterialIcon.
QVBoxLayout *SettingsScreen::addSection(QVBoxLayout *column, int glyph, const QString &heading)
{
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Spacing::xs, 0, 0, 0);
    headerRow->setSpacing(Spacing::s);
    auto *icon = new GlyphButton(
        static_cast<MaterialIcon>(glyph), heading, 20, GlyphButton::Tone::primary, header);
    // The icon is decoration only: mouse events pass through it and it takes no focus, so Tab
    // skips it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFocusPolicy(Qt::NoFocus);
    auto *label = new QLabel(heading, header);
    label->setObjectName(QStringLiteral("sectionHeading"));
    label->setProperty("role", QStringLiteral("heading"));
    headerRow->addWidget(icon);
    headerRow->addWidget(label, 1);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("settingsSection"));
    card->setProperty("card", true);
    card->setAccessibleName(heading);
    auto *tiles = new QVBoxLayout(card);
    tiles->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);
    tiles->setSpacing(0);

    auto *section = new QVBoxLayout;
    section->setSpacing(Spacing::s);
    section->addWidget(header);
    section->addWidget(card);
    column->addLayout(section);
    return tiles;
}

// Adds a divider before every tile except the first. With three tiles, the card's layout holds
// tile, divider, tile, divider, tile. Each tile is also recorded in m_tiles and returned, so
// callers can connect to it inline.
SettingsTile *SettingsScreen::addTile(QVBoxLayout *section, SettingsTile *tile)
{
    if (section->count() > 0) {
        auto *divider = new QFrame;
        divider->setProperty("role", QStringLiteral("divider"));
        section->addWidget(divider);
    }
    section->addWidget(tile);
    m_tiles << tile;
    return tile;
}

// Searches in insertion order for an exact title match. If two tiles share a title, the first one
// wins; if none matches, the result is null.
SettingsTile *SettingsScreen::tile(const QString &title) const
{
    for (SettingsTile *tile : m_tiles) {
        if (tile->title() == title)
            return tile;
    }
    return nullptr;
}

void SettingsScreen::openPinDialog()
{
    // Each call makes a fresh dialog on this screen that deletes itself on close. Each Save press
    // sends both typed values to storePin, and the dialog closes only when that task yields true.
    auto *dialog = new PinDialog(*this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->submitThrough([this](QString pin, QString confirmation) {
        return storePin(std::move(pin), std::move(confirmation));
    });
    dialog->present();
}

QCoro::Task<bool> SettingsScreen::storePin(QString pin, QString confirmation)
{
    // pinProblem gives an empty string for a valid pair and a message otherwise. A message becomes
    // an error toast.
    if (const QString problem = core::SettingsController::pinProblem(pin, confirmation);
        !problem.isEmpty()) {
        m_ports.toaster.showError(problem, core::Toast::Role::Error);
        // false keeps the PIN dialog open and lets the user type again.
        co_return false;
    }
    // The controller outlives this screen; it says in a toast how storing went.
    auto storing = m_settings.setPin(std::move(pin));
    const bool stored = co_await storing;
    co_return stored;
}

void SettingsScreen::openBackupDialog()
{
    auto *dialog = new BackupDialog(*this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

void SettingsScreen::openAboutDialog()
{
    auto *dialog = new AboutDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike the overlay dialogs, this one takes the screen as a parent pointer and is shown with
    // open().
    dialog->open();
}

QCoro::Task<> SettingsScreen::askClearAll()
{
    // Returns at once while a clearing is running or when no DataReset was given.
    if (m_clearing || !m_reset)
        co_return;
    // The screen may be destroyed while the prompt or the clearing is awaited; self is then null
    // and no member is touched.
    QPointer<SettingsScreen> self(this);
    auto *prompt = new ClearDataPrompt(*this);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    auto answering = prompt->answer();
    const int answer = co_await answering;
    // m_clearing is checked again because a second call can open its own prompt while this one
    // waits. Once one prompt is accepted, accepting the other does nothing.
    if (!self || answer != QDialog::Accepted || m_clearing)
        co_return;
    m_clearing = true;
    // The local copy keeps the DataReset alive in the coroutine frame, even if the screen and its
    // m_reset are gone before the clearing ends.
    const std::shared_ptr<core::DataReset> reset = m_reset;
    auto clearing = reset->clearEverything();
    co_await clearing;
    // Only a screen that still exists has a flag to reset.
    if (self)
        m_clearing = false;
}

QCoro::Task<> SettingsScreen::askMoveToVault()
{
    // m_askingMove is set before the await, so a second tap while the question is open returns
    // here.
    if (m_askingMove || !m_secretsPlace || !m_dialogs)
        co_return;
    m_askingMove = true;
    QPointer<SettingsScreen> self(this);
    auto asking = m_dialogs->confirm(
        QStringLiteral("Move secrets to a vault file?"),
        QStringLiteral("Corvane moves your saved passwords and your sign-in from the desktop "
                       "keyring to its own encrypted vault file at the next start. It asks you "
                       "for a master password then, checks each secret in the vault file, and "
                       "only then deletes its entry from the keyring."),
        QStringLiteral("Move at next start"),
        QStringLiteral("Cancel"));
    const bool move = co_await asking;
    if (!self)
        co_return;
    // The flag is cleared before the answer is acted on, so after Cancel the tile can ask again.
    m_askingMove = false;
    if (!move)
        co_return;
    // requestVaultMove records the move for the next start. On failure, the toast names the marker
    // file that could not be written.
    if (m_secretsPlace->requestVaultMove()) {
        m_ports.toaster.showSuccess(QStringLiteral("Your secrets move to a vault file at the "
                                                   "next start"),
                                    core::Toast::Role::Success);
    } else {
        m_ports.toaster.showError(QStringLiteral("Cannot remember the move: %1 cannot be written")
                                      .arg(m_secretsPlace->markerPath()),
                                  core::Toast::Role::Error);
    }
}

} // namespace corvane::ui
