#pragma once

#include "core/database/column_description.h"
#include "core/database/record_dialogs.h"
#include "ui/widgets/overlay_dialog.h"

#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane::ui {

class ProgressRing;
class TypedInputField;

// "Add New Record" and "Edit Record": a progress circle while the table's structure is read,
// then one labelled, typed field per column. The confirming button reports every field's text;
// whoever opened the form decides whether that closes it, or shows why not.
class RecordFormDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordFormDialog)

public:
    RecordFormDialog(QWidget &host, const core::RecordDialogs::RecordForm &form);

    // Builds the fields; columns the server numbers itself are left out of the add form.
    void setSchema(const core::ColumnDescriptions &schema);
    void setBusy(bool busy);
    void showProblem(const QString &problem);

    QString title() const;
    QList<TypedInputField *> fields() const { return m_fields; }
    TypedInputField *field(const QString &column) const;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *problemLabel() const { return m_problem; }
    bool isLoading() const;
    core::RecordDialogs::FieldTexts texts() const;

Q_SIGNALS:
    void submitted(const core::RecordDialogs::FieldTexts &texts);

private:
    QWidget *columnLabel(const core::ColumnDescription &column, bool key, QWidget *parent);

    core::RecordDialogs::RecordForm m_form;
    QLabel *m_title;
    ProgressRing *m_progress;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QLabel *m_problem;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    QList<TypedInputField *> m_fields;
    QStringList m_columns;
};

} // namespace corvane::ui
