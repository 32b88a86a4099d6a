#pragma once

#include "ui/widgets/overlay_dialog.h"

#include <QPointer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace corvane::ui {

class DestructivePrompt;

// The plain text editor for one remote file, as a page over the file manager. Saving closes
// the page with the text as it stands (accepted); leaving any other way closes it with nothing,
// after asking when the text was changed. A file that cannot be saved unchanged opens read-only
// with a note saying why, and without a Save button.
// The line and character counts are those of the text the page opened with.
class TextEditorScreen final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextEditorScreen)

public:
    TextEditorScreen(QWidget &host,
                     const QString &fileName,
                     const QString &text,
                     const std::optional<QString> &readOnlyReason = std::nullopt);
    ~TextEditorScreen() override;

    // The text as the user sees it, with "\n" for every line break.
    QString text() const;
    bool isChanged() const;
    QLabel *readOnlyNote() const { return m_note; }
    // The question asked before changes are thrown away, while it is open.
    DestructivePrompt *discardPrompt() const;

    // Leaving: asks first when the text was changed.
    void reject() override;
    QPlainTextEdit *editor() const { return m_editor; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *backButton() const { return m_back; }
    QLabel *linesLabel() const { return m_lines; }
    QLabel *charsLabel() const { return m_chars; }

    // Pieces of text split at "\n", and UTF-16 code units.
    static int lineCount(const QString &text);
    static int charCount(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildAppBar(const QString &fileName);
    QWidget *buildFooter(const QString &text);
    QWidget *buildNote(const QString &reason);
    void refreshIcons();

    QString m_original;
    QToolButton *m_back;
    QToolButton *m_save;
    QPlainTextEdit *m_editor;
    QLabel *m_lines;
    QLabel *m_chars;
    QLabel *m_note = nullptr;
    QLabel *m_noteIcon = nullptr;
    QWidget *m_noteBox = nullptr;
    QPointer<DestructivePrompt> m_discardPrompt;
};

} // namespace corvane::ui
