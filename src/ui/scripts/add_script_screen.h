/*
 * Declares the overlay form for a deployment template. Whether a template is passed to the
 * constructor decides between create and edit mode. The public accessors expose each input widget
 * so the form can be driven from outside. draft() reads those widgets back into a template, and
 * the coroutine save() works from that. Private builders assemble the app bar, the sections and
 * the labelled fields, and changeEvent is overridden alongside applyColours.
 */
#pragma once

#include "core/scripts/script_template_model.h"
#include "ui/widgets/overlay_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane::core {
class Clock;
class ScriptController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class ToggleSwitch;

// The page that creates a deployment template, or edits the one it is given. Picking a server
// type fills in that type's build defaults; the PM2 fields show only while the switch is on.
// It closes itself once the controller has saved, and says so.
class AddScriptScreen final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddScriptScreen)

public:
    static constexpr int maxFormWidth = 1200;
    static constexpr int margin = 32;

    // Passing a template keeps it in m_original and puts the screen in edit mode. Leaving it as
    // nullopt gives a blank create form. The clock defaults to an empty shared pointer.
    AddScriptScreen(QWidget &host,
                    core::ScriptController &controller,
                    core::Toaster &toaster,
                    std::optional<core::ScriptTemplateModel> script = std::nullopt,
                    std::shared_ptr<const core::Clock> clock = {});
    ~AddScriptScreen() override;

    // Edit mode means only that a template was given at construction; nothing later switches it on
    // or off.
    bool isEditMode() const { return m_original.has_value(); }
    QString title() const;

    // These return the raw input pointers. They start as nullptr in the fields below, so they only
    // mean something once construction has built the form.
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *tokenField() const { return m_token; }
    QLineEdit *branchField() const { return m_branch; }
    QComboBox *serverTypeField() const { return m_serverType; }
    QLineEdit *buildCommandField() const { return m_buildCommand; }
    QLineEdit *outputPathField() const { return m_outputPath; }
    QLineEdit *outputFileField() const { return m_outputFile; }
    QLineEdit *deployPathField() const { return m_deployPath; }
    ToggleSwitch *pm2Switch() const { return m_pm2; }
    QLineEdit *processIdField() const { return m_processId; }
    QLineEdit *appNameField() const { return m_appName; }
    QWidget *pm2Fields() const { return m_pm2Fields; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The template the form holds now, as it would be saved.
    core::ScriptTemplateModel draft() const;
    // This is a coroutine member, so the screen must outlive the returned task; it goes on using
    // this object after each suspension.
    QCoro::Task<> save();

private:
    QWidget *buildAppBar();
    QWidget *buildForm();
    // Returns the section widget and hands back its inner layout through the body reference, so
    // the caller adds rows to that layout after the call.
    QWidget *section(const QString &title, QWidget *icon, QWidget *parent, QVBoxLayout *&body);
    QWidget *field(const QString &label, QWidget *input, QWidget *parent, const QString &note = {});
    QLineEdit *lineEdit(const char *name, const QString &hint, QWidget *parent);
    // Takes an index into the server-type choices rather than the type text.
    void pickServerType(int index);
    void fill(const core::ScriptTemplateModel &script);
    void applyColours();

    void changeEvent(QEvent *event) override;

    core::ScriptController &m_controller;
    core::Toaster &m_toaster;
    // The template given at construction, left unchanged; it is empty in create mode.
    std::optional<core::ScriptTemplateModel> m_original;
    std::shared_ptr<const core::Clock> m_clock;
    // Marks whether a save is under way; starts false.
    bool m_saving = false;

    QLabel *m_title = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_token = nullptr;
    QLineEdit *m_branch = nullptr;
    QComboBox *m_serverType = nullptr;
    QLineEdit *m_buildCommand = nullptr;
    QLineEdit *m_outputPath = nullptr;
    QLineEdit *m_outputFile = nullptr;
    QLineEdit *m_deployPath = nullptr;
    ToggleSwitch *m_pm2 = nullptr;
    QLineEdit *m_processId = nullptr;
    QLineEdit *m_appName = nullptr;
    QWidget *m_pm2Fields = nullptr;
    QList<QLabel *> m_sectionTitles;
    QList<QLabel *> m_sectionIcons;
};

} // namespace corvane::ui
