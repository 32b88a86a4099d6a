#include "ui/servers/server_card.h"

#include "ui/servers/server_card_menu.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/icons.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {
constexpr int iconSize = 40;
constexpr int checkSize = 20;
// Room around the card for its shadow, so neighbours never clip it.
constexpr int shadowRoom = 5;
constexpr qreal cardRadius = Spacing::radiusLarge;
} // namespace

QColor ServerCard::selectionBlue()
{
    return QColor(0x21, 0x96, 0xF3);
}

ServerCard::ServerCard(core::ServerModel server, bool selected, QWidget *parent)
    : QWidget(parent)
    , m_server(std::move(server))
    , m_selected(selected)
    , m_icon(new GlyphTile(MaterialIcon::dns, iconSize, GlyphTile::Fill::soft, this))
    , m_name(new ElidedLabel(m_server.name, this))
    , m_host(new ElidedLabel(m_server.host, this))
    , m_check(new QLabel(this))
    , m_more(new GlyphButton(MaterialIcon::moreVert,
                             QStringLiteral("More options"),
                             20,
                             GlyphButton::Tone::muted,
                             this))
{
    setObjectName(QStringLiteral("serverCard"));
    setAccessibleName(m_server.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setObjectName(QStringLiteral("serverName"));
    m_name->setProperty("role", QStringLiteral("heading"));
    m_host->setObjectName(QStringLiteral("serverHost"));
    m_host->setProperty("role", QStringLiteral("caption"));
    m_check->setObjectName(QStringLiteral("selectedMark"));
    m_check->setFixedSize(checkSize, checkSize);
    m_more->setObjectName(QStringLiteral("moreButton"));
    for (QWidget *passive : {static_cast<QWidget *>(m_name),
                             static_cast<QWidget *>(m_host),
                             static_cast<QWidget *>(m_check)})
        passive->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_host);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(shadowRoom + Spacing::m,
                            shadowRoom + Spacing::m,
                            shadowRoom + Spacing::xs,
                            shadowRoom + Spacing::m);
    row->setSpacing(Spacing::m);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(m_check);
    row->addWidget(m_more);

    connect(m_more, &QToolButton::clicked, this, &ServerCard::openMenu);
    refreshCheckMark();
}

void ServerCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    refreshCheckMark();
    update();
}

void ServerCard::openMenu()
{
    auto *menu = new ServerCardMenu(this);
    connect(menu, &ServerCardMenu::editChosen, this, &ServerCard::editRequested);
    connect(menu, &ServerCardMenu::deleteChosen, this, &ServerCard::deleteRequested);
    menu->popup(*m_more);
}

void ServerCard::refreshCheckMark()
{
    m_check->setVisible(m_selected);
    if (m_selected)
        m_check->setPixmap(Icons::pixmap(
            MaterialIcon::checkCircle, selectionBlue(), checkSize, devicePixelRatioF()));
}

void ServerCard::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);

    // Elevation as a few stacked, fading outlines dropped slightly below the card.
    const int lift = elevation();
    const int alpha = colors.dark ? 34 : (m_selected ? 10 : 8);
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= lift + 1; ++i) {
        painter.setBrush(QColor(0, 0, 0, alpha));
        const qreal spread = i * 0.9;
        painter.drawRoundedRect(
            card.adjusted(-spread, -spread + lift * 0.5, spread, spread + lift * 0.6),
            cardRadius + spread,
            cardRadius + spread);
    }

    const QColor base = colors.dark ? colors.surfaceAlt : colors.surface;
    QColor fill = base;
    if (m_selected)
        fill = withAlpha(selectionBlue(), colors.dark ? 0.16 : 0.07);
    painter.setBrush(base);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    if (m_selected || m_hovered || m_pressed) {
        if (!m_selected)
            fill = withAlpha(colors.primary, m_pressed ? 0.10 : 0.04);
        painter.setBrush(fill);
        painter.drawRoundedRect(card, cardRadius, cardRadius);
    }
    if (m_selected) {
        painter.setPen(QPen(selectionBlue(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
    } else if (hasFocus()) {
        painter.setPen(QPen(withAlpha(colors.primary, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
    }
}

void ServerCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ServerCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool released = m_pressed && event->button() == Qt::LeftButton
                          && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (released)
        Q_EMIT tapped();
    else
        QWidget::mouseReleaseEvent(event);
}

void ServerCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ServerCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ServerCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

bool ServerCard::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return handled;
}

} // namespace corvane::ui
