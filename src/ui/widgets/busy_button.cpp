/*
 * Makes an outlined button that swaps its icon and label for a centred ProgressRing while busy.
 * The label is stored so it can be restored, and the ring is re-centred whenever busy starts or
 * the button is resized. The icon is redrawn in the theme's primary colour on theme changes.
 */
#include "ui/widgets/busy_button.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QEvent>

namespace corvane::ui {

namespace {
// The ring is centred with integer division. On a 100×36 button, for example, it sits at
// ((100−20)/2, (36−20)/2) = (40, 8).
constexpr int buttonRingSize = 20;
}

BusyButton::BusyButton(MaterialIcon glyph, const QString &label, QWidget *parent)
    : QPushButton(label, parent)
    , m_glyph(glyph)
    , m_label(label)
    , m_ring(new ProgressRing(buttonRingSize, this))
{
    setProperty("kind", QStringLiteral("outlined"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    // Clicks on the ring pass through to the button underneath.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring->hide();
    refreshIcon();
}

void BusyButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The width stays as it was, so the row does not jump while the ring turns.
    setMinimumWidth(busy ? width() : 0);
    // While busy the text is empty. The accessible name keeps the stored label, so assistive tools
    // still have a name for the button.
    setText(busy ? QString() : m_label);
    setAccessibleName(m_label);
    refreshIcon();
    // Starting busy does not resize the button, so the ring is centred here as well as in
    // resizeEvent.
    m_ring->move((width() - buttonRingSize) / 2, (height() - buttonRingSize) / 2);
    m_ring->setVisible(busy);
}

bool BusyButton::event(QEvent *event)
{
    const bool handled = QPushButton::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_ring->move((width() - buttonRingSize) / 2, (height() - buttonRingSize) / 2);
}

void BusyButton::refreshIcon()
{
    // While busy no icon is drawn, so the ring is the only thing shown.
    setIcon(m_busy ? QIcon() : Icons::icon(m_glyph, ThemeColors::of(*this).primary));
}

} // namespace corvane::ui
