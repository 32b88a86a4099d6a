/*
 * Draws a TerminalModel through a TerminalRenderer and feeds keys, input-method text, mouse events
 * and pastes back into it. A contentChanged signal from the model lands in onContentChanged, which
 * marks damaged rows and keeps a scrolled-back view on the same lines. scheduleFrame then starts a
 * single-shot timer, drawFrame turns the damage into update regions, and paintEvent paints them
 * and emits framePainted. The scroll offset counts lines back from the bottom and is mirrored,
 * inverted, by the vertical scroll bar through syncScrollBar and scrollContentsBy. Mouse input
 * goes to the program when it asked for mouse reports and Shift is up; otherwise it drives
 * selection through the view controller. Every viewport size is passed to the model in whole cells
 * by fitToViewport.
 */
#include "ui/terminal/terminal_view.h"

#include "term/terminal_model.h"
#include "term/terminal_view_controller.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace corvane::ui {

namespace {

using Unit = term::TerminalViewController::Unit;

// A wheel notch (120 units) scrolls three lines.
constexpr int wheelUnitsPerLine = 40;

// Maps Qt buttons to the numbers sendMouseButton takes. 0 stands for a button with no number, for
// which reportMouse sends nothing.
int mouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

// The keypad flag is masked off, so Shift+Insert on the numeric keypad still matches. Any other
// extra modifier, such as Alt, makes the match fail.
bool hasExactly(const QKeyEvent *event, Qt::KeyboardModifiers modifiers)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == modifiers;
}

} // namespace

TerminalView::TerminalView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_theme(TerminalTheme::standard())
    , m_renderer(AppTheme::monoFont(fontPixelSize), lineHeight)
{
    setObjectName(QStringLiteral("terminalView"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the first line entering the scroll-back does not narrow the
    // terminal and resize the shell.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // Opaque painting lets Qt skip erasing the viewport before each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt delivers move events only while a button is held, so sendMouseMove
    // reports drags only.
    viewport()->setMouseTracking(false);
    // The idle rule hides the handle. syncScrollBar switches that property on whenever there is no
    // history.
    setStyleSheet(
        QStringLiteral(
            "#terminalView { background: %1; }"
            "#terminalView QScrollBar:vertical { background: %1; width: 10px; margin: 0; }"
            "#terminalView QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.22);"
            " border-radius: 3px; min-height: 32px; margin: 2px; }"
            "#terminalView QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, "
            "0.4); }"
            "#terminalView QScrollBar[idle=\"true\"]::handle:vertical { background: transparent; }")
            .arg(m_theme.background.name()));

    // Single-shot: scheduleFrame starts it once per batch of damage, and drawFrame runs when it
    // fires.
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_frameTimer, &QTimer::timeout, this, &TerminalView::drawFrame);
    // Started here so that the first frame's delay is measured from construction.
    m_sincePaint.start();
}

TerminalView::~TerminalView() = default;

void TerminalView::setFontPixelSize(int size)
{
    // Sizes nobody reads on a screen would make a terminal of thousands of columns.
    size = std::clamp(size, 6, 72);
    // An unchanged size keeps the renderer and spares the shell a needless resize.
    if (m_renderer.font().pixelSize() == size)
        return;
    // A new font changes the cell size, so the grid is refitted and the input method is asked
    // again for the cursor box.
    m_renderer = TerminalRenderer(AppTheme::monoFont(size), lineHeight);
    fitToViewport();
    viewport()->update();
    updateMicroFocus();
}

void TerminalView::setFrameRate(qreal framesPerSecond)
{
    // Negative rates become 0, which scheduleFrame reads as the screen's refresh rate.
    m_frameRate = std::max<qreal>(framesPerSecond, 0);
}

void TerminalView::setTerminal(term::TerminalModel *model, term::TerminalViewController *controller)
{
    // The previous terminal's connections are cut first, so its signals no longer reach this view.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_model = model;
    m_controller = controller;
    // A newly set terminal is shown from the bottom.
    m_scrollOffset = 0;
    if (m_model) {
        // Baseline for onContentChanged, which compares the model's count with this one to learn
        // how many lines were pushed up.
        m_linesAbove = m_model->linesAbove();
        m_connections << QObject::connect(
            m_model, &term::TerminalModel::contentChanged, this, &TerminalView::onContentChanged)
                      << QObject::connect(
                             m_model, &term::TerminalModel::altScreenChanged, this, [this] {
                                 // On a switch between screens, the selection is dropped and the
                                 // view returns to the bottom; scrollBy and syncScrollBar count no
                                 // history on the alternate screen.
                                 if (m_controller)
                                     m_controller->clearSelection();
                                 scrollToBottom();
                             });
    }
    if (m_controller)
        m_connections << QObject::connect(m_controller,
                                          &term::TerminalViewController::selectionChanged,
                                          viewport(),
                                          qOverload<>(&QWidget::update));
    fitToViewport();
    syncScrollBar();
    viewport()->update();
}

term::TerminalModel *TerminalView::terminal() const
{
    return m_model;
}

void TerminalView::scrollBy(int lines)
{
    if (!m_model)
        return;
    // The alternate screen has no scroll-back, so the offset is pinned to 0 there. Example: with
    // history 100 and offset 95, scrollBy(10) clamps to 100, and a repeat returns early.
    const int history = m_model->isAltScreen() ? 0 : m_model->historySize();
    const int offset = std::clamp(m_scrollOffset + lines, 0, history);
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    syncScrollBar();
    viewport()->update();
}

void TerminalView::scrollToBottom()
{
    scrollBy(-m_scrollOffset);
}

term::TerminalPosition TerminalView::cellAt(const QPoint &point) const
{
    if (!m_model)
        return {};
    // Points outside the viewport clamp to the edge cell, which drag-selection past the edges
    // relies on. Subtracting the offset turns a visual row into a model row: at offset 5, the top
    // visual row is row -5, in the history.
    const int column
        = std::clamp(int(point.x() / m_renderer.cellWidth()), 0, m_model->columns() - 1);
    const int row = std::clamp(point.y() / m_renderer.cellHeight(), 0, m_model->rows() - 1);
    return {row - m_scrollOffset, column};
}

void TerminalView::copySelection()
{
    if (!m_model || !m_controller)
        return;
    const QString text = m_controller->selectedText(*m_model);
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalView::pasteClipboard()
{
    if (m_model)
        paste(QGuiApplication::clipboard()->text());
}

void TerminalView::setPasteGuard(PasteGuard guard)
{
    m_pasteGuard = std::move(guard);
}

// Every way of pasting ends here, so that none of them passes the guard by.
QCoro::Task<void> TerminalView::paste(QString text)
{
    // A paste that would send nothing is not worth a question.
    if (!m_model || term::TerminalModel::pasteText(text).isEmpty())
        co_return;
    if (m_pasteGuard) {
        // These are checked after the await, because the view and the model may be destroyed while
        // the guard waits for an answer.
        const QPointer<TerminalView> self(this);
        const QPointer<term::TerminalModel> model(m_model);
        // A copy: the guard may replace itself while it asks.
        const PasteGuard guard = m_pasteGuard;
        bool permitted = false;
        try {
            auto asking = guard(text);
            // A guard that throws, whether when called or while awaited, counts as a refusal.
            permitted = co_await asking;
        } catch (const std::exception &) {
            permitted = false; // a guard that could not ask has not said yes
        }
        // The user may have closed the terminal, or the view shown another, meanwhile.
        if (!permitted || !self || !model || m_model != model)
            co_return;
    }
    // Like typing, a paste jumps back to the bottom before it is sent.
    scrollToBottom();
    m_model->paste(text);
    Q_EMIT pasted(text);
}

void TerminalView::replayKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The view moves only when the model took the key. Replays emit no keyTyped.
    if (m_model && m_model->sendKey(key, modifiers, text))
        scrollToBottom();
}

void TerminalView::replayText(const QString &text)
{
    if (!m_model || text.isEmpty())
        return;
    scrollToBottom();
    m_model->sendText(text);
}

void TerminalView::replayPaste(const QString &text)
{
    // Unlike paste, this asks no guard and emits no pasted signal.
    if (!m_model || term::TerminalModel::pasteText(text).isEmpty())
        return;
    scrollToBottom();
    m_model->paste(text);
}

bool TerminalView::event(QEvent *event)
{
    // Keys belong to the shell, not to the window's shortcuts (Alt+Left is a word back there),
    // but for the few the window keeps for itself.
    if (event->type() == QEvent::ShortcutOverride && m_model) {
        // Accepting ShortcutOverride makes Qt deliver the combination as a key press to this
        // widget instead of firing a window action. Listed window keys fall through to the default
        // handling.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_windowKeys.contains(QKeySequence(key->keyCombination())))
            return QAbstractScrollArea::event(event);
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void TerminalView::paintEvent(QPaintEvent *event)
{
    // Restarted at every paint, so that scheduleFrame can shorten the next wait by the time
    // already passed.
    m_sincePaint.restart();
    // A paint of the whole view makes the frame that was still to come needless.
    if (event->region().contains(viewport()->rect())) {
        m_frameTimer.stop();
        m_damagedAll = false;
        m_damagedRows.clear();
    }
    QPainter painter(viewport());
    if (!m_model) {
        painter.fillRect(event->rect(), m_theme.background);
        return;
    }
    const TerminalRenderer::Frame frame{*m_model,
                                        m_theme,
                                        m_scrollOffset,
                                        m_controller ? m_controller->range(*m_model) : std::nullopt,
                                        hasFocus()};
    // Painted rect by rect, so a region from drawFrame redraws only its row bands.
    for (const QRect &rect : event->region())
        m_renderer.paint(painter, frame, rect);
    // Emits once per model change: either on the paint drawFrame asked for, or on any full paint.
    // A partial expose paint before drawFrame runs does not count.
    if (m_contentUnpainted && (m_frameRequested || event->region().contains(viewport()->rect()))) {
        m_contentUnpainted = false;
        m_frameRequested = false;
        Q_EMIT framePainted();
    }
}

void TerminalView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitToViewport();
}

void TerminalView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // fitToViewport does nothing while the view is hidden, so it is repeated once the view is
    // shown.
    fitToViewport();
}

void TerminalView::keyPressEvent(QKeyEvent *event)
{
    if (!m_model) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Checked first, so the copy, paste and scroll keys never reach the shell.
    if (handleShortcut(event))
        return;
    // Only a key the model took moves the view to the bottom and is reported for replay.
    if (m_model->sendKey(event->key(), event->modifiers(), event->text())) {
        scrollToBottom();
        Q_EMIT keyTyped(event->key(), event->modifiers(), event->text());
    }
    // Accepted even if the model ignored it, so the key never reaches parent widgets.
    event->accept();
}

bool TerminalView::handleShortcut(QKeyEvent *event)
{
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    if (event->key() == Qt::Key_C && hasExactly(event, ctrlShift)) {
        copySelection();
    } else if ((event->key() == Qt::Key_V && hasExactly(event, ctrlShift))
               || (event->key() == Qt::Key_Insert && hasExactly(event, Qt::ShiftModifier))) {
        pasteClipboard();
    } else if (event->key() == Qt::Key_PageUp && hasExactly(event, Qt::ShiftModifier)) {
        // One row less than a page, so that one line stays in view across the jump: 24 rows scroll
        // by 23.
        scrollBy(m_model->rows() - 1);
    } else if (event->key() == Qt::Key_PageDown && hasExactly(event, Qt::ShiftModifier)) {
        scrollBy(-(m_model->rows() - 1));
    } else {
        return false;
    }
    event->accept();
    return true;
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_model && !event->commitString().isEmpty()) {
        scrollToBottom();
        // Only committed text goes out. Preedit text still being composed is not sent.
        m_model->sendText(event->commitString());
        Q_EMIT textTyped(event->commitString());
    }
    event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (!m_model)
        return QAbstractScrollArea::inputMethodQuery(query);
    switch (query) {
    // The cursor cell in viewport pixels, shifted down by the scroll offset; for example, cursor
    // row 3 at offset 5 is visual row 8. The box is then moved into widget coordinates for the
    // input method.
    case Qt::ImCursorRectangle: {
        const term::TerminalPosition cursor = m_model->cursor();
        const QRect box(m_renderer.columnX(cursor.column),
                        (cursor.row + m_scrollOffset) * m_renderer.cellHeight(),
                        int(m_renderer.cellWidth()),
                        m_renderer.cellHeight());
        return box.translated(viewport()->pos());
    }
    case Qt::ImFont:
        return m_renderer.font();
    case Qt::ImEnabled:
        return true;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

bool TerminalView::reportsMouse(const QMouseEvent *event) const
{
    // Shift keeps selecting text even in a program that takes the mouse.
    return m_model && m_model->mouseMode() != term::TerminalModel::MouseMode::None
           && !(event->modifiers() & Qt::ShiftModifier);
}

void TerminalView::reportMouse(QMouseEvent *event, bool pressed)
{
    // At the bottom, cellAt yields screen rows without any history offset, which are the
    // coordinates the program works in.
    scrollToBottom();
    if (const int button = mouseButton(event->button()))
        m_model->sendMouseButton(
            button, pressed, cellAt(event->position().toPoint()), event->modifiers());
    event->accept();
}

void TerminalView::mousePressEvent(QMouseEvent *event)
{
    if (!m_model || !m_controller) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (reportsMouse(event)) {
        reportMouse(event, true);
        return;
    }
    const term::TerminalPosition at = cellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A press within the double-click interval after a double click selects the line.
        // Invalidating the timer makes a fourth click start afresh.
        const bool tripleClick = m_doubleClicked.isValid()
                                 && m_doubleClicked.elapsed() < QApplication::doubleClickInterval();
        m_doubleClicked.invalidate();
        if (tripleClick)
            m_controller->startSelection(*m_model, at, Unit::Line);
        else
            m_controller->clearSelection();
        // A selection starts only in mouseMoveEvent, once the drag leaves this cell.
        m_pressed = at;
        m_selecting = true;
    } else if (event->button() == Qt::MiddleButton
               && QGuiApplication::clipboard()->supportsSelection()) {
        // The primary selection goes through the same guarded paste as every other paste.
        paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
    event->accept();
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Anything other than an unreported left double click is handled as a plain press.
    if (!m_model || !m_controller || reportsMouse(event) || event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    m_controller->startSelection(*m_model, cellAt(event->position().toPoint()), Unit::Word);
    m_selecting = true;
    // Opens the window within which the next press counts as a triple click.
    m_doubleClicked.start();
    event->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_model || !m_controller)
        return;
    if (reportsMouse(event)) {
        m_model->sendMouseMove(cellAt(event->position().toPoint()), event->modifiers());
        return;
    }
    // Moves without the left button held, or after a press that started no selection, are ignored.
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    // Dragging past the top or bottom edge scrolls.
    const int y = int(event->position().y());
    // One line is scrolled per move event beyond an edge; the clamped cellAt then extends the
    // selection to the edge row.
    if (y < 0)
        scrollBy(1);
    else if (y >= viewport()->height())
        scrollBy(-1);
    const term::TerminalPosition at = cellAt(event->position().toPoint());
    // A click that never leaves its cell therefore selects nothing.
    if (!m_controller->hasSelection()) {
        if (at == m_pressed)
            return;
        m_controller->startSelection(*m_model, m_pressed);
    }
    m_controller->extendSelection(*m_model, at);
    event->accept();
}

void TerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_model || !m_controller)
        return;
    if (reportsMouse(event)) {
        reportMouse(event, false);
        return;
    }
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        // The selection is published once, on release, rather than on every move.
        publishSelection();
    }
    event->accept();
}

void TerminalView::publishSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only platforms with a primary selection get one; elsewhere, text reaches the clipboard only
    // through copySelection.
    if (!clipboard->supportsSelection())
        return;
    const QString text = m_controller->selectedText(*m_model);
    if (!text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

void TerminalView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!m_model)
        return;
    const int delta = event->angleDelta().y();
    // Sends one press of button 4 (up) or 5 (down) per wheel event, whatever the size of the
    // delta.
    if (m_model->mouseMode() != term::TerminalModel::MouseMode::None
        && !(event->modifiers() & Qt::ShiftModifier)) {
        if (delta != 0)
            m_model->sendMouseButton(
                delta > 0 ? 4 : 5, true, cellAt(event->position().toPoint()), event->modifiers());
        return;
    }
    // Partial notches carry over, so small touchpad deltas add up: 30 and 30 make 60, which gives
    // one line and leaves 20.
    m_wheelRemainder += delta;
    const int lines = m_wheelRemainder / wheelUnitsPerLine;
    m_wheelRemainder -= lines * wheelUnitsPerLine;
    if (lines == 0)
        return;
    // Full-screen programs have no scroll-back; they page with the arrow keys instead.
    if (m_model->isAltScreen()) {
        // One arrow key per line: three lines up send Up three times.
        for (int i = 0; i < std::abs(lines); ++i)
            m_model->sendKey(lines > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        return;
    }
    scrollBy(lines);
}

void TerminalView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model || !m_controller)
        return;
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("Copy"), this, &TerminalView::copySelection);
    // The same keys are handled in handleShortcut.
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    copy->setEnabled(m_controller->hasSelection());
    menu.addAction(QStringLiteral("Paste"), this, &TerminalView::pasteClipboard)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, [this] {
        if (m_model && m_controller)
            m_controller->selectAll(*m_model);
    });
    // exec blocks until the menu closes, so the stack-allocated menu outlives its actions.
    menu.exec(event->globalPos());
}

void TerminalView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The model learns of the focus change, and the repaint picks up hasFocus in the frame.
    if (m_model)
        m_model->setFocused(true);
    viewport()->update();
}

void TerminalView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_model)
        m_model->setFocused(false);
    viewport()->update();
}

// Returning false keeps the focus here, so Qt passes Tab on as a key press.
bool TerminalView::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab go to the shell.
    return false;
}

void TerminalView::scrollContentsBy(int, int)
{
    if (m_syncingScrollBar || !m_model)
        return;
    // The bar's value counts up from the top of the history, so the offset is maximum minus value:
    // value 100 of maximum 100 is the bottom, offset 0. Changes made by syncScrollBar are skipped
    // through the flag.
    m_scrollOffset = verticalScrollBar()->maximum() - verticalScrollBar()->value();
    viewport()->update();
}

void TerminalView::onContentChanged()
{
    const qint64 above = m_model->linesAbove();
    // Scrolled back, the view stays on the lines it shows while new ones push in below.
    if (m_scrollOffset > 0) {
        const int history = m_model->isAltScreen() ? 0 : m_model->historySize();
        // Example: at offset 10, three lines pushed into the history make offset 13, keeping the
        // same lines in view, clamped to the history.
        m_scrollOffset = std::clamp(m_scrollOffset + int(above - m_linesAbove), 0, history);
    }
    m_linesAbove = above;
    m_contentUnpainted = true;
    const std::vector<bool> changed = m_model->takeChangedRows();
    // Scrolled back, every visible row shifts as lines push in. A model whose row count shrank no
    // longer matches the marks. Either way, the whole view is redrawn.
    if (m_scrollOffset > 0 || m_damagedRows.size() > changed.size()) {
        m_damagedAll = true;
    } else {
        // Marks accumulate until drawFrame clears them, so rows from an earlier batch stay
        // damaged.
        m_damagedRows.resize(changed.size(), false);
        for (size_t row = 0; row < changed.size(); ++row)
            if (changed[row])
                m_damagedRows[row] = true;
    }
    syncScrollBar();
    scheduleFrame();
}

void TerminalView::drawFrame()
{
    // Only a frame with model changes still unpainted asks paintEvent to emit framePainted.
    m_frameRequested = m_contentUnpainted;
    if (m_damagedAll) {
        // The full paint this causes clears m_damagedAll and the row marks in paintEvent.
        viewport()->update();
        return;
    }
    const int height = m_renderer.cellHeight();
    QRegion region;
    // Runs of adjacent damaged rows merge into one band: rows 2, 3, 4 and 7 become two rects.
    for (size_t row = 0; row < m_damagedRows.size(); ++row) {
        if (!m_damagedRows[row])
            continue;
        size_t end = row + 1;
        while (end < m_damagedRows.size() && m_damagedRows[end])
            ++end;
        // The last row reaches the bottom edge, below which no whole row fits.
        const int bottom = end == m_damagedRows.size() ? viewport()->height() : int(end) * height;
        region += QRect(0, int(row) * height, viewport()->width(), bottom - int(row) * height);
        // The loop's increment then skips end, which is known to be undamaged.
        row = end;
    }
    m_damagedRows.assign(m_damagedRows.size(), false);
    if (!region.isEmpty())
        viewport()->update(region);
}

void TerminalView::scheduleFrame()
{
    // A pending timer already covers later damage, so a burst of output folds into one paint. With
    // nothing damaged, no timer starts.
    if (m_frameTimer.isActive()
        || (!m_damagedAll && std::none_of(m_damagedRows.begin(), m_damagedRows.end(), [](bool row) {
               return row;
           })))
        return;
    const qreal rate = m_frameRate > 0 ? m_frameRate : screen() ? screen()->refreshRate() : 60.0;
    // Example: at 60 Hz a frame is 16 ms, or 32 ms while bytes are queued. If 10 ms have passed
    // since the last paint, the timer waits 6 ms (or 22).
    qint64 frame = qint64(1000.0 / std::max(rate, 1.0));
    // While output is still queued, every other frame is enough: the time goes to catching up.
    if (m_model && m_model->queuedBytes() > 0)
        frame *= 2;
    // Clamped at 0 when the last paint is already older than a frame.
    m_frameTimer.start(int(std::max<qint64>(0, frame - m_sincePaint.elapsed())));
}

void TerminalView::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int history = m_model && !m_model->isAltScreen() ? m_model->historySize() : 0;
    m_syncingScrollBar = true;
    // With nothing to scroll back to, the bar keeps its place but shows no handle.
    if (bar->property("idle").toBool() != (history == 0)) {
        bar->setProperty("idle", history == 0);
        // Style sheets do not react to a changed dynamic property by themselves, so the bar is
        // polished again to pick up the idle rule.
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
    }
    bar->setRange(0, history);
    bar->setPageStep(m_model ? m_model->rows() : 1);
    bar->setSingleStep(1);
    // The bottom of the bar is the live screen: value equals history when the offset is 0.
    bar->setValue(history - m_scrollOffset);
    m_syncingScrollBar = false;
}

void TerminalView::fitToViewport()
{
    // Hidden views skip fitting; showEvent calls it again.
    if (!m_model || !isVisible())
        return;
    // A view squeezed below one cell, as a pane is for a moment while a split lays it out, has
    // no size worth giving the shell: what is on the screen would be cut to it.
    if (viewport()->width() < m_renderer.cellWidth()
        || viewport()->height() < m_renderer.cellHeight())
        return;
    // Example: an 800-pixel viewport with cells 7.8 pixels wide gives 102 columns, passed along
    // with a pixel width of 795.
    const int columns = std::max(1, int(viewport()->width() / m_renderer.cellWidth()));
    const int rows = std::max(1, viewport()->height() / m_renderer.cellHeight());
    m_model->resize(
        columns, rows, int(columns * m_renderer.cellWidth()), rows * m_renderer.cellHeight());
    // The resize may leave less history than the offset counted.
    m_scrollOffset = std::min(m_scrollOffset, m_model->historySize());
    syncScrollBar();
}

} // namespace corvane::ui
