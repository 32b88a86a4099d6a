#pragma once

#include "core/assistant/ai_snippet.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace corvane::ui {

class ElidedLabel;

// One copy-ready snippet: its title, the command under it and a copy button at the bottom
// right. Copying is all it offers; nothing here runs the command.
class SnippetCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnippetCard)

public:
    explicit SnippetCard(const core::AiSnippet &snippet, QWidget *parent = nullptr);

    const core::AiSnippet &snippet() const { return m_snippet; }
    QToolButton *copyButton() const { return m_copy; }

Q_SIGNALS:
    void copyRequested(const QString &command);

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    core::AiSnippet m_snippet;
    ElidedLabel *m_title;
    QLabel *m_command;
    QToolButton *m_copy;
};

} // namespace corvane::ui
