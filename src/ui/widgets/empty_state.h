#pragma once

#include "ui/widgets/material_icon.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace corvane::ui {

class ActionButton;

// What a list or page shows when it has nothing to show: an icon, a title, a line of
// explanation and, when there is something to do about it, one button.
class EmptyState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    EmptyState(MaterialIcon glyph,
               const QString &title,
               const QString &message,
               QWidget *parent = nullptr);

    // Adds the button, or relabels it when there is one.
    void setAction(MaterialIcon glyph, const QString &label);
    // A further, outlined button below the first; the caller connects it.
    ActionButton *addSecondaryAction(MaterialIcon glyph, const QString &label);

    QString title() const;
    QString message() const;
    void setMessage(const QString &message);
    ActionButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    MaterialIcon m_glyph;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    ActionButton *m_action = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace corvane::ui
