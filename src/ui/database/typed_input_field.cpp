/*
 * Builds one form field whose control follows the column's base SQL type. Blob, json and text get
 * a multi-line editor, boolean and tinyint get a False/True choice, and the rest get a line edit,
 * with a date or date-and-time picker for the date types. text and setText hide which control is
 * in use, so the form reads and writes every field as text. textChanged is forwarded from
 * whichever control exists. input returns that control, which carries the column name, the hint
 * and the focus.
 */
#include "ui/database/typed_input_field.h"

#include "core/database/record_editor.h"
#include "ui/database/date_time_picker.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr char32_t calendarToday = 0xe935;
constexpr char32_t dateRange = 0xe916;

// Gives the placeholder for a base type. Any type not listed here, such as varchar, gets the
// generic text.
QString hintFor(const QString &base)
{
    if (base == QLatin1String("blob"))
        return QStringLiteral("Enter text or base64 for BLOB");
    if (base == QLatin1String("json"))
        return QStringLiteral("Enter valid JSON");
    if (base == QLatin1String("int") || base == QLatin1String("bigint"))
        return QStringLiteral("Enter integer value");
    if (base == QLatin1String("decimal") || base == QLatin1String("float")
        || base == QLatin1String("double"))
        return QStringLiteral("Enter decimal value");
    if (base == QLatin1String("date"))
        return QStringLiteral("YYYY-MM-DD");
    if (base == QLatin1String("datetime") || base == QLatin1String("timestamp"))
        return QStringLiteral("YYYY-MM-DD HH:MM:SS");
    if (base == QLatin1String("text"))
        return QStringLiteral("Enter text");
    return QStringLiteral("Enter value");
}

} // namespace

TypedInputField::TypedInputField(const QString &column,
                                 const QString &sqlType,
                                 bool enabled,
                                 QWidget *parent)
    : QWidget(parent)
    , m_baseType(core::RecordEditor::extractBaseType(sqlType))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString base = m_baseType;
    if (base == QLatin1String("blob") || base == QLatin1String("json")
        || base == QLatin1String("text")) {
        m_control = Control::multiLine;
        // The fixed height fits 3, 5 or 4 lines plus a margin: with 16-pixel line spacing, json
        // gets 16 × 5 + 18 = 98 pixels.
        m_lines = base == QLatin1String("blob") ? 3 : base == QLatin1String("json") ? 5 : 4;
        m_multiLine = new QPlainTextEdit(this);
        m_multiLine->setPlaceholderText(hintFor(base));
        m_multiLine->setTabChangesFocus(true);
        const int lineHeight = QFontMetrics(m_multiLine->font()).lineSpacing();
        m_multiLine->setFixedHeight(lineHeight * m_lines + 18);
        m_multiLine->setReadOnly(!enabled);
        m_multiLine->setEnabled(enabled);
        connect(m_multiLine, &QPlainTextEdit::textChanged, this, &TypedInputField::textChanged);
        layout->addWidget(m_multiLine);
    } else if (base == QLatin1String("boolean") || base == QLatin1String("tinyint")) {
        m_control = Control::choice;
        m_choice = new QComboBox(this);
        m_choice->addItem(QStringLiteral("False"), QStringLiteral("0"));
        m_choice->addItem(QStringLiteral("True"), QStringLiteral("1"));
        // Starting with no selection lets an untouched choice read as empty text rather than 0.
        m_choice->setCurrentIndex(-1);
        m_choice->setEnabled(enabled);
        connect(m_choice, &QComboBox::currentIndexChanged, this, &TypedInputField::textChanged);
        layout->addWidget(m_choice);
    } else {
        m_line = new QLineEdit(this);
        m_line->setPlaceholderText(hintFor(base));
        m_line->setReadOnly(!enabled);
        if (!enabled)
            m_line->setEnabled(false);
        connect(m_line, &QLineEdit::textChanged, this, &TypedInputField::textChanged);
        // Integer and decimal columns both ask the input method for numeric keys.
        if (base == QLatin1String("int") || base == QLatin1String("bigint")) {
            m_line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        } else if (base == QLatin1String("decimal") || base == QLatin1String("float")
                   || base == QLatin1String("double")) {
            m_line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        } else if (base == QLatin1String("date") || base == QLatin1String("datetime")
                   || base == QLatin1String("timestamp")) {
            const bool withTime = base != QLatin1String("date");
            m_control = withTime ? Control::dateTimePicker : Control::datePicker;
            // Typed dates are easy to get wrong; the picker writes the form the server reads.
            m_line->setReadOnly(true);
            auto *open = m_line->addAction(
                Icons::icon(withTime ? dateRange : calendarToday, ThemeColors::of(*this).muted),
                QLineEdit::TrailingPosition);
            open->setObjectName(QStringLiteral("pickAction"));
            open->setText(withTime ? tr("Pick a date and time") : tr("Pick a date"));
            open->setToolTip(open->text());
            open->setEnabled(enabled);
            connect(open, &QAction::triggered, this, &TypedInputField::pick);
            m_line->installEventFilter(this);
        }
        layout->addWidget(m_line);
    }
    input()->setAccessibleName(column);
    input()->setAccessibleDescription(hint());
    setFocusProxy(input());
}

QString TypedInputField::hint() const
{
    // A choice needs no placeholder, so it has no hint and no accessible description.
    return m_control == Control::choice ? QString() : hintFor(m_baseType);
}

QWidget *TypedInputField::input() const
{
    // Exactly one control is created, so the first non-null pointer is the field's control.
    if (m_multiLine)
        return m_multiLine;
    if (m_choice)
        return m_choice;
    return m_line;
}

QString TypedInputField::text() const
{
    if (m_multiLine)
        return m_multiLine->toPlainText();
    // An untouched choice reads as empty, and a chosen one as its stored "0" or "1".
    if (m_choice)
        return m_choice->currentIndex() < 0 ? QString() : m_choice->currentData().toString();
    return m_line->text();
}

// For a choice, findData gives -1 for any text but "0" or "1", so "true" or an empty text clears
// the selection.
void TypedInputField::setText(const QString &text)
{
    if (m_multiLine)
        m_multiLine->setPlainText(text);
    else if (m_choice)
        m_choice->setCurrentIndex(m_choice->findData(text));
    else
        m_line->setText(text);
}

QString TypedInputField::dateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TypedInputField::dateTimeText(QDate date, QTime time)
{
    // Seconds are always written as zero: a time of 14:30 becomes "14:30" plus ":00", giving
    // yyyy-MM-dd 14:30:00.
    return dateText(date) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"))
           + QStringLiteral(":00");
}

bool TypedInputField::eventFilter(QObject *watched, QEvent *event)
{
    // The whole field opens the picker, not only its icon.
    if (watched == m_line && event->type() == QEvent::MouseButtonRelease)
        pick();
    // The event is passed on, so the line edit still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

void TypedInputField::pick()
{
    // Multi-line and choice fields have no line edit, and a disabled field opens nothing.
    if (!m_line || !isEnabled())
        return;
    const bool withTime = m_control == Control::dateTimePicker;
    auto *picker = new DateTimePicker(*this, withTime);
    // The picker deletes itself when closed. A cancelled picker leaves the text unchanged. An
    // accepted one writes the text through setText, which also emits textChanged.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker, withTime] {
        setText(withTime ? dateTimeText(picker->date(), picker->time()) : dateText(picker->date()));
    });
    picker->present();
}

} // namespace corvane::ui
