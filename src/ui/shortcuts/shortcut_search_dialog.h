#pragma once

#include "core/records/shortcut_model.h"
#include "ui/widgets/overlay_dialog.h"

#include <QList>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace corvane::core {
class ShortcutController;
}

namespace corvane::ui {

// Finds shortcuts as the user types and runs or edits one of them; either closes the search
// before it goes on.
class ShortcutSearchDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutSearchDialog)

public:
    static constexpr int width = 500;

    ShortcutSearchDialog(QWidget &host, const core::ShortcutController &controller);

    QLineEdit *field() const { return m_field; }
    // The shortcuts whose name, command or category holds the text, ignoring case; none for
    // an empty text.
    const QList<core::ShortcutModel> &results() const { return m_results; }
    QLabel *nothingFound() const { return m_nothing; }
    static QList<core::ShortcutModel> matching(const QList<core::ShortcutModel> &shortcuts,
                                               const QString &text);

Q_SIGNALS:
    void runRequested(const corvane::core::ShortcutModel &shortcut);
    void editRequested(const corvane::core::ShortcutModel &shortcut);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void search(const QString &text);
    QWidget *buildResult(const core::ShortcutModel &shortcut, QWidget *parent);

    const core::ShortcutController &m_controller;
    QList<core::ShortcutModel> m_results;
    QLineEdit *m_field;
    QLabel *m_nothing;
    QScrollArea *m_scroll;
};

} // namespace corvane::ui
