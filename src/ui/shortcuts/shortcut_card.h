#pragma once

#include "core/records/shortcut_model.h"
#include "ui/widgets/pressable_card.h"

class QLabel;

namespace corvane::ui {

class AccentButton;

// One saved shortcut in the list: its name, the start of its command and the buttons that run,
// edit and delete it, and in the desktop layout duplicate it. A tap runs it, a long press asks
// for the options.
class ShortcutCard final : public PressableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutCard)

public:
    ShortcutCard(const core::ShortcutModel &shortcut, bool desktop, QWidget *parent = nullptr);

    const core::ShortcutModel &shortcut() const { return m_shortcut; }
    AccentButton *runButton() const { return m_run; }
    AccentButton *editButton() const { return m_edit; }
    AccentButton *deleteButton() const { return m_delete; }
    // Only in the desktop layout.
    AccentButton *duplicateButton() const { return m_duplicate; }
    // The command as shown: its first two lines.
    QString commandText() const;

Q_SIGNALS:
    void runRequested(const corvane::core::ShortcutModel &shortcut);
    void editRequested(const corvane::core::ShortcutModel &shortcut);
    void deleteRequested(const corvane::core::ShortcutModel &shortcut);
    void duplicateRequested(const corvane::core::ShortcutModel &shortcut);
    void optionsRequested(const corvane::core::ShortcutModel &shortcut);

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    core::ShortcutModel m_shortcut;
    QLabel *m_bolt;
    QList<QLabel *> m_commandLines;
    AccentButton *m_run;
    AccentButton *m_edit;
    AccentButton *m_delete;
    AccentButton *m_duplicate = nullptr;
};

} // namespace corvane::ui
