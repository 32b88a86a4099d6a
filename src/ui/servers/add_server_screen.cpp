/*
 * Builds the page that adds or edits an SSH server: name, host, port, username, and one of three
 * credential modes (password, a private key with optional passphrase, or the SSH agent). The
 * widgets only collect input. draft() copies every field into a ServerDraft, which
 * core::ServerForm tests or saves, and the form's isBusyChanged drives setBusy, which locks the
 * controls and shows an overlay. The card is centred and width-capped on wide windows and fills
 * the width on narrow ones. Port sits beside username only while the card is wide enough. Event
 * filters on the card and its holder keep both rules in step with resizes, and field icons are
 * recoloured whenever the theme changes.
 */
#include "ui/servers/add_server_screen.h"

#include "core/app/navigator.h"
#include "core/servers/server_controller.h"
#include "core/servers/server_form.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/busy_overlay.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/toggle_switch.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// The same margin is used for the page's side padding and in fitCard's width arithmetic, so the
// two always agree.
constexpr int narrowMargin = Spacing::l;
// The private key box is sized to show this many lines of text.
constexpr int keyLines = 5;
// The font's "settings_ethernet", a port between brackets; MaterialIcon has no name for it.
constexpr auto portGlyph = static_cast<MaterialIcon>(0xe8be);

QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *caption = new QLabel(label, box);
    // The caption's name is derived from the field's, for example "hostField" gives
    // "hostFieldLabel".
    caption->setObjectName(field->objectName() + QStringLiteral("Label"));
    QFont font = caption->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    caption->setBuddy(field);
    // A field draws its icons as buttons named after their actions: a bare icon takes the
    // field's name rather than being announced as a button without one.
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        // The password field's eye action also has no text yet at this point and so is named
        // "Password" here; setPasswordHidden replaces its text later in construction.
        for (QAction *action : edit->actions()) {
            if (action->text().isEmpty())
                action->setText(label);
        }
    }
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

// A switch with its caption on the left; the caption names the switch for screen readers.
QBoxLayout *switchRowFor(QAbstractButton *toggle,
                         const QString &caption,
                         const char *captionName,
                         QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(captionName));
    QFont strong = label->font();
    strong.setPixelSize(14);
    strong.setWeight(QFont::DemiBold);
    label->setFont(strong);
    label->setBuddy(toggle);
    // The toggle also carries the caption as its accessible name, not only through the buddy link.
    toggle->setAccessibleName(caption);
    auto *row = new QHBoxLayout;
    // The stretch pushes the switch to the right edge.
    row->addWidget(label, 1);
    row->addWidget(toggle);
    return row;
}

} // namespace

AddServerScreen::AddServerScreen(core::ServerController &controller,
                                 core::EncryptionService &vault,
                                 core::Navigator &navigator,
                                 core::Toaster &toaster,
                                 const QVariant &argument,
                                 QWidget *parent)
    : QWidget(parent)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("addServerScreen"));
    // A valid, non-null argument is taken as the id of the server to edit; a default QVariant
    // means adding a new server.
    const bool editMode = argument.isValid() && !argument.isNull();
    m_form = new core::ServerForm(controller,
                                  vault,
                                  navigator,
                                  toaster,
                                  editMode,
                                  editMode ? controller.getServerById(argument.toString())
                                           : std::nullopt,
                                  this);
    connect(m_form, &core::ServerForm::isBusyChanged, this, &AddServerScreen::setBusy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No horizontal scrolling: the card's width is fitted to the viewport instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    column->addWidget(scroll, 1);

    m_overlay = new BusyOverlay(*this, QStringLiteral("Please wait..."));
    // fillFromRecord may turn on the agent switch, so it runs before showCredentials decides which
    // secret boxes are visible.
    fillFromRecord();
    showCredentials();
    // Hiding the password here also gives the eye action its text and draws every field icon for
    // the first time.
    setPasswordHidden(true);
}

AddServerScreen::~AddServerScreen() = default;

QWidget *AddServerScreen::buildAppBar()
{
    auto *bar = new PageHeader(isEditMode() ? QStringLiteral("Edit Server")
                                            : QStringLiteral("Add Server"),
                               PageHeader::Back::shown,
                               this);
    bar->setSpacing(Spacing::s);
    bar->setTrailingMargin(Spacing::l);
    connect(bar, &PageHeader::backClicked, this, [this] { m_navigator.back(); });
    m_title = bar->titleLabel();
    return bar;
}

QLineEdit *AddServerScreen::addField(const char *name,
                                     MaterialIcon glyph,
                                     const QString &hint,
                                     QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(hint);
    field->setMinimumHeight(40);
    // Each leading action starts without an icon and is kept with its glyph, so refreshIcons can
    // draw it in the current theme's colour.
    m_fieldIcons.append({field->addAction(QIcon(), QLineEdit::LeadingPosition), glyph});
    return field;
}

QWidget *AddServerScreen::buildForm()
{
    m_cardHolder = new QWidget;
    m_cardHolder->setObjectName(QStringLiteral("formPage"));
    m_card = new QFrame(m_cardHolder);
    m_card->setObjectName(QStringLiteral("formCard"));
    m_card->setProperty("card", true);
    // Both filters feed eventFilter: the holder's resizes refit the card, and the card's resizes
    // move the port row.
    m_card->installEventFilter(this);
    m_cardHolder->installEventFilter(this);

    auto *icon = new GlyphTile(MaterialIcon::dns, 64, GlyphTile::Fill::soft, m_card);
    icon->setObjectName(QStringLiteral("formIcon"));
    m_name = addField(
        "serverNameField", MaterialIcon::dns, QStringLiteral("e.g., Production Server"), m_card);
    m_host = addField("hostField",
                      MaterialIcon::globe,
                      QStringLiteral("e.g., 192.168.1.100 or example.com"),
                      m_card);
    m_port = addField("portField", portGlyph, QStringLiteral("22"), m_card);
    // Digits-only is only a hint to input methods; the port is still read as text into the draft.
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    m_username = addField(
        "usernameField", MaterialIcon::person, QStringLiteral("e.g., root or admin"), m_card);

    // Port and username share the row 1:2. eventFilter flips its direction to stack them on a
    // narrow card.
    m_portRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_portRow->setSpacing(Spacing::l);
    m_portRow->addWidget(labelled(QStringLiteral("Port"), m_port, m_card), 1);
    m_portRow->addWidget(labelled(QStringLiteral("Username"), m_username, m_card), 2);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    column->setSpacing(Spacing::l);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(Spacing::xs);
    column->addWidget(labelled(QStringLiteral("Server Name"), m_name, m_card));
    column->addWidget(labelled(QStringLiteral("Host / IP Address"), m_host, m_card));
    column->addLayout(m_portRow);
    column->addWidget(buildCredentials(m_card));
    column->addSpacing(Spacing::xs);
    column->addWidget(buildButtons(m_card));
    column->addWidget(buildNote(m_card));

    auto *page = new QVBoxLayout(m_cardHolder);
    page->setContentsMargins(narrowMargin, Spacing::xl, narrowMargin, Spacing::xl);
    page->addWidget(m_card, 0, Qt::AlignHCenter | Qt::AlignTop);
    page->addStretch(1);
    return m_cardHolder;
}

QWidget *AddServerScreen::buildCredentials(QWidget *parent)
{
    auto *box = new QWidget(parent);
    m_useKey = new ToggleSwitch(box);
    m_useKey->setObjectName(QStringLiteral("keySwitch"));
    connect(m_useKey, &ToggleSwitch::toggled, this, &AddServerScreen::setUseKey);
    QBoxLayout *switchRow = switchRowFor(
        m_useKey, QStringLiteral("Private Key Authentication"), "keySwitchLabel", box);
    m_useAgent = new ToggleSwitch(box);
    m_useAgent->setObjectName(QStringLiteral("agentSwitch"));
    connect(m_useAgent, &ToggleSwitch::toggled, this, &AddServerScreen::setUseAgent);
    QBoxLayout *agentRow
        = switchRowFor(m_useAgent, QStringLiteral("Use SSH agent"), "agentSwitchLabel", box);
    m_agentNote = new QLabel(box);
    m_agentNote->setObjectName(QStringLiteral("agentNote"));
    m_agentNote->setProperty("role", QStringLiteral("caption"));
    m_agentNote->setWordWrap(true);

    m_password = addField("passwordField", MaterialIcon::lock, QString(), box);
    m_eye = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    connect(m_eye, &QAction::triggered, this, [this] { setPasswordHidden(!m_passwordHidden); });
    m_passwordBox = labelled(QStringLiteral("Password"), m_password, box);

    m_privateKey = new QPlainTextEdit(box);
    m_privateKey->setObjectName(QStringLiteral("privateKeyField"));
    m_privateKey->setPlaceholderText(
        QStringLiteral("Paste your private key here (e.g., RSA or ED25519)"));
    m_privateKey->setFont(AppTheme::monoFont(12));
    // Tab moves focus to the next field instead of inserting a tab into the key.
    m_privateKey->setTabChangesFocus(true);
    m_privateKey->setLineWrapMode(QPlainTextEdit::NoWrap);
    // For example, with a line spacing of 17, five lines take 85, plus 10, plus twice the document
    // margin (8 at Qt's default of 4), for a fixed height of 103.
    const int lines = QFontMetrics(m_privateKey->font()).lineSpacing() * keyLines;
    m_privateKey->setFixedHeight(lines + 2 * (4 + 1)
                                 + 2 * int(m_privateKey->document()->documentMargin()));
    m_passphrase = addField("passphraseField", MaterialIcon::vpnKey, QString(), box);
    m_passphrase->setEchoMode(QLineEdit::Password);
    m_keyBox = new QWidget(box);
    auto *keyColumn = new QVBoxLayout(m_keyBox);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(Spacing::l);
    keyColumn->addWidget(labelled(QStringLiteral("Private Key"), m_privateKey, m_keyBox));
    keyColumn->addWidget(
        labelled(QStringLiteral("Private Key Passphrase (Optional)"), m_passphrase, m_keyBox));

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, Spacing::xs, 0, 0);
    column->setSpacing(Spacing::l);
    column->addLayout(switchRow);
    column->addLayout(agentRow);
    column->addWidget(m_agentNote);
    column->addWidget(m_passwordBox);
    column->addWidget(m_keyBox);
    return box;
}

QWidget *AddServerScreen::buildButtons(QWidget *parent)
{
    auto *row = new QWidget(parent);
    m_test = new BusyButton(MaterialIcon::networkCheck, QStringLiteral("Test Connection"), row);
    m_test->setObjectName(QStringLiteral("testButton"));
    m_save = new ActionButton(isEditMode() ? MaterialIcon::save : MaterialIcon::add,
                              isEditMode() ? QStringLiteral("Update Server")
                                           : QStringLiteral("Add Server"),
                              ActionButton::Kind::primary,
                              row);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    // The cast gives both entries one type, so the braced list deduces as QPushButton pointers.
    for (QPushButton *button : {static_cast<QPushButton *>(m_test), m_save})
        button->setMinimumHeight(44);
    connect(m_test, &QPushButton::clicked, this, [this] { testConnection(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Enter in any one-line field saves, as it would in a dialog; never while busy.
    for (QLineEdit *field : {m_name, m_host, m_port, m_username, m_password, m_passphrase}) {
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (!m_busy)
                save();
        });
    }
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::m);
    layout->addWidget(m_test, 1);
    layout->addWidget(m_save, 1);
    return row;
}

QWidget *AddServerScreen::buildNote(QWidget *parent)
{
    // One label, so the lock glyph wraps along with the words on a narrow card.
    m_note = new QLabel(parent);
    m_note->setObjectName(QStringLiteral("securityNote"));
    m_note->setProperty("role", QStringLiteral("caption"));
    m_note->setTextFormat(Qt::RichText);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    // The lock glyph is set in the icon font inside a span, and the non-breaking space keeps it
    // attached to the first word when the text wraps.
    m_note->setText(QStringLiteral("<span style=\"font-family:'%1'\">%2</span>&nbsp;%3")
                        .arg(Icons::fontFamily(), Icons::text(MaterialIcon::lock), noteText()));
    return m_note;
}

QString AddServerScreen::noteText()
{
    return QStringLiteral("Credentials are securely stored using platform encryption.");
}

void AddServerScreen::fillFromRecord()
{
    // The default port is set before the record check: add mode starts at 22, and edit mode
    // overwrites it with the record's port.
    m_port->setText(QStringLiteral("22"));
    const std::optional<core::ServerModel> &record = m_form->record();
    if (!record)
        return;
    m_name->setText(record->name);
    m_host->setText(record->host);
    m_port->setText(QString::number(record->port));
    m_username->setText(record->username);
    // Checking the switch emits toggled when the state changes, which runs setUseAgent and
    // disables the key switch.
    m_useAgent->setChecked(m_form->recordUsesAgent());
}

bool AddServerScreen::isEditMode() const
{
    return m_form->isEditMode();
}

core::ServerDraft AddServerScreen::draft() const
{
    // Every field is copied whatever is visible. With the agent on, the hidden password, key and
    // passphrase text still go into the draft, and ServerForm decides what to use.
    core::ServerDraft draft;
    draft.name = m_name->text();
    draft.host = m_host->text();
    draft.port = m_port->text();
    draft.username = m_username->text();
    draft.useKey = m_useKey->isChecked();
    draft.useAgent = m_useAgent->isChecked();
    draft.password = m_password->text();
    draft.privateKey = m_privateKey->toPlainText();
    draft.passphrase = m_passphrase->text();
    return draft;
}

QString AddServerScreen::title() const
{
    return m_title->text();
}

bool AddServerScreen::portBesideUsername() const
{
    // Reports the direction eventFilter last set, not a value worked out from the current width.
    return m_portRow->direction() == QBoxLayout::LeftToRight;
}

// The new state is read back from the switch, so the argument is unused.
void AddServerScreen::setUseKey(bool)
{
    showCredentials();
}

void AddServerScreen::setUseAgent(bool)
{
    showCredentials();
    // The key switch keeps its position, to come back to when the agent is turned off.
    m_useKey->setEnabled(!m_busy && !m_useAgent->isChecked());
}

// The agent needs no secret from this page: both secret boxes go, and a note says which agent
// the login will use, or that none runs.
void AddServerScreen::showCredentials()
{
    const bool agent = m_useAgent->isChecked();
    const bool key = m_useKey->isChecked();
    // Agent on shows only the note. Agent off with key on shows the key box. Both off show the
    // password box.
    m_passwordBox->setVisible(!agent && !key);
    m_keyBox->setVisible(!agent && key);
    m_agentNote->setVisible(agent);
    if (!agent)
        return;
    // The variable is read each time the agent mode is shown, so the note reflects the environment
    // at that moment.
    const QString socket = qEnvironmentVariable("SSH_AUTH_SOCK");
    m_agentNote->setText(
        socket.isEmpty()
            ? QStringLiteral("No SSH agent is running: SSH_AUTH_SOCK is not set. "
                             "Start one and add your key with ssh-add.")
            : QStringLiteral("Logs in with the keys of the SSH agent at %1.").arg(socket));
}

void AddServerScreen::setPasswordHidden(bool hidden)
{
    m_passwordHidden = hidden;
    m_password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The field draws the action as a button named after the action's text.
    m_eye->setText(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    m_eye->setToolTip(m_eye->text());
    refreshIcons();
}

void AddServerScreen::setBusy(bool busy)
{
    // m_busy is also read by the Enter handlers and by setUseAgent, so it must be set before
    // either can run.
    m_busy = busy;
    // After a busy phase ends, the key switch stays disabled if the agent is on.
    m_useKey->setEnabled(!busy && !m_useAgent->isChecked());
    m_useAgent->setEnabled(!busy);
    m_save->setEnabled(!busy);
    m_test->setEnabled(!busy);
    m_test->setBusy(busy);
    m_overlay->setBusy(busy);
}

QCoro::Task<> AddServerScreen::testConnection()
{
    // The form's task is returned so a caller can await it; the button handlers discard it.
    return m_form->testConnection(draft());
}

QCoro::Task<> AddServerScreen::save()
{
    return m_form->save(draft());
}

void AddServerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCard();
}

bool AddServerScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The holder can change width inside the scroll area without this widget resizing, for
    // instance when the vertical scroll bar appears, so it refits the card too.
    if (watched == m_cardHolder && event->type() == QEvent::Resize)
        fitCard();
    if (watched == m_card && event->type() == QEvent::Resize) {
        // The choice rests on the card's own width, which fitCard sets, not on the window's.
        const auto direction
            = m_card->width() >= sideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is only set when it differs, so a resize that keeps the same arrangement
        // causes no relayout.
        if (m_portRow->direction() != direction)
            m_portRow->setDirection(direction);
    }
    return QWidget::eventFilter(watched, event);
}

bool AddServerScreen::event(QEvent *event)
{
    // The base class handles the event first; the icons are redrawn after that and the base result
    // is returned unchanged.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshIcons();
    return handled;
}

void AddServerScreen::fitCard()
{
    const int available = m_cardHolder->width() - 2 * narrowMargin;
    // available is the holder's width minus both side margins. Above centredAbove the card is
    // capped at maxCardWidth and centred; at or below it, it fills available. qMax(0, …) keeps the
    // width from going negative when the holder is narrower than its margins.
    const int cardWidth = width() > centredAbove ? qMin(maxCardWidth, available) : available;
    m_card->setFixedWidth(qMax(0, cardWidth));
}

void AddServerScreen::refreshIcons()
{
    const ThemeColors colors = ThemeColors::of(*this);
    for (const auto &[action, glyph] : std::as_const(m_fieldIcons))
        action->setIcon(Icons::icon(glyph, colors.muted));
    // The eye shows "visibility" while the password is hidden, matching its "Show password" text.
    if (m_eye)
        m_eye->setIcon(
            Icons::icon(m_passwordHidden ? MaterialIcon::visibility : MaterialIcon::visibilityOff,
                        colors.muted));
}

} // namespace corvane::ui
