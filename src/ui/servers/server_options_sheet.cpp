/*
 * Shows one server's options as a bottom sheet over a host widget: the sheet fills the host with a
 * dimming scrim and places a rounded SheetPanel, at most 560 wide, centred at the host's bottom.
 * The constructor builds the panel's identity row, a two-column grid of quick actions and a Close
 * button, then hides the sheet, so open() must be called to show it. An event filter on the host
 * keeps the sheet and panel fitted when the host resizes. Every way out goes through dismiss(),
 * which also schedules deletion, so a sheet is used once.
 */
#include "ui/servers/server_options_sheet.h"

#include "ui/app/assistant_room.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/nav_item.h"
#include "ui/widgets/status_pill.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int maxPanelWidth = 560;
constexpr int handleWidth = 36;

// One tile of the quick action grid: the action it reports, its glyph, its label and its accent
// colour.
struct QuickAction
{
    ServerOptionsSheet::Action action;
    MaterialIcon glyph;
    const char *label;
    QRgb accent; // 0: the theme's primary colour
};

// The order must follow the Action enum, because actionItem() looks tiles up by the enum's integer
// value in m_actions, which is filled in this order.
constexpr QuickAction quickActions[] = {
    {ServerOptionsSheet::Action::terminal, MaterialIcon::terminal, "Terminal", 0xFF1E88E5},
    {ServerOptionsSheet::Action::files, MaterialIcon::folderOpen, "Files", 0xFF43A047},
    {ServerOptionsSheet::Action::database, MaterialIcon::storage, "Database", 0xFF8E24AA},
    {ServerOptionsSheet::Action::metrics, MaterialIcon::monitorHeart, "Metrics", 0xFFFB8C00},
    {ServerOptionsSheet::Action::edit, MaterialIcon::edit, "Edit", 0},
    {ServerOptionsSheet::Action::remove, MaterialIcon::trash, "Delete", 0},
};

// The panel paints its own rounded top, so the scrim shows around its corners.
class SheetPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills a path with square bottom corners and top corners rounded by quadratic curves of
    // radius r, then draws a 36 by 4 handle bar centred 10 pixels below the top.
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors colors = ThemeColors::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal r = Spacing::radiusDialog + 4;
        QPainterPath path;
        const QRectF box(rect());
        path.moveTo(box.bottomLeft());
        path.lineTo(box.left(), box.top() + r);
        path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
        path.lineTo(box.right() - r, box.top());
        path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        path.lineTo(box.bottomRight());
        path.closeSubpath();
        painter.fillPath(path, colors.dark ? colors.surfaceAlt : colors.surface);

        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.border);
        painter.drawRoundedRect(QRectF((width() - handleWidth) / 2.0, 10, handleWidth, 4), 2, 2);
    }
};

} // namespace

ServerOptionsSheet::ServerOptionsSheet(core::ServerModel server, QWidget &host)
    : QWidget(&host)
    , m_server(std::move(server))
    , m_panel(new SheetPanel(this))
{
    setObjectName(QStringLiteral("serverOptionsSheet"));
    // Strong focus lets open() take the focus, so that Escape reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(Spacing::xl, Spacing::xl + Spacing::s, Spacing::xl, Spacing::xl);
    column->setSpacing(0);
    column->addWidget(buildIdentity());
    column->addSpacing(Spacing::xl);
    auto *heading = new QLabel(QStringLiteral("Quick Actions"), m_panel);
    heading->setObjectName(QStringLiteral("quickActionsHeading"));
    heading->setProperty("role", QStringLiteral("heading"));
    column->addWidget(heading);
    column->addSpacing(Spacing::m);
    column->addWidget(buildActions());
    column->addSpacing(Spacing::l);
    m_close = new QPushButton(QStringLiteral("Close"), m_panel);
    m_close->setObjectName(QStringLiteral("closeSheet"));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, &ServerOptionsSheet::dismiss);
    column->addWidget(m_close);

    // The host's resize events are watched in eventFilter to refit the sheet.
    host.installEventFilter(this);
    // Built hidden; nothing shows until open().
    hide();
}

QWidget *ServerOptionsSheet::buildIdentity()
{
    auto *identity = new QWidget(m_panel);
    auto *icon = new GlyphTile(MaterialIcon::dns, 48, GlyphTile::Fill::soft, identity);
    auto *name = new ElidedLabel(m_server.name, identity);
    name->setObjectName(QStringLiteral("sheetServerName"));
    name->setProperty("role", QStringLiteral("title"));
    auto *address = new ElidedLabel(
        m_server.host + QLatin1Char(':') + QString::number(m_server.port), identity);
    address->setObjectName(QStringLiteral("sheetServerAddress"));
    address->setProperty("role", QStringLiteral("muted"));
    auto *online
        = new StatusPill(QStringLiteral("Online"), StatusPill::Tone::success, true, identity);
    online->setObjectName(QStringLiteral("onlineBadge"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(address);
    auto *row = new QHBoxLayout(identity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::m);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(online, 0, Qt::AlignVCenter);
    return identity;
}

QWidget *ServerOptionsSheet::buildActions()
{
    auto *grid = new QWidget(m_panel);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::m);
    int index = 0;
    for (const QuickAction &entry : quickActions) {
        auto *item = new NavItem(
            entry.glyph, QString::fromLatin1(entry.label), NavItem::Shape::tile, grid);
        // A zero accent leaves the tile's own default colour.
        if (entry.accent)
            item->setAccent(QColor::fromRgba(entry.accent));
        item->setDanger(entry.action == Action::remove);
        const Action action = entry.action;
        // dismiss() only schedules deletion, so the sheet still exists when the signal is emitted
        // after it.
        connect(item, &NavItem::clicked, this, [this, action] {
            dismiss();
            Q_EMIT actionChosen(action);
        });
        // Two columns: index 4 (Edit) lands in row 2, column 0, and index 5 (Delete) in row 2,
        // column 1.
        layout->addWidget(item, index / 2, index % 2);
        m_actions << item;
        ++index;
    }
    return grid;
}

NavItem *ServerOptionsSheet::actionItem(Action action) const
{
    // value() yields null for an index outside the list.
    return m_actions.value(int(action));
}

void ServerOptionsSheet::open()
{
    // The sheet's own size must be set before placePanel(), which reads it.
    setGeometry(parentWidget()->rect());
    placePanel();
    show();
    // Raised so the scrim covers siblings that share the host.
    raise();
    setFocus(Qt::PopupFocusReason);
}

void ServerOptionsSheet::dismiss()
{
    hide();
    // Deferred deletion, because dismiss() runs inside a click handler of one of the sheet's own
    // children.
    deleteLater();
}

void ServerOptionsSheet::placePanel()
{
    // On an 800-wide host the panel is 560 wide with its left edge at 120; on a 400-wide host it
    // takes the full 400.
    const int width = qMin(this->width(), maxPanelWidth);
    const QRect spot((this->width() - width) / 2, 0, width, this->height());
    // "Close" is the panel's last row; it moves up above the assistant's button when that
    // floats over it.
    int bottom = Spacing::xl;
    const QRect assistant = AssistantRoom::buttonIn(*this);
    if (assistant.isValid() && assistant.intersects(spot))
        bottom = this->height() - assistant.top() + Spacing::m;
    QMargins margins = m_panel->layout()->contentsMargins();
    margins.setBottom(bottom);
    // The margin is set before sizeHint() is read, so the panel's height includes it.
    m_panel->layout()->setContentsMargins(margins);
    // Capped at the sheet's height and anchored to its bottom edge.
    const int height = qMin(m_panel->sizeHint().height(), this->height());
    m_panel->setGeometry(spot.left(), this->height() - height, width, height);
}

void ServerOptionsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A translucent black scrim, darker in the dark theme (alpha 150 against 110).
    painter.fillRect(rect(), QColor(0, 0, 0, ThemeColors::of(*this).dark ? 150 : 110));
}

void ServerOptionsSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel that its children leave unhandled also arrive here, so only a point
    // outside the panel dismisses.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ServerOptionsSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Other keys go on to the base class.
    QWidget::keyPressEvent(event);
}

bool ServerOptionsSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Ignored while hidden; open() fits the sheet again when it is next shown.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    // The event is passed on, never consumed, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane::ui
