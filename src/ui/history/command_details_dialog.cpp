/*
 * Builds a centred overlay that lays out one history record from top to bottom. It shows a title,
 * the command in a selectable monospace label, the output in a height-limited text view, then the
 * exit code, duration and execution time, and a Close button. The line helper gives each text its
 * own plain-text, word-wrapped label with an object name, and executedText formats the timestamp.
 * Close rejects the dialog, so whoever opened it sees it finish.
 */
#include "ui/history/command_details_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"
#include "ui/widgets/output_text_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Plain text keeps a command containing markup characters from being rendered as rich text. Bold
// is used only for the "Command:" and "Output:" headings.
QLabel *line(const QString &text, const char *name, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setWeight(QFont::Bold);
        label->setFont(font);
    }
    return label;
}

} // namespace

// m_close is created in the initializer with panel() as its parent, so closeButton() is valid as
// soon as construction ends.
CommandDetailsDialog::CommandDetailsDialog(QWidget &host, const core::CommandModel &record)
    : OverlayDialog(host, Placement::centered)
    , m_close(new QPushButton(QStringLiteral("Close"), panel()))
{
    setObjectName(QStringLiteral("commandDetails"));
    setCardWidth(520);
    auto *title = new DialogTitle(QStringLiteral("Command Details"), panel());
    auto *command = line(record.command, "commandText", panel());
    command->setFont(AppTheme::monoFont(13));
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *output = new OutputTextView(record.output, panel());
    output->setObjectName(QStringLiteral("outputText"));
    output->setFont(AppTheme::monoFont(11));
    output->setStyleSheet(
        QStringLiteral("QPlainTextEdit#outputText { background: transparent; border: none; }"));
    // The output view takes the layout's stretch but never grows past maxOutputHeight, 300 pixels;
    // longer output scrolls inside it.
    output->setMaximumHeight(maxOutputHeight);
    m_close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = panelLayout();
    layout->setSpacing(Spacing::s);
    layout->addWidget(title);
    layout->addWidget(line(QStringLiteral("Command:"), "commandLabel", panel(), true));
    layout->addWidget(command);
    layout->addWidget(line(QStringLiteral("Output:"), "outputLabel", panel(), true));
    layout->addWidget(output, 1);
    layout->addWidget(
        line(QStringLiteral("Exit Code: %1").arg(record.exitCode), "exitCodeLine", panel()));
    layout->addWidget(
        line(QStringLiteral("Duration: %1ms").arg(record.durationMs()), "durationLine", panel()));
    layout->addWidget(line(
        QStringLiteral("Executed: ") + executedText(record.executedAt), "executedLine", panel()));
    layout->addSpacing(Spacing::xs);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

QString CommandDetailsDialog::executedText(const core::IsoDateTime &executedAt)
{
    // The time is converted to local time before formatting, so the text follows the machine's
    // time zone rather than the zone stored with the record.
    QString text
        = executedAt.dateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The extra digits are zero-padded to three, so 45 extra microseconds after ".123" give
    // ".123045"; when there are none, nothing is appended.
    if (executedAt.extraMicroseconds() != 0)
        text += QStringLiteral("%1").arg(executedAt.extraMicroseconds(), 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace corvane::ui
