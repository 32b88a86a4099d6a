#pragma once

#include "core/servers/server_draft.h"
#include "ui/widgets/material_icon.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariant>
#include <QWidget>

class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane::core {
class EncryptionService;
class Navigator;
class ServerController;
class ServerForm;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class BusyButton;
class BusyOverlay;
class ToggleSwitch;

// The form of the add and edit routes: a server's connection details and secrets, with the
// buttons of the connection test and the save that core::ServerForm runs. With a server id as
// the route's argument it edits that server. A failed save leaves the page open with
// everything the user typed.
class AddServerScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddServerScreen)

public:
    // Pages wider than this show the card centred, at most `maxCardWidth` wide.
    static constexpr int centredAbove = 800;
    static constexpr int maxCardWidth = 600;
    // Cards at least this wide put the port and user name side by side.
    static constexpr int sideBySideFrom = 500;

    AddServerScreen(core::ServerController &controller,
                    core::EncryptionService &vault,
                    core::Navigator &navigator,
                    core::Toaster &toaster,
                    const QVariant &argument,
                    QWidget *parent = nullptr);
    ~AddServerScreen() override;

    bool isEditMode() const;
    bool isBusy() const { return m_busy; }
    // The form's current content.
    core::ServerDraft draft() const;
    QString title() const;
    static QString noteText();
    bool portBesideUsername() const;
    QFrame *card() const { return m_card; }

    QCoro::Task<> testConnection();
    QCoro::Task<> save();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildForm();
    QWidget *buildCredentials(QWidget *parent);
    QWidget *buildButtons(QWidget *parent);
    QWidget *buildNote(QWidget *parent);
    QLineEdit *addField(const char *name, MaterialIcon glyph, const QString &hint, QWidget *parent);
    void fillFromRecord();
    void setUseKey(bool useKey);
    void setUseAgent(bool useAgent);
    void showCredentials();
    void setPasswordHidden(bool hidden);
    void setBusy(bool busy);
    void fitCard();
    void refreshIcons();

    core::Navigator &m_navigator;
    core::ServerForm *m_form = nullptr;
    bool m_busy = false;
    bool m_passwordHidden = true;

    QLabel *m_title = nullptr;
    QWidget *m_cardHolder = nullptr;
    QFrame *m_card = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_username = nullptr;
    QBoxLayout *m_portRow = nullptr;
    ToggleSwitch *m_useKey = nullptr;
    ToggleSwitch *m_useAgent = nullptr;
    QLabel *m_agentNote = nullptr;
    QWidget *m_passwordBox = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_eye = nullptr;
    QWidget *m_keyBox = nullptr;
    QPlainTextEdit *m_privateKey = nullptr;
    QLineEdit *m_passphrase = nullptr;
    BusyButton *m_test = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_note = nullptr;
    BusyOverlay *m_overlay = nullptr;
    QList<std::pair<QAction *, MaterialIcon>> m_fieldIcons;
};

} // namespace corvane::ui
