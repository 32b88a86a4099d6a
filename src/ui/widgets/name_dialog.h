#pragma once

#include "ui/widgets/material_icon.h"
#include "ui/widgets/overlay_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane::ui {

// Asks for one name: a header with an icon and the title, a labelled field and two buttons.
// The confirming button reports the text as typed; whoever opened the dialog decides whether
// that closes it. While a name is being tried the dialog takes no input.
class NameDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameDialog)

public:
    struct Texts
    {
        MaterialIcon glyph;
        QString title;
        QString label;
        QString hint;
        QString confirm;
    };

    NameDialog(QWidget &host, const Texts &texts, const QString &initialText = {});

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString title() const;

    void setBusy(bool busy);
    // Each submitted name goes to submit while the dialog waits, busy; true closes the dialog.
    void submitThrough(std::function<QCoro::Task<bool>(QString)> submit);

Q_SIGNALS:
    void submitted(const QString &text);

private:
    QLabel *m_title;
    QLineEdit *m_field;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace corvane::ui
