#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace corvane::ui {

// The input control for one column, chosen by the column's base type: multi-line fields for
// text, BLOB and JSON, number fields, date and date-time pickers, a False/True choice for flags
// and a plain field for the rest. Whatever the control, the value is held as text.
class TypedInputField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypedInputField)

public:
    enum class Control { line, multiLine, choice, datePicker, dateTimePicker };

    TypedInputField(const QString &column,
                    const QString &sqlType,
                    bool enabled = true,
                    QWidget *parent = nullptr);

    QString baseType() const { return m_baseType; }
    Control control() const { return m_control; }
    QString hint() const;
    // The number of lines a multi-line field shows; 1 for the others.
    int lines() const { return m_lines; }
    QString text() const;
    void setText(const QString &text);
    // The widget that takes the input, for labels and focus.
    QWidget *input() const;
    QComboBox *choice() const { return m_choice; }

    // What a picked date, or date and time, becomes.
    static QString dateText(QDate date);
    static QString dateTimeText(QDate date, QTime time);

Q_SIGNALS:
    void textChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick();

    QString m_baseType;
    Control m_control = Control::line;
    int m_lines = 1;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multiLine = nullptr;
    QComboBox *m_choice = nullptr;
};

} // namespace corvane::ui
