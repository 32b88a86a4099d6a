/*
 * Builds a centered overlay for editing one grid cell. It shows a header with the table name, a
 * strip with the column and a 1-based row number, a text field holding the cell's current text,
 * and a note repeating that value. The confirm button or Enter emits submitted with the field's
 * text but never closes the dialog. The opener answers with setBusy while it saves and showProblem
 * when it refuses. Typing again clears any shown problem.
 */
#include "ui/database/cell_editor_dialog.h"

#include "core/database/record_editor.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {}

// panel() is called in the initializer list. That works because the OverlayDialog base is fully
// built before these members.
CellEditorDialog::CellEditorDialog(QWidget &host, const core::RecordDialogs::CellEdit &edit)
    : OverlayDialog(host, Placement::centered)
    , m_field(new QPlainTextEdit(panel()))
    , m_problem(new QLabel(panel()))
    , m_confirm(new QPushButton(QStringLiteral("Save Changes"), panel()))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), panel()))
{
    setObjectName(QStringLiteral("cellEditorDialog"));
    setCardSize(QSize(500, 420));
    const ThemeColors colors = ThemeColors::of(host);
    auto *icon = new QLabel(panel());
    icon->setPixmap(Icons::pixmap(
        MaterialIcon::edit, colors.primary, Spacing::dialogIcon, devicePixelRatioF()));
    auto *title = new DialogTitle(QStringLiteral("Edit Record"), panel());
    auto *table = new QLabel(QStringLiteral("Table: ") + edit.table, panel());
    table->setObjectName(QStringLiteral("tableLabel"));
    table->setProperty("role", QStringLiteral("caption"));
    table->setTextFormat(Qt::PlainText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(table);
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::s);
    header->addWidget(icon);
    header->addLayout(titles, 1);

    auto *info = new QFrame(panel());
    info->setObjectName(QStringLiteral("cellInfo"));
    // The info strip uses the theme's primary color at 10% opacity. It is written as #AARRGGBB so
    // the style sheet keeps the transparency.
    info->setStyleSheet(QStringLiteral("QFrame#cellInfo { background: %1; border-radius: 8px; }")
                            .arg(withAlpha(colors.primary, 0.10).name(QColor::HexArgb)));
    auto *infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(Spacing::m, Spacing::s, Spacing::m, Spacing::s);
    auto *column = new QLabel(QStringLiteral("Column: ") + edit.column, info);
    column->setObjectName(QStringLiteral("columnLabel"));
    column->setTextFormat(Qt::PlainText);
    // rowPosition counts from zero and the label adds one, so position 0 reads "Row #1".
    auto *row = new QLabel(QStringLiteral("Row #") + QString::number(edit.rowPosition + 1), info);
    row->setObjectName(QStringLiteral("rowLabel"));
    infoLayout->addWidget(column, 1);
    infoLayout->addWidget(row);

    auto *label = new QLabel(edit.column, panel());
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("valueField"));
    m_field->setAccessibleName(edit.column);
    m_field->setTabChangesFocus(true);
    m_field->setPlainText(core::RecordEditor::fieldText(edit.value));
    // The field is only two text lines tall plus 18 pixels, whatever the value's length, so longer
    // text scrolls inside it.
    m_field->setFixedHeight(QFontMetrics(m_field->font()).lineSpacing() * 2 + 18);
    // With everything selected, the first keystroke replaces the old value.
    m_field->selectAll();
    // Input method hints only steer on-screen keyboards and never reject characters. The dialog
    // itself does no checking of the text.
    if (edit.fieldType == QLatin1String("integer") || edit.fieldType == QLatin1String("double"))
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    else if (edit.fieldType == QLatin1String("datetime"))
        m_field->setInputMethodHints(Qt::ImhDate | Qt::ImhTime);
    // This filter is what turns Enter into a save; see eventFilter below.
    m_field->installEventFilter(this);

    auto *current = new QLabel(panel());
    current->setObjectName(QStringLiteral("currentValue"));
    current->setProperty("role", QStringLiteral("caption"));
    current->setTextFormat(Qt::PlainText);
    current->setWordWrap(true);
    current->setMaximumHeight(QFontMetrics(current->font()).lineSpacing() * 2 + 2);
    // A NULL cell gets its own wording instead of an empty "Current value:" line, so NULL and an
    // empty string look different.
    current->setText(edit.value.isNull()
                         ? QStringLiteral("Current value is NULL. Enter a new value.")
                         : QStringLiteral("Current value: ") + edit.value.text());
    // The same note becomes the field's accessible description, so screen readers announce the old
    // value too.
    m_field->setAccessibleDescription(current->text());

    panelLayout()->addLayout(header);
    panelLayout()->addWidget(info);
    panelLayout()->addWidget(label);
    panelLayout()->addWidget(m_field);
    panelLayout()->addWidget(current);
    // The hint lists accepted spellings, but nothing in this dialog parses or enforces them.
    if (edit.fieldType == QLatin1String("boolean")) {
        auto *hintIcon = new QLabel(panel());
        hintIcon->setPixmap(
            Icons::pixmap(MaterialIcon::info, colors.muted, 16, devicePixelRatioF()));
        auto *hint = new QLabel(
            QStringLiteral("Enter \"true\", \"false\", \"1\", \"0\", \"yes\", or \"no\""), panel());
        hint->setObjectName(QStringLiteral("booleanHint"));
        hint->setProperty("role", QStringLiteral("caption"));
        auto *hintRow = new QHBoxLayout;
        hintRow->setSpacing(Spacing::xs);
        hintRow->addWidget(hintIcon);
        hintRow->addWidget(hint, 1);
        panelLayout()->addLayout(hintRow);
    }
    m_problem->setObjectName(QStringLiteral("problemLabel"));
    m_problem->setProperty("role", QStringLiteral("error"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    panelLayout()->addWidget(m_problem);
    // The stretch pushes the buttons to the bottom of the fixed-size card.
    panelLayout()->addStretch(1);

    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", QStringLiteral("primary"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    panelLayout()->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Confirm only reports the text; of the two buttons, only Cancel closes the dialog.
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT submitted(text()); });
    // Any edit hides the previous error, so a message never describes text that has since changed.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { showProblem(QString()); });
    setFocusWidget(m_field);
}

QString CellEditorDialog::text() const
{
    return m_field->toPlainText();
}

bool CellEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter saves, as in a one-line field; Shift+Enter starts a new line.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter count. While confirm is disabled by
        // setBusy, the key is not consumed here and no second submit is sent.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier) && m_confirm->isEnabled()) {
            m_confirm->click();
            return true;
        }
    }
    return OverlayDialog::eventFilter(watched, event);
}

// Busy makes the field read-only and disables confirm. That also silences Enter, because the
// filter checks isEnabled.
void CellEditorDialog::setBusy(bool busy)
{
    m_field->setReadOnly(busy);
    m_confirm->setEnabled(!busy);
}

// Empty text hides the label and clears the field's error property. Unpolish and polish make the
// style re-read that property, since changing a dynamic property alone does not restyle a widget
// under style sheets.
void CellEditorDialog::showProblem(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    m_field->setProperty("error", !problem.isEmpty());
    m_field->style()->unpolish(m_field);
    m_field->style()->polish(m_field);
}

} // namespace corvane::ui
