/*
 * Turns a QDialog into a child widget of the host's window that covers it entirely, with one
 * QFrame panel inside. paintEvent fills the area around the panel with a translucent scrim, or
 * with the page background for full pages. cover sizes the dialog to its parent and then
 * placePanel positions the panel for the chosen placement. It runs on show, on present, and
 * whenever the watched window resizes while the dialog is visible. answer wraps present in a
 * coroutine that resumes with the result code; presses on the scrim reject.
 */
#include "ui/widgets/overlay_dialog.h"

#include "ui/app/dialog_finished.h"
#include "ui/widgets/dialog_title.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
// Card width until setCardWidth changes it; sheets are never wider than 640, and the scrim is
// black at 110 of 255 alpha.
constexpr int defaultCardWidth = 440;
constexpr int sheetMaxWidth = 640;
constexpr int scrimAlpha = 110;
} // namespace

// The parent is the host's top-level window, not the host, so the overlay covers the whole window
// whichever widget opened it.
OverlayDialog::OverlayDialog(QWidget &host, Placement placement)
    : QDialog(host.window())
    , m_placement(placement)
    , m_panel(new QFrame(this))
    , m_panelLayout(new QVBoxLayout(m_panel))
    , m_cardWidth(defaultCardWidth)
{
    // A child of the window, not a window: it is drawn in the window's own pixels.
    setWindowFlags(Qt::Widget);
    // Marks the position as already set, so showing does not re-centre the dialog over its parent;
    // cover sets the geometry instead.
    setAttribute(Qt::WA_Moved);
    // The theme gives dialogs the surface colour; this one paints its own scrim or page.
    setStyleSheet(QStringLiteral("QDialog { background: transparent; }"));
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    // Only cards and sheets carry the card property for the theme to select on.
    if (placement != Placement::fullPage)
        m_panel->setProperty("card", true);
    // Full pages fill edge to edge. Sheets keep the xl margin at the sides and bottom but only m
    // at the top.
    const int margin = placement == Placement::fullPage ? 0 : Spacing::xl;
    m_panelLayout->setContentsMargins(
        margin, placement == Placement::bottomSheet ? Spacing::m : margin, margin, margin);
    m_panelLayout->setSpacing(Spacing::m);
    // Resizes of the window reach eventFilter, which re-covers it.
    parentWidget()->installEventFilter(this);
}

QLabel *OverlayDialog::addTitle(const QString &title)
{
    auto *label = new DialogTitle(title, m_panel);
    m_panelLayout->addWidget(label);
    return label;
}

void OverlayDialog::present()
{
    open();
    // showEvent already covers on the first show; this call also refreshes the geometry when the
    // dialog was already open. raise keeps it above sibling widgets.
    cover();
    raise();
    // Without a focus widget the dialog itself takes focus, so Escape still reaches it.
    if (m_focus)
        m_focus->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void OverlayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cover();
}

void OverlayDialog::refit()
{
    if (isVisible())
        placePanel();
}

void OverlayDialog::cover()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    placePanel();
}

void OverlayDialog::placePanel()
{
    const QRect area = rect();
    switch (m_placement) {
    case Placement::fullPage:
        m_panel->setGeometry(area);
        break;
    case Placement::centered: {
        // A fixed card size wins; each side is capped to leave Spacing::l on both sides of the
        // window, then the card is centred.
        if (m_cardSize.isValid()) {
            const int width = std::min(m_cardSize.width(), area.width() - 2 * Spacing::l);
            const int height = std::min(m_cardSize.height(), area.height() - 2 * Spacing::l);
            m_panel->setGeometry(QRect(0, 0, width, height)
                                     .translated(area.center() - QPoint(width / 2, height / 2)));
            break;
        }
        // Otherwise the width is capped the same way. The height comes from heightForWidth when
        // the panel reports one, so wrapped text is measured at that width, and from sizeHint when
        // it returns -1.
        const int width = std::min(m_cardWidth, area.width() - 2 * Spacing::l);
        const int height
            = std::min(m_panel->heightForWidth(width) > 0 ? m_panel->heightForWidth(width)
                                                          : m_panel->sizeHint().height(),
                       area.height() - 2 * Spacing::l);
        m_panel->setGeometry(
            QRect(0, 0, width, height).translated(area.center() - QPoint(width / 2, height / 2)));
        break;
    }
    case Placement::bottomSheet: {
        // A sheet is centred, flush with the bottom and at most 640 wide. Its height is the larger
        // of sizeHint and minimum height, capped at the window height less Spacing::xxl, which
        // leaves scrim above to tap.
        const int width = std::min(sheetMaxWidth, area.width());
        const int wanted = std::max(m_panel->sizeHint().height(), m_panel->minimumHeight());
        const int height = std::min(wanted, area.height() - Spacing::xxl);
        m_panel->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
        break;
    }
    }
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden dialog is placed on its next show instead; the event is always passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        cover();
    return QDialog::eventFilter(watched, event);
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeColors colors = ThemeColors::of(*this);
    if (m_placement == Placement::fullPage)
        painter.fillRect(rect(), colors.background);
    else
        painter.fillRect(rect(), QColor(0, 0, 0, scrimAlpha));
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    // A press outside the panel is on the scrim and rejects. Full pages have no scrim, so presses
    // there go to QDialog.
    if (m_placement != Placement::fullPage
        && !m_panel->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

QCoro::Task<int> OverlayDialog::answer()
{
    present();
    // Suspends the caller until DialogFinished reports the dialog's result code.
    DialogFinished finished(this);
    co_return co_await finished;
}

} // namespace corvane::ui
