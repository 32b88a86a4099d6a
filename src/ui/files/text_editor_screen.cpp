/*
 * Shows a full-page editor for one file's text: an app bar with Back and Save, an optional
 * read-only note, a monospaced unwrapped editor, and a dark footer with counts. Save accepts the
 * page directly, while Back goes through the reject override, which closes at once when nothing
 * changed and otherwise opens a single Discard changes prompt over the page. The opening text is
 * kept in m_original, and isChanged compares it with text(), which turns the editor's own break
 * marks into "\n". Icon and note colours follow the theme through refreshIcons.
 */
#include "ui/files/text_editor_screen.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int editorPadding = 16;
constexpr int editorFontSize = 14;
constexpr int footerFontSize = 12;
// The footer is dark in both themes, like a status line under a code editor.
const QColor footerBackground = ThemeColors::darkTheme().surfaceAlt;
const QColor footerText = ThemeColors::darkTheme().muted;
} // namespace

// m_back and m_save are created in the initialiser list, in declaration order, so buildAppBar can
// configure them.
TextEditorScreen::TextEditorScreen(QWidget &host,
                                   const QString &fileName,
                                   const QString &text,
                                   const std::optional<QString> &readOnlyReason)
    : OverlayDialog(host, Placement::fullPage)
    , m_original(text)
    , m_back(new QToolButton(panel()))
    , m_save(new QToolButton(panel()))
    , m_editor(new QPlainTextEdit(panel()))
    , m_lines(new QLabel(panel()))
    , m_chars(new QLabel(panel()))
{
    setObjectName(QStringLiteral("textEditor"));
    panelLayout()->setSpacing(0);
    panelLayout()->addWidget(buildAppBar(fileName));
    // buildNote is the only place m_noteBox is set, so without a reason it stays null and
    // refreshIcons skips the note.
    if (readOnlyReason)
        panelLayout()->addWidget(buildNote(*readOnlyReason));

    m_editor->setObjectName(QStringLiteral("editorField"));
    m_editor->setPlainText(text);
    m_editor->setFont(AppTheme::monoFont(editorFontSize));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setAccessibleName(fileName);
    // The presence of a reason decides read-only, not its content.
    m_editor->setReadOnly(readOnlyReason.has_value());
    // With Save hidden and isChanged false for a read-only editor, Back always closes such a page
    // at once.
    m_save->setVisible(!readOnlyReason);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: none; border-radius: 0; padding: %1px; }")
            .arg(editorPadding));
    panelLayout()->addWidget(m_editor, 1);
    // The footer counts come from the opening text and are not updated as the user types.
    panelLayout()->addWidget(buildFooter(text));
    // Called after buildNote so the note box, when present, gets its colours and lock icon.
    refreshIcons();

    // Save goes straight to accept with no check; Back is connected to QDialog::reject, which
    // dispatches virtually to the override below.
    connect(m_save, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_back, &QToolButton::clicked, this, &QDialog::reject);
    setFocusWidget(m_editor);
}

QWidget *TextEditorScreen::buildAppBar(const QString &fileName)
{
    auto *bar = new QWidget(panel());
    bar->setObjectName(QStringLiteral("editorAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Spacing::s, Spacing::s, Spacing::l, Spacing::s);
    row->setSpacing(Spacing::s);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setToolTip(QStringLiteral("Save"));
    m_save->setAccessibleName(QStringLiteral("Save"));
    for (QToolButton *button : {m_back, m_save}) {
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
    }
    auto *title = new QLabel(fileName, bar);
    title->setObjectName(QStringLiteral("editorTitle"));
    title->setProperty("role", QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    row->addWidget(m_back);
    row->addWidget(title, 1);
    row->addWidget(m_save);
    return bar;
}

QWidget *TextEditorScreen::buildFooter(const QString &text)
{
    auto *footer = new QWidget(panel());
    footer->setObjectName(QStringLiteral("editorFooter"));
    // A plain QWidget paints a style-sheet background only with this attribute set.
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(
        QStringLiteral("#editorFooter { background: %1; } QLabel { color: %2; font-size: %3px; }")
            .arg(footerBackground.name(), footerText.name())
            .arg(footerFontSize));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(Spacing::l, Spacing::s, Spacing::l, Spacing::s);
    m_lines->setObjectName(QStringLiteral("lineCount"));
    m_chars->setObjectName(QStringLiteral("charCount"));
    // For "a\nb" this shows Lines: 2 and Chars: 3.
    m_lines->setText(QStringLiteral("Lines: %1").arg(lineCount(text)));
    m_chars->setText(QStringLiteral("Chars: %1").arg(charCount(text)));
    row->addWidget(m_lines);
    row->addStretch(1);
    row->addWidget(m_chars);
    return footer;
}

// m_discardPrompt is a QPointer, so it is null once the prompt is gone and the delete does
// nothing.
TextEditorScreen::~TextEditorScreen()
{
    // The question is drawn over the window, not over this page: it goes with the page.
    delete m_discardPrompt.data();
}

QWidget *TextEditorScreen::buildNote(const QString &reason)
{
    m_noteBox = new QWidget(panel());
    m_noteBox->setObjectName(QStringLiteral("readOnlyBox"));
    m_noteBox->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_noteBox);
    row->setContentsMargins(Spacing::l, Spacing::s, Spacing::l, Spacing::s);
    row->setSpacing(Spacing::s);
    m_noteIcon = new QLabel(m_noteBox);
    m_noteIcon->setObjectName(QStringLiteral("readOnlyIcon"));
    m_noteIcon->setAlignment(Qt::AlignTop);
    // The reason follows a fixed prefix and is shown as plain text with word wrap.
    m_note = new QLabel(QStringLiteral("Read-only. ") + reason, m_noteBox);
    m_note->setObjectName(QStringLiteral("readOnlyNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    row->addWidget(m_noteIcon, 0, Qt::AlignTop);
    row->addWidget(m_note, 1);
    return m_noteBox;
}

QString TextEditorScreen::text() const
{
    // The plain text of a document turns non-breaking spaces into spaces; the raw text keeps
    // every character, with its own marks for breaks. Both marks are what the user sees as a
    // line break (Shift+Enter types the line separator).
    QString raw = m_editor->document()->toRawText();
    raw.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    raw.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return raw;
}

DestructivePrompt *TextEditorScreen::discardPrompt() const
{
    return m_discardPrompt.data();
}

bool TextEditorScreen::isChanged() const
{
    // A read-only editor never counts as changed. Since text() normalises breaks, an untouched
    // "a\nb" compares equal even though the document stores a paragraph separator.
    return !m_editor->isReadOnly() && text() != m_original;
}

void TextEditorScreen::reject()
{
    if (!isChanged()) {
        OverlayDialog::reject();
        return;
    }
    // A second Back while the prompt is open brings the existing prompt to the front instead of
    // creating another.
    if (m_discardPrompt) {
        m_discardPrompt->raise();
        return;
    }
    // The prompt's host is this page, not the window, and the destructor removes it with the page.
    auto *prompt
        = new DestructivePrompt(*this,
                                QStringLiteral("Discard changes?"),
                                QStringLiteral("Your changes to this file have not been saved."),
                                QStringLiteral("Discard"),
                                QStringLiteral("Keep Editing"));
    m_discardPrompt = prompt;
    connect(prompt, &QDialog::finished, this, [this, prompt](int result) {
        // Still on the stack of its own button: let it go later, not with this page.
        m_discardPrompt = nullptr;
        prompt->deleteLater();
        // Discard calls the base reject directly, skipping this override so the question is not
        // asked again; Keep Editing returns focus to the editor.
        if (result == QDialog::Accepted)
            OverlayDialog::reject();
        else
            m_editor->setFocus(Qt::OtherFocusReason);
    });
    // Focus starts on Keep Editing, so a stray Enter keeps the changes.
    prompt->setFocusWidget(prompt->cancelButton());
    prompt->present();
}

int TextEditorScreen::lineCount(const QString &text)
{
    // Counts "\n" plus one: "" gives 1, "a\n" gives 2.
    return int(text.count(QLatin1Char('\n'))) + 1;
}

int TextEditorScreen::charCount(const QString &text)
{
    // UTF-16 code units, so a character outside the Basic Multilingual Plane counts as 2.
    return int(text.size());
}

void TextEditorScreen::refreshIcons()
{
    const ThemeColors colors = ThemeColors::of(*this);
    m_back->setIcon(Icons::icon(MaterialIcon::arrowBack, colors.heading));
    m_save->setIcon(Icons::icon(MaterialIcon::save, colors.primary));
    if (m_noteBox) {
        QColor soft = colors.warning;
        // The warning colour as a translucent tint, a little stronger in the dark theme (alpha 48
        // against 36).
        soft.setAlpha(colors.dark ? 48 : 36);
        m_noteBox->setStyleSheet(
            QStringLiteral("#readOnlyBox { background: %1; } #readOnlyNote { color: %2; }")
                .arg(soft.name(QColor::HexArgb), colors.heading.name()));
        m_noteIcon->setPixmap(
            Icons::pixmap(MaterialIcon::lock, colors.warning, 18, devicePixelRatioF()));
    }
}

void TextEditorScreen::changeEvent(QEvent *event)
{
    OverlayDialog::changeEvent(event);
    if (isThemeChange(event))
        refreshIcons();
}

} // namespace corvane::ui
