/*
 * Builds the centred dialog shown after a script upload. It has a check icon and title row, the
 * upload's command in a dark, selectable monospace box, the remote path and server name as
 * captions, and three buttons whose arrangement depends on the host's width. Each button stores
 * its Choice and then accepts the dialog, so a caller reads choice() once it has closed. Only
 * choose() writes the choice, so a dialog closed any other way keeps the default Choice::close.
 * Colours are applied once on construction and again after every palette change.
 */
#include "ui/scripts/script_uploaded_dialog.h"

#include "ui/scripts/script_accent.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Plain-text format shows a command, path or server name that contains markup literally instead of
// rendering it. Word wrap lets a long remote path break across lines.
QLabel *plainLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The command label starts without a parent and is moved into the command box once that box's
// layout is built below. Every other widget is a child of the panel from the start.
ScriptUploadedDialog::ScriptUploadedDialog(QWidget &host, const core::ScriptUploadResult &result)
    : OverlayDialog(host, Placement::centered)
    , m_check(new QLabel(panel()))
    , m_command(plainLabel(result.command, "commandText", nullptr))
    , m_commandBox(new QFrame(panel()))
    , m_close(new QPushButton(QStringLiteral("Close"), panel()))
    , m_copy(new QPushButton(QStringLiteral("Copy Command"), panel()))
    , m_shortcut(new ActionButton(MaterialIcon::bolt,
                                  QStringLiteral("Create Shortcut"),
                                  ActionButton::Kind::primary,
                                  panel()))
{
    setObjectName(QStringLiteral("scriptUploadedDialog"));
    setCardWidth(520);
    m_check->setObjectName(QStringLiteral("checkIcon"));
    m_check->setAccessibleName(QStringLiteral("Uploaded"));
    auto *title = new DialogTitle(QStringLiteral("Script Uploaded!"), panel());
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    auto *head = new QHBoxLayout;
    head->setSpacing(Spacing::s);
    head->addWidget(m_check);
    head->addWidget(title, 1);

    auto *intro = plainLabel(
        QStringLiteral("Run this command on your server terminal:"), "introText", panel());
    m_commandBox->setObjectName(QStringLiteral("commandBox"));
    m_command->setParent(m_commandBox);
    m_command->setFont(AppTheme::monoFont(13));
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_command->setAccessibleName(QStringLiteral("Command"));
    auto *boxLayout = new QVBoxLayout(m_commandBox);
    boxLayout->setContentsMargins(Spacing::m, Spacing::m, Spacing::m, Spacing::m);
    boxLayout->addWidget(m_command);

    auto *location = plainLabel(
        QStringLiteral("Script location: ") + result.remotePath, "locationText", panel());
    location->setProperty("role", QStringLiteral("caption"));
    auto *server
        = plainLabel(QStringLiteral("Server: ") + result.serverName, "serverText", panel());
    server->setProperty("role", QStringLiteral("caption"));

    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setProperty("kind", QStringLiteral("text"));
    m_copy->setObjectName(QStringLiteral("copyCommandButton"));
    m_copy->setProperty("kind", QStringLiteral("outlined"));
    m_shortcut->setObjectName(QStringLiteral("createShortcutButton"));
    // Three buttons side by side need a card of desktop width; a phone stacks them.
    QBoxLayout *buttons = nullptr;
    // On a host at least stackedBelow (560) wide, the buttons sit in one row, pushed right by the
    // leading stretch, with Close first. On a narrower host, for example 400 wide, they stack with
    // Create Shortcut on top and Close at the bottom.
    if (host.width() >= stackedBelow) {
        buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_close);
        buttons->addWidget(m_copy);
        buttons->addWidget(m_shortcut);
    } else {
        buttons = new QVBoxLayout;
        buttons->addWidget(m_shortcut);
        buttons->addWidget(m_copy);
        buttons->addWidget(m_close);
    }
    buttons->setSpacing(Spacing::s);

    panelLayout()->setSpacing(Spacing::m);
    panelLayout()->addLayout(head);
    panelLayout()->addWidget(intro);
    panelLayout()->addWidget(m_commandBox);
    panelLayout()->addWidget(location);
    panelLayout()->addWidget(server);
    panelLayout()->addSpacing(Spacing::xs);
    panelLayout()->addLayout(buttons);
    // Copy Command, not Close, is handed to setFocusWidget as the dialog's focus target.
    setFocusWidget(m_copy);

    // Every button goes through choose(), which sets the choice before accepting, so whoever
    // reacts to the dialog finishing can already read it.
    connect(m_close, &QPushButton::clicked, this, [this] { choose(Choice::close); });
    connect(m_copy, &QPushButton::clicked, this, [this] { choose(Choice::copyCommand); });
    connect(m_shortcut, &QPushButton::clicked, this, [this] { choose(Choice::createShortcut); });
    applyColours();
}

void ScriptUploadedDialog::choose(Choice choice)
{
    m_choice = choice;
    accept();
}

// The base class handles the event first, so the new palette is in place before applyColours reads
// it.
void ScriptUploadedDialog::changeEvent(QEvent *event)
{
    OverlayDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void ScriptUploadedDialog::applyColours()
{
    // A pixmap does not follow palette changes by itself, so the check icon is redrawn here in the
    // theme's script green. It is rendered at the widget's device pixel ratio so it stays sharp on
    // high-DPI screens.
    const ThemeColors colors = ThemeColors::of(*this);
    const QColor green = scriptGreen(colors);
    m_check->setPixmap(Icons::pixmap(MaterialIcon::checkCircle, green, 28, devicePixelRatioF()));
    // The command reads like a terminal line: a dark box in both themes.
    m_commandBox->setStyleSheet(
        QStringLiteral("#commandBox { background-color: #1E1E1E; border-radius: 8px; }"));
    // The command's text colour is fixed instead of taken from the theme, to match the fixed dark
    // box behind it.
    m_command->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor(0x69, 0xF0, 0xAE).name()));
}

} // namespace corvane::ui
