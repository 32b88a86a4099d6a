/*
 * Builds a dialog that lists the entries of an SSH config scan for import as servers. The
 * constructor asks the ServerController whether each entry's host, port and user is already a
 * server, and builds one row per entry through buildRow(), which records its check box in m_checks
 * at the entry's index and, where the key allows, a passphrase field and a copy-key box keyed by
 * the same index. After the rows it adds a copy-all box if any copy-key box exists, a message
 * chosen from the scan's outcome, and buttons that depend on how many entries can be picked.
 * picked(), passphrases() and copiedKeys() read the choices back through those shared indices.
 */
#include "ui/servers/ssh_import_dialog.h"

#include "core/servers/server_controller.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

// The width floor wanted when the window has room for it.
constexpr int importMinimumWidth = 460;
// The lowest the floor goes on a narrow window.
constexpr int importNarrowestWidth = 280;
// The dialog's own margins and a little of the window on either side.
constexpr int importWindowRoom = 2 * Spacing::xl + 2 * Spacing::l;
// The list's greatest height before it scrolls.
constexpr int importListHeight = 380;

// Paths under the home folder as the user writes them in the config.
QString importHomeShown(const QString &path)
{
    const QString home = QDir::homePath();
    // With home /home/me, "/home/me/.ssh/config" becomes "~/.ssh/config" and "/home/me" becomes
    // "~"; "/home/meg/x" is left alone, because the home must be followed by a slash.
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QLabel *importLabel(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so aliases, paths and notes from the config show as written and are never read
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (role)
        label->setProperty("role", QString::fromLatin1(role));
    return label;
}

} // namespace

SshImportDialog::SshImportDialog(core::SshConfigScan scan,
                                 const core::ServerController &servers,
                                 QWidget *parent)
    : QDialog(parent)
    , m_scan(std::move(scan))
    , m_message(importLabel(QString(), nullptr, this))
{
    setObjectName(QStringLiteral("sshImportDialog"));
    setWindowTitle(title());
    auto *heading = new DialogTitle(title(), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("dialogMessage"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::l + Spacing::xs);
    layout->setSpacing(Spacing::m);
    layout->addWidget(heading);
    layout->addWidget(m_message);

    const QString where = importHomeShown(m_scan.path);
    // Counts the entries not yet listed as servers; it decides the message and the buttons below.
    int selectable = 0;
    // Left without a parent: the scroll area adopts it below, or it is deleted when there is
    // nothing to show.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, Spacing::s, 0);
    column->setSpacing(Spacing::m);
    // buildRow() runs once per entry in order, so m_checks[i] is the check box of
    // m_scan.entries[i], an index that picked(), passphrases() and copiedKeys() rely on.
    for (int index = 0; index < m_scan.entries.size(); ++index) {
        const core::SshConfigEntry &entry = m_scan.entries[index];
        const bool listed = servers.hasServer(entry.hostName, entry.port, entry.user);
        if (!listed)
            ++selectable;
        // A divider goes between rows, none before the first.
        if (index > 0) {
            auto *divider = new QFrame(content);
            divider->setProperty("role", QStringLiteral("divider"));
            column->addWidget(divider);
        }
        column->addWidget(buildRow(index, listed));
    }
    if (!m_scan.notes.isEmpty()) {
        auto *notesHeading = importLabel(QStringLiteral("Skipped lines"), "heading", content);
        m_notes = importLabel(m_scan.notes.join(QLatin1Char('\n')), "muted", content);
        m_notes->setObjectName(QStringLiteral("importNotes"));
        m_notes->setAccessibleName(QStringLiteral("Skipped lines"));
        m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addSpacing(Spacing::s);
        column->addWidget(notesHeading);
        column->addWidget(m_notes);
    }
    column->addStretch(1);

    // Tested after the loop because buildRow() fills m_copyKeys.
    if (!m_copyKeys.isEmpty()) {
        m_copyAll = new QCheckBox(QStringLiteral("Copy all keys into Corvane"), content);
        m_copyAll->setObjectName(QStringLiteral("importCopyAllKeys"));
        m_copyAll->setCursor(Qt::PointingHandCursor);
        m_copyAll->setAccessibleName(m_copyAll->text());
        auto *keyNote = importLabel(
            QStringLiteral("Keys stay in their files and are read from there on each connect. "
                           "A key copied into Corvane is stored with the server and synced to "
                           "your account when you are signed in."),
            "caption",
            content);
        keyNote->setObjectName(QStringLiteral("importKeyNote"));
        m_copyAll->setAccessibleDescription(keyNote->text());
        // Checks or clears every copy-key box, including those of unchecked hosts; copiedKeys()
        // ignores a box whose host is not checked.
        connect(m_copyAll, &QCheckBox::toggled, this, [this](bool copy) {
            for (QCheckBox *box : std::as_const(m_copyKeys))
                box->setChecked(copy);
        });
        m_keyChoice = new QWidget(content);
        auto *keyChoice = new QVBoxLayout(m_keyChoice);
        keyChoice->setContentsMargins(0, 0, 0, 0);
        keyChoice->setSpacing(Spacing::xs);
        keyChoice->addWidget(m_copyAll);
        keyChoice->addWidget(keyNote);
        // First in the list, where it is seen before the hosts are picked.
        auto *divider = new QFrame(content);
        divider->setProperty("role", QStringLiteral("divider"));
        // Both are inserted at index 0, the divider first, so the key choice ends up above the
        // divider at the top of the list.
        column->insertWidget(0, divider);
        column->insertWidget(0, m_keyChoice);
    }

    // Tested in this order: no file, then no entries, then nothing selectable; a found file whose
    // three hosts are all listed gives the "Every host" message.
    if (!m_scan.fileFound)
        m_message->setText(QStringLiteral("No SSH config file was found at %1.").arg(where));
    else if (m_scan.entries.isEmpty())
        m_message->setText(QStringLiteral("No hosts to import were found in %1.").arg(where));
    else if (selectable == 0)
        m_message->setText(
            QStringLiteral("Every host in %1 is already in your servers.").arg(where));
    else
        m_message->setText(QStringLiteral("Pick the hosts of %1 to add as servers.").arg(where));

    // The scroll area appears when there are rows or skipped lines; otherwise content is freed,
    // since no widget owns it.
    if (!m_scan.entries.isEmpty() || m_notes) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("importList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        // A short list takes only its own height; a longer one stops at 380 and scrolls.
        scroll->setMinimumHeight(qMin(importListHeight, content->sizeHint().height()));
        scroll->setMaximumHeight(importListHeight);
        layout->addWidget(scroll, 1);
    } else {
        delete content;
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With nothing to pick there is no Select all or Import, and Cancel becomes the default Close.
    if (selectable > 0) {
        m_selectAll = new QPushButton(QStringLiteral("Select all"), this);
        m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
        m_selectAll->setProperty("kind", QStringLiteral("text"));
        m_selectAll->setCursor(Qt::PointingHandCursor);
        connect(m_selectAll, &QPushButton::clicked, this, [this] {
            for (QCheckBox *check : std::as_const(m_checks)) {
                // Disabled boxes belong to listed hosts and are left unchecked.
                if (check->isEnabled())
                    check->setChecked(true);
            }
        });
        m_import = new QPushButton(QStringLiteral("Import"), this);
        m_import->setObjectName(QStringLiteral("confirmButton"));
        m_import->setProperty("kind", QStringLiteral("primary"));
        m_import->setCursor(Qt::PointingHandCursor);
        m_import->setDefault(true);
        connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
        cancel->setText(QStringLiteral("Cancel"));
        buttons->addWidget(m_selectAll);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(m_import);
    } else {
        cancel->setText(QStringLiteral("Close"));
        cancel->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
    }
    layout->addSpacing(Spacing::s);
    layout->addLayout(buttons);
    // A floor for the width, lowered on a narrow window so that the dialog still fits in it.
    int floor = importMinimumWidth;
    // qBound keeps the window's width minus the room between 280 and 460: a window leaving 350
    // gives 350, one leaving 200 gives 280, and a wide one gives 460.
    if (parent)
        floor = qBound(importNarrowestWidth, parent->window()->width() - importWindowRoom, floor);
    // A zero-height spacer that makes the layout at least floor wide.
    layout->addSpacerItem(new QSpacerItem(floor, 0, QSizePolicy::Minimum));
    // Nothing is checked yet, so Import starts disabled.
    refreshButtons();
}

QWidget *SshImportDialog::buildRow(int index, bool listed)
{
    const core::SshConfigEntry &entry = m_scan.entries[index];
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("importRow"));
    auto *check = new QCheckBox(entry.alias, row);
    check->setObjectName(QStringLiteral("importCheck"));
    check->setCursor(Qt::PointingHandCursor);
    check->setAccessibleName(QStringLiteral("Import %1").arg(entry.alias));
    // Hosts already listed are shown but cannot be picked.
    check->setEnabled(!listed);
    m_checks << check;

    const QString login
        = QStringLiteral("%1@%2:%3").arg(entry.user, entry.hostName).arg(entry.port);
    QString keyLine;
    const char *keyRole = "caption";
    // The first matching case wins: a listed host shows only that, and a key problem outranks the
    // passphrase note.
    if (listed) {
        keyLine = QStringLiteral("Already in your servers");
    } else if (entry.identityFile.isEmpty()) {
        keyLine = QStringLiteral("No key file: signs in through the SSH agent when one runs");
    } else if (entry.keyProblem) {
        keyLine = QStringLiteral("Key not usable: %1. Added without a key.").arg(*entry.keyProblem);
        // The error role marks the line; the host can still be picked and is added without a key.
        keyRole = "error";
    } else if (entry.keyNeedsPassphrase) {
        keyLine = QStringLiteral("Key: %1 (protected by a passphrase)")
                      .arg(importHomeShown(entry.identityFile));
    } else {
        keyLine = QStringLiteral("Key: %1").arg(importHomeShown(entry.identityFile));
    }
    QString description = login + QStringLiteral(". ") + keyLine;
    QLabel *proxyLabel = nullptr;
    QString proxyLine;
    // A proxy takes precedence over jump hosts; two hops a and b read "Reached through a, then b."
    if (entry.proxy) {
        proxyLine
            = QStringLiteral("ssh goes through %1; Corvane connects directly.").arg(*entry.proxy);
    } else if (!entry.jumpHosts.empty()) {
        QStringList hops;
        for (const core::SshConfigEntry &hop : entry.jumpHosts)
            hops << hop.alias;
        proxyLine = QStringLiteral("Reached through %1.").arg(hops.join(QStringLiteral(", then ")));
    }
    // The proxy line is shown and read out only for hosts that can be picked.
    if (!proxyLine.isEmpty() && !listed) {
        proxyLabel = importLabel(proxyLine, "caption", row);
        proxyLabel->setObjectName(QStringLiteral("importProxy"));
        description += QLatin1Char(' ') + proxyLine;
    }
    check->setAccessibleDescription(description);

    auto *details = new QVBoxLayout;
    // Under the check box's text, not under its box.
    details->setContentsMargins(Spacing::l + Spacing::s, 0, 0, 0);
    details->setSpacing(2);
    auto *loginLabel = importLabel(login, "muted", row);
    loginLabel->setObjectName(QStringLiteral("importLogin"));
    auto *keyLabel = importLabel(keyLine, keyRole, row);
    keyLabel->setObjectName(QStringLiteral("importKey"));
    details->addWidget(loginLabel);
    details->addWidget(keyLabel);
    if (proxyLabel)
        details->addWidget(proxyLabel);
    // A passphrase field only for a pickable host whose key is usable but protected.
    if (!listed && !entry.keyProblem && entry.keyNeedsPassphrase) {
        auto *passphrase = new QLineEdit(row);
        passphrase->setObjectName(QStringLiteral("importPassphrase"));
        passphrase->setEchoMode(QLineEdit::Password);
        passphrase->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData
                                        | Qt::ImhNoPredictiveText);
        passphrase->setPlaceholderText(QStringLiteral("Key passphrase"));
        passphrase->setAccessibleName(QStringLiteral("Key passphrase for %1").arg(entry.alias));
        // Disabled until the host is checked, through the toggled connection below; the host's
        // check box starts unchecked.
        passphrase->setEnabled(false);
        connect(check, &QCheckBox::toggled, passphrase, &QWidget::setEnabled);
        // Keyed by entry index, matching m_checks.
        m_passphraseFields.insert(index, passphrase);
        details->addSpacing(Spacing::xs);
        details->addWidget(passphrase);
    }
    // A copy box for each pickable host with a usable key file, including keys that need a
    // passphrase.
    if (!listed && !entry.identityFile.isEmpty() && !entry.keyProblem) {
        auto *copyKey = new QCheckBox(QStringLiteral("Copy the key into Corvane"), row);
        copyKey->setObjectName(QStringLiteral("importCopyKey"));
        copyKey->setCursor(Qt::PointingHandCursor);
        copyKey->setAccessibleName(
            QStringLiteral("Copy the key of %1 into Corvane").arg(entry.alias));
        copyKey->setAccessibleDescription(
            QStringLiteral("A copied key is synced to your account when you are signed in"));
        copyKey->setEnabled(false);
        connect(check, &QCheckBox::toggled, copyKey, &QWidget::setEnabled);
        m_copyKeys.insert(index, copyKey);
        details->addWidget(copyKey);
    }
    // Each host toggle re-evaluates whether Import can be pressed.
    connect(check, &QCheckBox::toggled, this, &SshImportDialog::refreshButtons);

    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::xs);
    layout->addWidget(check);
    layout->addLayout(details);
    return row;
}

void SshImportDialog::refreshButtons()
{
    // Null when no entry could be picked, so there is nothing to enable.
    if (!m_import)
        return;
    const bool any = std::any_of(m_checks.cbegin(), m_checks.cend(), [](const QCheckBox *check) {
        return check->isChecked();
    });
    m_import->setEnabled(any);
}

QList<core::SshConfigEntry> SshImportDialog::picked() const
{
    QList<core::SshConfigEntry> entries;
    for (int index = 0; index < m_checks.size(); ++index) {
        // The isEnabled test drops listed hosts even if their box is checked.
        if (m_checks[index]->isEnabled() && m_checks[index]->isChecked())
            entries << m_scan.entries[index];
    }
    return entries;
}

QHash<QString, QString> SshImportDialog::passphrases() const
{
    QHash<QString, QString> typed;
    for (auto it = m_passphraseFields.cbegin(); it != m_passphraseFields.cend(); ++it) {
        // A passphrase counts only for a checked host and only when not empty; keyed by alias, so
        // a later entry with the same alias replaces an earlier one.
        if (m_checks[it.key()]->isChecked() && !it.value()->text().isEmpty())
            typed.insert(m_scan.entries[it.key()].alias, it.value()->text());
    }
    return typed;
}

QSet<QString> SshImportDialog::copiedKeys() const
{
    QSet<QString> aliases;
    for (auto it = m_copyKeys.cbegin(); it != m_copyKeys.cend(); ++it) {
        // Needs both the host and its copy box checked, so copy-all adds nothing for an unchecked
        // host.
        if (m_checks[it.key()]->isChecked() && it.value()->isChecked())
            aliases.insert(m_scan.entries[it.key()].alias);
    }
    return aliases;
}

QString SshImportDialog::message() const
{
    return m_message->text();
}

QString SshImportDialog::notesText() const
{
    // Empty when the scan had no skipped lines.
    return m_notes ? m_notes->text() : QString();
}

} // namespace corvane::ui
