/*
 * Shows a JSON cell's value in a monospace editor inside a centred overlay card and checks the
 * text on every edit. Each textChanged runs check, which goes through showProblem. showProblem is
 * the one place that sets the error label, the confirm button's enabled state and the field's
 * error styling, and being public it can also be called from outside. Confirming only emits
 * submitted with the current text; the dialog does not close itself on confirm, while Cancel
 * rejects it.
 */
#include "ui/database/json_editor_dialog.h"

#include "core/database/record_editor.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"

#include <nlohmann/json.hpp>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr char32_t dataObject = 0xead3;

// Parses with exceptions turned off, so malformed input gives a discarded value instead of
// throwing. Any top-level JSON value passes, a bare number or string included.
bool isJson(const QString &text)
{
    return !nlohmann::json::parse(text.toStdString(), nullptr, false).is_discarded();
}
} // namespace

JsonEditorDialog::JsonEditorDialog(QWidget &host, const core::RecordDialogs::CellEdit &edit)
    : OverlayDialog(host, Placement::centered)
    , m_field(new QPlainTextEdit(panel()))
    , m_error(new QLabel(QStringLiteral("Invalid JSON format"), panel()))
    , m_confirm(new QPushButton(QStringLiteral("Save Changes"), panel()))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("jsonEditorDialog"));
    setCardSize(QSize(700, 600));
    const ThemeColors colors = ThemeColors::of(host);
    auto *icon = new QLabel(panel());
    icon->setPixmap(
        Icons::icon(dataObject, colors.primary)
            .pixmap(QSize(Spacing::dialogIcon, Spacing::dialogIcon), devicePixelRatioF()));
    auto *title = new DialogTitle(QStringLiteral("Edit JSON Data"), panel());
    // Rows are shown counting from one, so a rowPosition of 0 reads as "Row #1". Plain text format
    // keeps a column name that contains markup from being rendered as rich text.
    auto *where = new QLabel(QStringLiteral("Column: ") + edit.column + QStringLiteral(" | Row #")
                                 + QString::number(edit.rowPosition + 1),
                             panel());
    where->setObjectName(QStringLiteral("cellLabel"));
    where->setProperty("role", QStringLiteral("caption"));
    where->setTextFormat(Qt::PlainText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(where);
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::s);
    header->addWidget(icon);
    header->addLayout(titles, 1);

    auto *info = new QLabel(QStringLiteral("JSON data must be valid. Use proper syntax with quotes "
                                           "around keys and string values."),
                            panel());
    info->setObjectName(QStringLiteral("jsonInfo"));
    info->setWordWrap(true);
    // The tint is the theme's primary colour at 10% opacity, written with alpha first because
    // QColor::HexArgb puts it there.
    info->setStyleSheet(QStringLiteral("QLabel#jsonInfo { background: %1; border-radius: 8px; "
                                       "padding: 8px 12px; }")
                            .arg(withAlpha(colors.primary, 0.10).name(QColor::HexArgb)));

    auto *label = new QLabel(edit.column, panel());
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("jsonField"));
    m_field->setAccessibleName(edit.column);
    m_field->setAccessibleDescription(QStringLiteral("Enter valid JSON (object or array)"));
    m_field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The editor starts from the cell's text passed through RecordEditor::prettyPrintJson, so
    // submitted carries that text, with any edits, rather than the stored original.
    m_field->setPlainText(core::RecordEditor::prettyPrintJson(edit.value.text()));
    auto *explain = new QLabel(QStringLiteral("Enter valid JSON (object or array)"), panel());
    explain->setProperty("role", QStringLiteral("caption"));
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->hide();

    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", QStringLiteral("primary"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    panelLayout()->addLayout(header);
    panelLayout()->addWidget(info);
    panelLayout()->addWidget(label);
    panelLayout()->addWidget(m_field, 1);
    panelLayout()->addWidget(explain);
    panelLayout()->addWidget(m_error);
    panelLayout()->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Confirm does not close the dialog; it only hands the field's current text to submitted.
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT submitted(text()); });
    connect(m_field, &QPlainTextEdit::textChanged, this, &JsonEditorDialog::check);
    // Running check once here sets the error label and the confirm button from the starting text
    // before any edit happens.
    check();
    setFocusWidget(m_field);
}

QString JsonEditorDialog::text() const
{
    return m_field->toPlainText();
}

void JsonEditorDialog::check()
{
    const QString text = m_field->toPlainText();
    // Empty or whitespace-only text counts as valid, so clearing the field keeps Save enabled;
    // anything else must parse.
    const bool valid = text.trimmed().isEmpty() || isJson(text);
    showProblem(valid ? QString() : QStringLiteral("Invalid JSON format"));
}

void JsonEditorDialog::setBusy(bool busy)
{
    // While busy, the text is frozen and confirm is off. When busy ends, check recomputes both
    // from the text, which replaces any problem set through showProblem in the meantime.
    m_field->setReadOnly(busy);
    if (busy)
        m_confirm->setEnabled(false);
    else
        check();
}

void JsonEditorDialog::showProblem(const QString &problem)
{
    m_error->setText(problem);
    m_error->setVisible(!problem.isEmpty());
    m_confirm->setEnabled(problem.isEmpty());
    // Qt style sheets do not re-evaluate property selectors by themselves, so the field is
    // unpolished and polished again for a rule on the error property to apply.
    m_field->setProperty("error", !problem.isEmpty());
    m_field->style()->unpolish(m_field);
    m_field->style()->polish(m_field);
}

} // namespace corvane::ui
