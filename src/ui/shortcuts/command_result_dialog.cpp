/*
 * Shows the outcome of one command run in a centered overlay. The header holds a round badge, a
 * title and an optional status line. Below it is either the output text or a one-line message when
 * there was none, plus a note when the output was cut. The accent is green on success and red on
 * failure. resizeEvent caps the output view's height at a share of the dialog's height. Copy
 * Output puts the stored output on the clipboard, accepts the dialog and shows a toast; Close
 * rejects it.
 */
#include "ui/shortcuts/command_result_dialog.h"

#include "core/app/clipboard.h"
#include "core/app/toaster.h"
#include "ui/shortcuts/accent.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/output_text_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Width and height of the round badge; its border radius of half this, 22, makes it a circle.
constexpr int badgeSize = 44;
// What the header, the labels and the buttons take besides the output.
constexpr int chromeHeight = 230;
// Terminal-like in both themes, so that the green and red text reads on it.
const QColor outputBackground(0x16, 0x1B, 0x22);
// Text colors for success and failure on the fixed dark output background, used instead of theme
// colors because that background does not change with the theme.
const QColor brightGreen(0x4A, 0xDE, 0x80);
const QColor lightRed(0xFC, 0xA5, 0xA5);

} // namespace

CommandResultDialog::CommandResultDialog(QWidget &host,
                                         const QString &shortcutName,
                                         const core::ShortcutController::CommandResult &result,
                                         bool desktop,
                                         core::Clipboard &clipboard,
                                         core::Toaster &toaster)
    : OverlayDialog(host, Placement::centered)
    , m_result(result)
    , m_clipboard(clipboard)
    , m_toaster(toaster)
    , m_desktop(desktop)
    , m_copy(new QPushButton(QStringLiteral("Copy Output"), panel()))
    , m_close(new QPushButton(QStringLiteral("Close"), panel()))
{
    setObjectName(QStringLiteral("commandResultDialog"));
    // The mobile layout takes the whole width the window leaves.
    setCardWidth(desktop ? desktopWidth : 100000);
    panelLayout()->setSpacing(Spacing::m);
    panelLayout()->addWidget(buildHeader(shortcutName));
    // Stretch 1 lets the output box take whatever height the header and the buttons leave.
    panelLayout()->addWidget(buildOutput(), 1);

    // The accent is read here from the host's theme; the two builders read it again from
    // parentWidget() for their own parts.
    const ThemeColors colors = ThemeColors::of(host);
    const QColor accent = accentColor(m_result.success ? Accent::green : Accent::red, colors);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setIcon(Icons::icon(MaterialIcon::contentCopy, QColor(Qt::white)));
    // %1 fills both the background and the border. On hover the color is darkened by a factor of
    // 112, to about 89% of its brightness.
    m_copy->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; "
                       "font-weight: 600; } QPushButton:hover { background: %2; }")
            .arg(accent.name(), accent.darker(112).name()));
    m_close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addWidget(m_copy, 1);
    buttons->addWidget(m_close, 1);
    panelLayout()->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, &CommandResultDialog::copyOutput);
    // Close rejects while Copy Output accepts, so the two ways out of the dialog give different
    // result codes.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *CommandResultDialog::buildHeader(const QString &shortcutName)
{
    const ThemeColors colors = ThemeColors::of(*parentWidget());
    const QColor accent = accentColor(m_result.success ? Accent::green : Accent::red, colors);
    auto *header = new QWidget(panel());
    auto *badge = new QLabel(header);
    badge->setObjectName(QStringLiteral("resultBadge"));
    badge->setFixedSize(badgeSize, badgeSize);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(
        Icons::pixmap(m_result.success ? MaterialIcon::checkCircle : MaterialIcon::error,
                      accent,
                      26,
                      devicePixelRatioF()));
    // The badge background is the accent at 16% opacity, written as #AARRGGBB so the alpha reaches
    // the style sheet. The radius of 22 makes the 44-pixel badge round.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(withAlpha(accent, 0.16).name(QColor::HexArgb))
                             .arg(badgeSize / 2));
    badge->setAccessibleName(m_result.success ? QStringLiteral("Succeeded")
                                              : QStringLiteral("Failed"));
    m_title = new QLabel(m_result.success ? QStringLiteral("Command Executed")
                                          : QStringLiteral("Execution Failed"),
                         header);
    m_title->setObjectName(QStringLiteral("resultTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    auto *name = new QLabel(shortcutName, header);
    name->setObjectName(QStringLiteral("resultName"));
    name->setProperty("role", QStringLiteral("muted"));
    // Plain text, so the shortcut's name is shown literally.
    name->setTextFormat(Qt::PlainText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(name);

    // Cancellation takes precedence over the exit status. With no cancel and a negative exitStatus
    // there is no status line, m_status stays null, and statusText returns an empty string. An
    // exitStatus of 2 reads "Exit status: 2".
    QString status;
    if (m_result.cancelled)
        status = QStringLiteral("Cancelled");
    else if (m_result.exitStatus >= 0)
        status = QStringLiteral("Exit status: %1").arg(m_result.exitStatus);
    if (!status.isEmpty()) {
        m_status = new QLabel(status, header);
        m_status->setObjectName(QStringLiteral("resultStatus"));
        m_status->setProperty(
            "role", m_result.success ? QStringLiteral("caption") : QStringLiteral("error"));
        texts->addWidget(m_status);
    }
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::m);
    // AlignTop keeps the badge level with the title when the text column grows to three lines.
    row->addWidget(badge, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    return header;
}

QWidget *CommandResultDialog::buildOutput()
{
    const ThemeColors colors = ThemeColors::of(*parentWidget());
    const QColor accent = accentColor(m_result.success ? Accent::green : Accent::red, colors);
    auto *box = new QWidget(panel());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s);
    // One frame serves both branches below: a fixed dark background and a border of the accent at
    // 45% alpha.
    const QString frame
        = QStringLiteral("background: %1; border: 1px solid %2; "
                         "border-radius: 8px; padding: 10px;")
              .arg(outputBackground.name(), withAlpha(accent, 0.45).name(QColor::HexArgb));
    // Exactly one of m_shown and m_output is created. shownText relies on this when it picks which
    // one to read.
    if (m_result.output.isEmpty()) {
        m_shown = new QLabel(m_result.success ? QStringLiteral("✓ Command completed successfully")
                                              : QStringLiteral("✗ Command failed"),
                             box);
        m_shown->setObjectName(QStringLiteral("emptyOutput"));
        m_shown->setAlignment(Qt::AlignCenter);
        m_shown->setStyleSheet(frame
                               + QStringLiteral("color: %1; font-weight: 600;")
                                     .arg((m_result.success ? brightGreen : lightRed).name()));
        column->addWidget(m_shown);
    } else {
        auto *label = new QLabel(QStringLiteral("Output"), box);
        label->setObjectName(QStringLiteral("outputLabel"));
        label->setProperty("role", QStringLiteral("heading"));
        m_output = new OutputTextView(m_result.output, box);
        m_output->setObjectName(QStringLiteral("outputText"));
        m_output->setFont(AppTheme::monoFont(12));
        // The selector names this view by type and object name, so the frame does not cascade into
        // the view's child widgets.
        m_output->setStyleSheet(
            QStringLiteral("QPlainTextEdit#outputText { %1 color: %2; }")
                .arg(frame, (m_result.success ? brightGreen : lightRed).name()));
        column->addWidget(label);
        column->addWidget(m_output, 1);
    }
    // The truncation note is added whichever branch ran above.
    if (m_result.truncated) {
        m_note = new QLabel(cutNote(), box);
        m_note->setObjectName(QStringLiteral("cutNote"));
        m_note->setProperty("role", QStringLiteral("caption"));
        m_note->setWordWrap(true);
        column->addWidget(m_note);
    }
    return box;
}

QString CommandResultDialog::cutNote()
{
    // Integer division of the byte limit by 1024*1024; a limit of 5242880 bytes reads "5 MB", and
    // any remainder is dropped.
    return QStringLiteral("The output was cut at %1 MB; the command printed more.")
        .arg(core::ShortcutController::outputLimit / (1024 * 1024));
}

QString CommandResultDialog::title() const
{
    return m_title->text();
}

QString CommandResultDialog::shownText() const
{
    return m_output ? m_output->toPlainText() : m_shown->text();
}

QString CommandResultDialog::statusText() const
{
    return m_status ? m_status->text() : QString();
}

QString CommandResultDialog::noteText() const
{
    return m_note ? m_note->text() : QString();
}

void CommandResultDialog::resizeEvent(QResizeEvent *event)
{
    // Only a dialog with real output is capped. At a dialog height of 1000, 1000 × 0.7 = 700, less
    // 230, gives 470. At a height of 400, 280 − 230 = 50 is raised to the floor of 80.
    if (m_output)
        m_output->setMaximumHeight(
            qMax(80, int(event->size().height() * maxHeightShare) - chromeHeight));
    OverlayDialog::resizeEvent(event);
}

void CommandResultDialog::copyOutput()
{
    m_clipboard.setText(m_result.output);
    // The dialog closes as accepted before the confirmation toast is raised.
    accept();
    m_toaster.show(core::Toast{QStringLiteral("Copied"),
                               QStringLiteral("Output copied to clipboard"),
                               core::Toast::Position::Top,
                               core::Toast::Role::Success});
}

} // namespace corvane::ui
