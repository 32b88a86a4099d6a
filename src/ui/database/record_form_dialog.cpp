/*
 * Builds the centred dialog for adding or editing one table record. It holds a header, a loading
 * ring, a scrolling list of typed fields, a problem label, and Cancel plus Save or Update buttons.
 * The dialog opens in a loading state with the confirm button disabled. setSchema then adds a
 * label and a TypedInputField for each shown column, hides the ring and enables confirm. Confirm
 * emits submitted with the column and text pairs from texts(). The caller then uses setBusy and
 * showProblem while it works, and Cancel rejects.
 */
#include "ui/database/record_form_dialog.h"

#include "core/database/record_editor.h"
#include "ui/database/typed_input_field.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// A small pill label: the text is drawn in the colour, and the background is the same colour at
// 14% alpha. The background is written as HexArgb so the stylesheet keeps the transparency.
QLabel *badge(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("typeBadge"));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; "
                                        "padding: 1px 6px; font-size: 11px; font-weight: 600; }")
                             .arg(colour.name(), withAlpha(colour, 0.14).name(QColor::HexArgb)));
    return label;
}
} // namespace

RecordFormDialog::RecordFormDialog(QWidget &host, const core::RecordDialogs::RecordForm &form)
    : OverlayDialog(host, Placement::centered)
    , m_form(form)
    , m_title(new DialogTitle(QString(), panel()))
    , m_progress(new ProgressRing(40, panel()))
    , m_body(new QWidget)
    , m_bodyLayout(new QVBoxLayout(m_body))
    , m_problem(new QLabel(panel()))
    , m_confirm(new QPushButton(panel()))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    const bool adding = form.kind == core::RecordDialogs::RecordForm::Kind::add;
    setObjectName(adding ? QStringLiteral("addRecordDialog") : QStringLiteral("editRecordDialog"));
    setCardSize(QSize(600, 700));
    const ThemeColors colors = ThemeColors::of(host);
    auto *icon = new QLabel(panel());
    icon->setPixmap(Icons::pixmap(adding ? MaterialIcon::add : MaterialIcon::edit,
                                  colors.primary,
                                  Spacing::dialogIcon,
                                  devicePixelRatioF()));
    m_title->setText(
        (adding ? QStringLiteral("Add New Record - ") : QStringLiteral("Edit Record - "))
        + form.table);
    // Plain text format, so a table name is never read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::s);
    header->addWidget(icon);
    header->addWidget(m_title, 1);

    m_bodyLayout->setContentsMargins(0, 0, Spacing::s, 0);
    m_bodyLayout->setSpacing(Spacing::xs);
    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("recordFields"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_body);
    scroll->setAccessibleName(tr("Record fields"));

    m_problem->setObjectName(QStringLiteral("problemLabel"));
    m_problem->setProperty("role", QStringLiteral("error"));
    m_problem->setWordWrap(true);
    m_problem->hide();

    m_confirm->setText(adding ? QStringLiteral("Save") : QStringLiteral("Update"));
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", QStringLiteral("primary"));
    // Stays disabled until setSchema has built the fields.
    m_confirm->setEnabled(false);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    panelLayout()->addLayout(header);
    panelLayout()->addWidget(m_progress, 0, Qt::AlignHCenter);
    panelLayout()->addWidget(scroll, 1);
    panelLayout()->addWidget(m_problem);
    panelLayout()->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The texts are collected when the button is clicked, not when the dialog is built.
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT submitted(texts()); });
}

QString RecordFormDialog::title() const
{
    return m_title->text();
}

bool RecordFormDialog::isLoading() const
{
    // isHidden is true only after an explicit hide, so the dialog counts as loading until
    // setSchema hides the ring, even before it is shown.
    return !m_progress->isHidden();
}

QWidget *
RecordFormDialog::columnLabel(const core::ColumnDescription &column, bool key, QWidget *parent)
{
    const ThemeColors colors = ThemeColors::of(*this);
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, Spacing::s, 0, 0);
    layout->setSpacing(Spacing::xs);
    auto *name = new QLabel(column.field, row);
    name->setObjectName(QStringLiteral("columnName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(name);
    // The required mark appears only on the add form, for NOT NULL columns.
    if (m_form.kind == core::RecordDialogs::RecordForm::Kind::add && column.isNotNull()) {
        auto *required = new QLabel(QStringLiteral("*"), row);
        required->setObjectName(QStringLiteral("requiredMark"));
        required->setProperty("role", QStringLiteral("error"));
        required->setAccessibleName(tr("required"));
        layout->addWidget(required);
    }
    // key is true only in edit mode, for columns listed in keyColumns.
    if (key)
        layout->addWidget(badge(QStringLiteral("PRIMARY KEY"), colors.warning, row));
    layout->addWidget(badge(core::RecordEditor::extractBaseType(column.type), colors.primary, row));
    layout->addStretch(1);
    return row;
}

void RecordFormDialog::setSchema(const core::ColumnDescriptions &schema)
{
    const bool adding = m_form.kind == core::RecordDialogs::RecordForm::Kind::add;
    for (const core::ColumnDescription &column : schema) {
        // Columns whose extra contains auto_increment, in any case, are left out of the add form.
        if (adding && column.extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive))
            continue;
        const bool key = !adding && m_form.keyColumns.contains(column.field);
        QWidget *label = columnLabel(column, key, m_body);
        auto *field = new TypedInputField(column.field, column.type, !key, m_body);
        field->setObjectName(QStringLiteral("field_") + column.field);
        if (!adding)
            field->setText(core::RecordEditor::fieldText(m_form.record.value(column.field)));
        // Makes the field's input the buddy of the name label.
        if (auto *name = label->findChild<QLabel *>(QStringLiteral("columnName")))
            name->setBuddy(field->input());
        m_bodyLayout->addWidget(label);
        m_bodyLayout->addWidget(field);
        // m_fields and m_columns grow together, so index i pairs a field with its column, which
        // field() and texts() rely on.
        m_fields.append(field);
        m_columns.append(column.field);
    }
    // When no column was shown, for example an add form whose only column auto-increments, a note
    // takes the place of the fields.
    if (m_fields.isEmpty()) {
        auto *none = new QLabel(tr("No columns to fill in"), m_body);
        none->setProperty("role", QStringLiteral("muted"));
        m_bodyLayout->addWidget(none);
    }
    // The trailing stretch keeps the fields packed at the top of the scroll area.
    m_bodyLayout->addStretch(1);
    m_progress->hide();
    m_confirm->setEnabled(true);
    // Focuses the first field whose wrapper and input are both enabled.
    for (TypedInputField *field : std::as_const(m_fields)) {
        if (field->isEnabled() && field->input()->isEnabled()) {
            field->input()->setFocus();
            break;
        }
    }
}

TypedInputField *RecordFormDialog::field(const QString &column) const
{
    const qsizetype index = m_columns.indexOf(column);
    // Returns nullptr for a column that was skipped or is unknown.
    return index < 0 ? nullptr : m_fields.at(index);
}

core::RecordDialogs::FieldTexts RecordFormDialog::texts() const
{
    core::RecordDialogs::FieldTexts result;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        result.append({m_columns.at(i), m_fields.at(i)->text()});
    return result;
}

void RecordFormDialog::setBusy(bool busy)
{
    // Busy disables confirm and every field but leaves Cancel usable.
    m_confirm->setEnabled(!busy);
    m_body->setEnabled(!busy);
}

void RecordFormDialog::showProblem(const QString &problem)
{
    m_problem->setText(problem);
    // An empty problem hides the label, which clears any earlier message.
    m_problem->setVisible(!problem.isEmpty());
}

} // namespace corvane::ui
