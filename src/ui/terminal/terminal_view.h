#pragma once

#include "term/terminal_position.h"
#include "ui/terminal/terminal_renderer.h"
#include "ui/terminal/terminal_theme.h"

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace corvane::term {
class TerminalModel;
class TerminalViewController;
} // namespace corvane::term

namespace corvane::ui {

// Shows a terminal model and types into it. Output is drawn at most once per frame however
// fast it arrives; the wheel and Shift+Page Up/Down scroll back; the mouse selects (double
// click a word, triple click a line); Ctrl+Shift+C copies and Ctrl+Shift+V pastes. Every size
// change in whole characters is passed to the model, whose resize hook tells the shell.
//
// What the user types is also reported as keys, committed text and pastes (never as the bytes
// they became, nor the terminal's own answers to the program's queries), so that it can be
// replayed into other terminals, each of which encodes it by the modes its own program chose.
class TerminalView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalView)

public:
    static constexpr int fontPixelSize = 13;
    static constexpr qreal lineHeight = 1.2;

    explicit TerminalView(QWidget *parent = nullptr);
    ~TerminalView() override;

    // Neither is owned; either may go away before the view does.
    void setTerminal(term::TerminalModel *model, term::TerminalViewController *controller);
    term::TerminalModel *terminal() const;

    // The text size in pixels (the user's terminal font size); the shell is told the new size
    // in characters at once.
    void setFontPixelSize(int size);

    // How often output may be drawn at most; 0 (the default) is the screen's refresh rate.
    void setFrameRate(qreal framesPerSecond);

    const TerminalTheme &theme() const { return m_theme; }
    const TerminalRenderer &renderer() const { return m_renderer; }
    // Lines scrolled back from the bottom.
    int scrollOffset() const { return m_scrollOffset; }
    void scrollBy(int lines);
    void scrollToBottom();
    // The model cell under a point of the viewport.
    term::TerminalPosition cellAt(const QPoint &point) const;

    void copySelection();
    void pasteClipboard();

    // Asked before any paste goes out, with the text as it was copied; a false answer drops
    // the paste. None by default.
    using PasteGuard = std::function<QCoro::Task<bool>(QString text)>;
    void setPasteGuard(PasteGuard guard);

    // Key combinations that go to the window's shortcuts rather than to the shell.
    void setWindowKeys(QList<QKeySequence> keys) { m_windowKeys = std::move(keys); }

    // Input typed into another terminal, sent here as if typed here: encoded by this
    // terminal's modes and scrolled to the bottom, but not reported again.
    void replayKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void replayText(const QString &text);
    void replayPaste(const QString &text);

Q_SIGNALS:
    // A key press sent to the shell: the arguments of TerminalModel::sendKey.
    void keyTyped(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // Text an input method committed.
    void textTyped(const QString &text);
    // A paste that went out (the guard let it), as copied: before TerminalModel::pasteText.
    void pasted(const QString &text);
    // At the end of the first paint that draws what the model changed to since the last such
    // paint: the moment output, an echoed key press among it, reaches the screen. For timing
    // key-to-paint; nothing is measured or kept unless something listens.
    void framePainted();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onContentChanged();
    void scheduleFrame();
    void drawFrame();
    void syncScrollBar();
    void fitToViewport();
    bool handleShortcut(QKeyEvent *event);
    bool reportsMouse(const QMouseEvent *event) const;
    void reportMouse(QMouseEvent *event, bool pressed);
    void publishSelection();
    QCoro::Task<void> paste(QString text);

    TerminalTheme m_theme;
    TerminalRenderer m_renderer;
    QPointer<term::TerminalModel> m_model;
    QPointer<term::TerminalViewController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    int m_scrollOffset = 0;
    qint64 m_linesAbove = 0; // the model's count when the view last looked
    int m_wheelRemainder = 0;
    bool m_selecting = false;
    bool m_syncingScrollBar = false;
    term::TerminalPosition m_pressed; // where the left button went down
    QElapsedTimer m_doubleClicked;    // a press soon after a double click selects the line
    QElapsedTimer m_sincePaint;
    QTimer m_frameTimer;
    // Rows whose cells changed since the last frame; the next frame redraws only them unless
    // everything has to be.
    std::vector<bool> m_damagedRows;
    bool m_damagedAll = false;
    qreal m_frameRate = 0;
    PasteGuard m_pasteGuard;
    QList<QKeySequence> m_windowKeys;
    bool m_contentUnpainted = false; // the model changed since a paint last showed it
    bool m_frameRequested = false;   // the next paint covers what changed
};

} // namespace corvane::ui
