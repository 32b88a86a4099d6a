#pragma once

#include "ui/files/overlay_dialog.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace corvane::ui {

// The plain text editor for one remote file, as a page over the file manager. Saving closes
// the page with the text as it stands (accepted); leaving any other way closes it with nothing.
// The line and character counts are those of the text the page opened with.
class TextEditorScreen final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextEditorScreen)

public:
    TextEditorScreen(QWidget &host, const QString &fileName, const QString &text);

    QString text() const;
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
    void refreshIcons();

    QToolButton *m_back;
    QToolButton *m_save;
    QPlainTextEdit *m_editor;
    QLabel *m_lines;
    QLabel *m_chars;
};

} // namespace corvane::ui
