#pragma once

#include "core/records/shortcut_model.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/overlay_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace corvane::core {
class Clock;
class ShortcutController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

// The page that adds a shortcut, or edits the one it is given. It closes itself, accepted, once
// its save has gone through, and only if it is still open then; its back button closes it
// without saving. While a save runs, the page takes no second one.
class AddShortcutScreen final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddShortcutScreen)

public:
    static constexpr int maxFormWidth = 640;

    AddShortcutScreen(QWidget &host,
                      core::ShortcutController &controller,
                      core::Toaster &toaster,
                      std::optional<core::ShortcutModel> shortcut = std::nullopt,
                      std::shared_ptr<const core::Clock> clock = {});
    ~AddShortcutScreen() override;

    bool isEditMode() const { return m_original.has_value(); }
    bool isSaving() const { return m_saving; }
    QString title() const;

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *commandField() const { return m_command; }
    QComboBox *categoryField() const { return m_category; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *backButton() const { return m_back; }

    QCoro::Task<> save();

private:
    QWidget *buildAppBar();
    QWidget *buildForm();
    QWidget *labelled(const QString &label, MaterialIcon glyph, QWidget *field, QWidget *parent);
    void setSaving(bool saving);

    core::ShortcutController &m_controller;
    core::Toaster &m_toaster;
    std::optional<core::ShortcutModel> m_original;
    std::shared_ptr<const core::Clock> m_clock;
    bool m_saving = false;

    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_command = nullptr;
    QComboBox *m_category = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace corvane::ui
