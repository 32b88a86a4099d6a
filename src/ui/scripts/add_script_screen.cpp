/*
 * Shows a full-page form for creating a script template or editing one passed in. The constructor
 * builds an app bar and a scrolling form of four section cards. It then calls fill with the given
 * script, or with a blank one set to the default server type. Picking a server type in the combo
 * box copies its preset build command and output fields. save checks the required fields and sends
 * draft() to the controller's add or update call; on success it closes the dialog and shows a
 * toast. applyColours tints the section titles and icons, and runs again on palette changes.
 */
#include "ui/scripts/add_script_screen.h"

#include "core/app/system_clock.h"
#include "core/app/toaster.h"
#include "core/scripts/script_controller.h"
#include "core/scripts/script_server_type.h"
#include "ui/scripts/script_accent.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace corvane::ui {

namespace {

using namespace std::chrono_literals;

constexpr auto rocketGlyph = static_cast<MaterialIcon>(0xeba5);   // "rocket_launch"
constexpr auto settingsGlyph = static_cast<MaterialIcon>(0xe8b8); // "settings"
constexpr auto syncGlyph = static_cast<MaterialIcon>(0xe627);     // "sync"

} // namespace

AddScriptScreen::AddScriptScreen(QWidget &host,
                                 core::ScriptController &controller,
                                 core::Toaster &toaster,
                                 std::optional<core::ScriptTemplateModel> script,
                                 std::shared_ptr<const core::Clock> clock)
    : OverlayDialog(host, Placement::fullPage)
    , m_controller(controller)
    , m_toaster(toaster)
    , m_original(std::move(script))
    , m_clock(core::SystemClock::orDefault(std::move(clock)))
{
    setObjectName(QStringLiteral("addScriptScreen"));
    panelLayout()->setSpacing(0);
    // The app bar and form must exist before setFocusWidget and fill, which both use widgets they
    // create.
    panelLayout()->addWidget(buildAppBar());
    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("formScroll"));
    // A resizable widget makes the page track the viewport's width, and with the horizontal bar
    // off only vertical scrolling happens.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    panelLayout()->addWidget(scroll, 1);
    setFocusWidget(m_name);

    // A new script starts blank apart from the default server type key.
    core::ScriptTemplateModel initial;
    initial.serverType = core::ScriptServerType::defaultKey;
    fill(m_original.value_or(initial));
    applyColours();
}

AddScriptScreen::~AddScriptScreen() = default;

QWidget *AddScriptScreen::buildAppBar()
{
    auto *bar = new PageHeader(isEditMode() ? QStringLiteral("Edit Script")
                                            : QStringLiteral("Create Script"),
                               PageHeader::Back::none,
                               panel());
    bar->setSpacing(Spacing::s);
    bar->setTrailingMargin(Spacing::l);
    m_title = bar->titleLabel();
    m_cancel = new ActionButton(
        MaterialIcon::close, QStringLiteral("Cancel"), ActionButton::Kind::outlined, bar);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new ActionButton(isEditMode() ? MaterialIcon::save : MaterialIcon::add,
                              isEditMode() ? QStringLiteral("Update") : QStringLiteral("Create"),
                              ActionButton::Kind::primary,
                              bar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is not kept. Instead, save's own m_saving and result checks stop a second
    // run while one is pending.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bar->addAction(m_cancel);
    bar->addAction(m_save);
    return bar;
}

QLineEdit *AddScriptScreen::lineEdit(const char *name, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(40);
    // Pressing Return in any field made here starts a save.
    connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    return edit;
}

QWidget *
AddScriptScreen::field(const QString &label, QWidget *input, QWidget *parent, const QString &note)
{
    auto *box = new QWidget(parent);
    auto *caption = new QLabel(label, box);
    // The caption is named after its input, so nameField gives nameFieldLabel, and a note gives
    // nameFieldNote.
    caption->setObjectName(input->objectName() + QStringLiteral("Label"));
    QFont font = caption->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    // The buddy lets the caption's mnemonic focus the input, and the input's accessible name
    // repeats the label.
    caption->setBuddy(input);
    input->setAccessibleName(label);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(input);
    if (!note.isEmpty()) {
        auto *hint = new QLabel(note, box);
        hint->setObjectName(input->objectName() + QStringLiteral("Note"));
        hint->setProperty("role", QStringLiteral("caption"));
        column->addWidget(hint);
    }
    return box;
}

QWidget *
AddScriptScreen::section(const QString &title, QWidget *icon, QWidget *parent, QVBoxLayout *&body)
{
    // Returns the card and hands its content layout back through body for the caller to add fields
    // to. That layout already holds the icon and heading row.
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setProperty("card", true);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    QFont font = heading->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    // Headings and icons are kept so that applyColours can tint them after each palette change.
    m_sectionTitles << heading;
    icon->setParent(card);
    // The heading row is added to body first, so every field appears below it.
    auto *head = new QHBoxLayout;
    head->setSpacing(Spacing::s);
    head->addWidget(icon);
    head->addWidget(heading, 1);
    body = new QVBoxLayout(card);
    body->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    body->setSpacing(Spacing::m);
    body->addLayout(head);
    return card;
}

QWidget *AddScriptScreen::buildForm()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("formPage"));
    auto *form = new QWidget(page);
    form->setObjectName(QStringLiteral("scriptForm"));
    form->setMaximumWidth(maxFormWidth);

    const auto sectionIcon = [this](MaterialIcon glyph) {
        auto *icon = new QLabel;
        // The glyph is stored on the label because the pixmap is drawn later by applyColours, once
        // the theme colour is known.
        icon->setProperty("glyph", QVariant::fromValue(static_cast<uint>(glyph)));
        m_sectionIcons << icon;
        return icon;
    };

    m_name = lineEdit("nameField", QStringLiteral("e.g., Deploy My App"), form);
    m_url
        = lineEdit("urlField", QStringLiteral("https://github.com/username/repository.git"), form);
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_token = lineEdit("tokenField", QStringLiteral("For private repositories"), form);
    m_token->setEchoMode(QLineEdit::Password);
    m_branch = lineEdit("branchField", QStringLiteral("main"), form);
    QVBoxLayout *basic = nullptr;
    QWidget *basicCard = section(
        QStringLiteral("Basic Information"), sectionIcon(MaterialIcon::info), form, basic);
    basic->addWidget(field(QStringLiteral("Script Name *"), m_name, basicCard));
    basic->addWidget(field(QStringLiteral("GitHub URL *"), m_url, basicCard));
    basic->addWidget(field(QStringLiteral("GitHub Token"),
                           m_token,
                           basicCard,
                           QStringLiteral("Optional - Only needed for private repos")));
    basic->addWidget(field(QStringLiteral("Branch"), m_branch, basicCard));

    m_serverType = new QComboBox(form);
    m_serverType->setObjectName(QStringLiteral("serverTypeField"));
    m_serverType->setMinimumHeight(40);
    for (const core::ScriptServerType &type : core::ScriptServerType::all())
        m_serverType->addItem(type.label, type.key);
    m_buildCommand
        = lineEdit("buildCommandField", QStringLiteral("Command to build your app"), form);
    m_outputPath
        = lineEdit("outputPathField", QStringLiteral("Where build artifacts are generated"), form);
    m_outputFile = lineEdit("outputFileField", QStringLiteral("Name of the built file"), form);
    QVBoxLayout *build = nullptr;
    QWidget *buildCard = section(
        QStringLiteral("Build Configuration"), sectionIcon(MaterialIcon::build), form, build);
    build->addWidget(field(QStringLiteral("Server Type *"), m_serverType, buildCard));
    build->addWidget(field(QStringLiteral("Build Command *"), m_buildCommand, buildCard));
    auto *outputs = new QHBoxLayout;
    outputs->setSpacing(Spacing::m);
    outputs->addWidget(field(QStringLiteral("Output Path *"), m_outputPath, buildCard), 1);
    outputs->addWidget(field(QStringLiteral("Output File *"), m_outputFile, buildCard), 1);
    build->addLayout(outputs);

    m_deployPath
        = lineEdit("deployPathField", QStringLiteral("C:\\deploy\\myapp or /var/www/myapp"), form);
    QVBoxLayout *deploy = nullptr;
    QWidget *deployCard = section(
        QStringLiteral("Deployment Configuration"), sectionIcon(rocketGlyph), form, deploy);
    deploy->addWidget(field(QStringLiteral("Deploy Path *"), m_deployPath, deployCard));

    QVBoxLayout *pm2 = nullptr;
    QWidget *pm2Card
        = section(QStringLiteral("PM2 Process Manager"), sectionIcon(syncGlyph), form, pm2);
    m_pm2 = new ToggleSwitch(pm2Card);
    m_pm2->setObjectName(QStringLiteral("pm2Switch"));
    m_pm2->setAccessibleName(QStringLiteral("Enable PM2 Integration"));
    auto *switchTitle = new QLabel(QStringLiteral("Enable PM2 Integration"), pm2Card);
    switchTitle->setObjectName(QStringLiteral("pm2SwitchLabel"));
    switchTitle->setBuddy(m_pm2);
    auto *switchNote
        = new QLabel(QStringLiteral("Automatically restart PM2 after deployment"), pm2Card);
    switchNote->setProperty("role", QStringLiteral("caption"));
    auto *switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    switchTexts->addWidget(switchTitle);
    switchTexts->addWidget(switchNote);
    auto *switchRow = new QHBoxLayout;
    switchRow->addLayout(switchTexts, 1);
    switchRow->addWidget(m_pm2, 0, Qt::AlignVCenter);
    pm2->addLayout(switchRow);
    m_pm2Fields = new QWidget(pm2Card);
    m_pm2Fields->setObjectName(QStringLiteral("pm2Fields"));
    m_processId = lineEdit("processIdField", QStringLiteral("e.g., 0, 1, 2"), m_pm2Fields);
    m_appName = lineEdit("appNameField", QStringLiteral("e.g., my-app"), m_pm2Fields);
    auto *pm2Row = new QHBoxLayout(m_pm2Fields);
    pm2Row->setContentsMargins(0, 0, 0, 0);
    pm2Row->setSpacing(Spacing::m);
    pm2Row->addWidget(field(QStringLiteral("Process ID"), m_processId, m_pm2Fields), 1);
    pm2Row->addWidget(field(QStringLiteral("App Name"), m_appName, m_pm2Fields), 1);
    pm2->addWidget(m_pm2Fields);
    // The PM2 fields start hidden and then follow the switch, including when fill sets it.
    m_pm2Fields->setVisible(false);
    connect(m_pm2, &QAbstractButton::toggled, m_pm2Fields, &QWidget::setVisible);
    // activated fires only on a user's choice, so fill's setCurrentIndex does not overwrite build
    // fields loaded from a saved script.
    connect(m_serverType, &QComboBox::activated, this, &AddScriptScreen::pickServerType);

    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::l);
    for (QWidget *card : {basicCard, buildCard, deployCard, pm2Card})
        column->addWidget(card);

    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // Stretch factors of 1, 100 and 1 give the form nearly all the width. Once the form reaches
    // maxFormWidth, the side stretches take the rest and centre it.
    centre->addWidget(form, 100);
    centre->addStretch(1);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addLayout(centre);
    // The outer stretch keeps a short form at the top of the scroll area.
    outer->addStretch(1);
    return page;
}

void AddScriptScreen::fill(const core::ScriptTemplateModel &script)
{
    m_name->setText(script.name);
    m_url->setText(script.githubUrl);
    // Optional fields that the script lacks clear their edits.
    m_token->setText(script.githubToken.value_or(QString()));
    m_branch->setText(script.branch);
    const int index = m_serverType->findData(script.serverType);
    if (index >= 0) {
        m_serverType->setCurrentIndex(index);
    } else {
        // A kind read from elsewhere that the form does not offer stays as it was.
        m_serverType->addItem(script.serverType, script.serverType);
        m_serverType->setCurrentIndex(m_serverType->count() - 1);
    }
    m_buildCommand->setText(script.buildCommand);
    m_outputPath->setText(script.buildOutputPath);
    m_outputFile->setText(script.outputFileName);
    m_deployPath->setText(script.deployPath);
    m_pm2->setChecked(script.usePm2);
    m_processId->setText(script.pm2ProcessId.value_or(QString()));
    m_appName->setText(script.pm2AppName.value_or(QString()));
    // The cursor goes to 0 so that long texts show their start rather than their end.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setCursorPosition(0);
}

void AddScriptScreen::pickServerType(int index)
{
    // The index comes from activated, so its item data is the chosen key.
    const core::ScriptServerType *type
        = core::ScriptServerType::find(m_serverType->itemData(index).toString());
    // A key with no preset, such as one that fill appended, leaves the build fields as they are.
    if (!type)
        return;
    m_buildCommand->setText(type->buildCommand);
    m_outputPath->setText(type->outputPath);
    m_outputFile->setText(type->outputFile);
}

QString AddScriptScreen::title() const
{
    return m_title->text();
}

core::ScriptTemplateModel AddScriptScreen::draft() const
{
    core::ScriptTemplateModel script;
    // Editing keeps the original id and creation time; a new script is stamped with the injected
    // clock's current time.
    if (m_original) {
        script.id = m_original->id;
        script.createdAt = m_original->createdAt;
    } else {
        script.createdAt = core::IsoDateTime::now(*m_clock);
    }
    script.name = m_name->text();
    script.githubUrl = m_url->text();
    // An empty token stays unset rather than being stored as an empty string.
    if (!m_token->text().isEmpty())
        script.githubToken = m_token->text();
    script.branch = m_branch->text();
    script.serverType = m_serverType->currentData().toString();
    script.buildCommand = m_buildCommand->text();
    script.buildOutputPath = m_outputPath->text();
    script.outputFileName = m_outputFile->text();
    script.deployPath = m_deployPath->text();
    script.usePm2 = m_pm2->isChecked();
    // The PM2 id and name are taken only while the switch is on, even if the hidden fields still
    // hold text.
    if (script.usePm2) {
        script.pm2ProcessId = m_processId->text();
        script.pm2AppName = m_appName->text();
    }
    return script;
}

QCoro::Task<> AddScriptScreen::save()
{
    // Ignores a second call while an earlier one is awaiting the controller, and any call after
    // the dialog was accepted.
    if (m_saving || result() == QDialog::Accepted)
        co_return;
    // Only the name, URL and deploy path block saving; an empty one shows a three-second error
    // toast.
    if (m_name->text().isEmpty() || m_url->text().isEmpty() || m_deployPath->text().isEmpty()) {
        m_toaster.show(core::Toast{QStringLiteral("Error"),
                                   QStringLiteral("Please fill all required fields"),
                                   core::Toast::Position::Bottom,
                                   core::Toast::Role::Error,
                                   3s});
        co_return;
    }
    // A URL without github.com only triggers a warning; saving goes on.
    if (!m_url->text().contains(QStringLiteral("github.com"), Qt::CaseInsensitive))
        m_toaster.show(core::Toast{QStringLiteral("Warning"),
                                   QStringLiteral("Please enter a valid GitHub URL"),
                                   core::Toast::Position::Bottom,
                                   core::Toast::Role::Warning});

    // The dialog can be destroyed while the controller call is awaited. So self is checked
    // afterwards, and the toaster and the mode are copied into locals before the await.
    QPointer<AddScriptScreen> self(this);
    core::Toaster &toaster = m_toaster;
    const bool editing = isEditMode();
    m_saving = true;
    // The button is disabled while saving so it cannot start another call.
    m_save->setEnabled(false);
    bool saved = false;
    if (editing) {
        auto updating = m_controller.updateScript(draft());
        saved = co_await updating;
    } else {
        auto adding = m_controller.addScript(draft());
        saved = co_await adding;
    }
    // Only a dialog that still exists is re-enabled, so that a later save can run.
    if (self) {
        m_saving = false;
        m_save->setEnabled(true);
    }
    // A failed save keeps the dialog open with its input and shows no success toast.
    if (!saved)
        co_return;
    // The dialog is accepted only if it still exists and is shown. The success toast goes out
    // either way, through the local reference.
    if (self && isVisible())
        accept();
    toaster.show(core::Toast{QStringLiteral("Success"),
                             editing ? QStringLiteral("Script updated successfully")
                                     : QStringLiteral("Script created successfully"),
                             core::Toast::Position::Bottom,
                             core::Toast::Role::Success});
}

void AddScriptScreen::changeEvent(QEvent *event)
{
    OverlayDialog::changeEvent(event);
    // Colours are recomputed after the base class has handled a palette change.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void AddScriptScreen::applyColours()
{
    const QColor green = scriptGreen(ThemeColors::of(*this));
    // Titles are recoloured by style sheet, and icons are redrawn at 22 px from the glyph stored
    // on each label.
    for (QLabel *title : std::as_const(m_sectionTitles))
        title->setStyleSheet(QStringLiteral("color: %1;").arg(green.name()));
    for (QLabel *icon : std::as_const(m_sectionIcons))
        icon->setPixmap(Icons::pixmap(static_cast<MaterialIcon>(icon->property("glyph").toUInt()),
                                      green,
                                      22,
                                      devicePixelRatioF()));
}

} // namespace corvane::ui
