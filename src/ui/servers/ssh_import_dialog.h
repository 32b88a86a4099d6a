#pragma once

#include "core/sshconfig/ssh_config_scan.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane::core {
class ServerController;
}

namespace corvane::ui {

// The hosts of the user's OpenSSH configuration, each with a check box to pick it, its login
// (user@host:port) and what becomes of its key; hosts already listed as servers are shown but
// cannot be picked. A key stays in its file unless the user asks, per host or for all, to copy
// it into the server record, which is then synced with the account. The lines of the configuration
// that were skipped are listed below. With nothing to offer it says so and can only be closed.
// Accepted means "Import" was chosen.
class SshImportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SshImportDialog)

public:
    SshImportDialog(core::SshConfigScan scan,
                    const core::ServerController &servers,
                    QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Import from SSH config"); }

    // The picked entries, in the order shown.
    QList<core::SshConfigEntry> picked() const;
    // The passphrases typed for picked keys that need one, by alias.
    QHash<QString, QString> passphrases() const;
    // The picked aliases whose key is to be copied into the record rather than read from its
    // file.
    QSet<QString> copiedKeys() const;

    // One per entry, in order; disabled for hosts already listed.
    const QList<QCheckBox *> &checkBoxes() const { return m_checks; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    // "Copy the key into Corvane", by entry index, for the hosts with a usable key.
    const QHash<int, QCheckBox *> &copyKeyBoxes() const { return m_copyKeys; }
    // Sets every host's copy choice at once; none when no host has a usable key.
    QCheckBox *copyAllKeysBox() const { return m_copyAll; }
    QString message() const;
    QString notesText() const;

private:
    QWidget *buildRow(int index, bool listed);
    void refreshButtons();

    core::SshConfigScan m_scan;
    QList<QCheckBox *> m_checks;
    QHash<int, QLineEdit *> m_passphraseFields;
    QHash<int, QCheckBox *> m_copyKeys;
    QCheckBox *m_copyAll = nullptr;
    QWidget *m_keyChoice = nullptr;
    QLabel *m_message;
    QLabel *m_notes = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_selectAll = nullptr;
};

} // namespace corvane::ui
