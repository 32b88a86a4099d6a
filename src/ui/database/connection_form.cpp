/*
 * Builds a centered login card inside a scroll area: five captioned line edits, each with a
 * leading icon, followed by Connect and Cancel. Connect, or Return in any field, emits
 * connectRequested with host, parsed port, user and password, unless the form is busy. Cancel only
 * emits cancelRequested. setBusy swaps Connect's label for a progress ring, which an event filter
 * on the button keeps centred. Theme changes recolor the field icons recorded by addField.
 */
#include "ui/database/connection_form.h"

#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/glyph_tile.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {
constexpr int ringSize = 18;
// One minimum height for every field and both buttons, so they line up.
constexpr int fieldHeight = 40;
} // namespace

ConnectionForm::ConnectionForm(const QString &host, QWidget *parent)
    : QWidget(parent)
    , m_card(new QFrame)
{
    setObjectName(QStringLiteral("connectionForm"));
    m_card->setObjectName(QStringLiteral("connectionCard"));
    m_card->setProperty("card", true);

    auto *icon = new GlyphTile(MaterialIcon::storage, 48, GlyphTile::Fill::soft, m_card);
    auto *title = new QLabel(QStringLiteral("MySQL Connection"), m_card);
    title->setObjectName(QStringLiteral("connectionTitle"));
    title->setProperty("role", QStringLiteral("title"));
    auto *subtitle = new QLabel(QStringLiteral("Enter your database credentials"), m_card);
    subtitle->setObjectName(QStringLiteral("connectionSubtitle"));
    subtitle->setProperty("role", QStringLiteral("muted"));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::m);
    header->addWidget(icon);
    header->addLayout(titles, 1);

    // addField creates each field on the card; labelled() later moves it into its own captioned
    // box.
    m_host = addField("hostField", MaterialIcon::dns, QStringLiteral("localhost or IP address"));
    m_host->setText(host);
    m_port = addField("portField", MaterialIcon::lan, QStringLiteral("3306"));
    // The port starts at defaultPort, so an untouched form connects on it.
    m_port->setText(QString::number(defaultPort));
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    m_username = addField("usernameField", MaterialIcon::person, QStringLiteral("root"));
    m_password = addField("passwordField", MaterialIcon::lock, QStringLiteral("••••••••"));
    m_password->setEchoMode(QLineEdit::Password);
    m_database = addField("databaseField", MaterialIcon::storage, QStringLiteral("Optional"));

    m_connect = new QPushButton(QStringLiteral("Connect"), m_card);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setProperty("kind", QStringLiteral("primary"));
    m_connect->setAccessibleName(QStringLiteral("Connect"));
    m_connect->setDefault(true);
    m_connect->setMinimumHeight(fieldHeight);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setMinimumHeight(fieldHeight);
    for (QPushButton *button : {m_connect, m_cancel})
        button->setCursor(Qt::PointingHandCursor);
    // The ring is a child of the button, so it is drawn on top of it. Mouse transparency lets
    // clicks pass through to the button underneath.
    m_ring = new ProgressRing(ringSize, m_connect);
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring->hide();
    m_connect->installEventFilter(this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::m);
    // Stretch factors 3 and 2 give Connect three fifths of the row's width and Cancel two fifths.
    buttons->addWidget(m_connect, 3);
    buttons->addWidget(m_cancel, 2);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    column->setSpacing(Spacing::l);
    column->addLayout(header);
    column->addSpacing(Spacing::xs);
    column->addWidget(labelled(QStringLiteral("Host"), m_host));
    column->addWidget(labelled(QStringLiteral("Port"), m_port));
    column->addWidget(labelled(QStringLiteral("Username"), m_username));
    column->addWidget(labelled(QStringLiteral("Password"), m_password));
    column->addWidget(labelled(QStringLiteral("Database"), m_database));
    column->addSpacing(Spacing::xs);
    column->addLayout(buttons);

    // A short window scrolls the card rather than squeezing its fields.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("connectionPage"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(Spacing::l, Spacing::xl, Spacing::l, Spacing::xl);
    pageLayout->addStretch(1);
    pageLayout->addWidget(m_card, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_connect, &QPushButton::clicked, this, [this] {
        // The busy check stops a second request while one is under way, whether the click came
        // from the button or from Return in a field.
        if (!m_busy)
            Q_EMIT connectRequested(connection());
    });
    connect(m_cancel, &QPushButton::clicked, this, &ConnectionForm::cancelRequested);
    for (QLineEdit *field : {m_host, m_port, m_username, m_password, m_database})
        connect(field, &QLineEdit::returnPressed, m_connect, &QPushButton::click);
    // The first paint of the icons. It needs m_fieldIcons, which the addField calls above have
    // filled.
    refreshIcons();
}

ConnectionForm::~ConnectionForm()
{
    // The password leaves no copy behind in the field's buffer once the page is gone.
    m_password->clear();
}

// Whitespace is trimmed first: " 8080 " gives 8080, while "" or "80a" gives defaultPort. No range
// check is made, so "70000" comes back as 70000.
int ConnectionForm::portFrom(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok ? port : defaultPort;
}

core::DatabaseConnection ConnectionForm::connection() const
{
    // Fields map by position to host, port, user and password. Only the port text is trimmed; the
    // others go through exactly as typed.
    return core::DatabaseConnection{
        m_host->text(), portFrom(m_port->text()), m_username->text(), m_password->text()};
}

void ConnectionForm::setBusy(bool busy)
{
    // A repeated call with the same state returns early, leaving the label and the ring untouched.
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_connect->setEnabled(!busy);
    // The empty label leaves the ring alone on the button while busy.
    m_connect->setText(busy ? QString() : QStringLiteral("Connect"));
    m_ring->setVisible(busy);
    // The ring is centred here as well as on resize, so it sits right even if the button has not
    // resized since the ring was last hidden.
    placeRing();
}

QLineEdit *ConnectionForm::addField(const char *name, MaterialIcon glyph, const QString &hint)
{
    auto *field = new QLineEdit(m_card);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(hint);
    field->setMinimumHeight(fieldHeight);
    // The leading action starts without an icon. Its glyph is kept beside it so refreshIcons can
    // draw it in the current theme's muted color.
    m_fieldIcons.append({field->addAction(QIcon(), QLineEdit::LeadingPosition), glyph});
    return field;
}

QWidget *ConnectionForm::labelled(const QString &label, QLineEdit *field)
{
    auto *box = new QWidget(m_card);
    auto *caption = new QLabel(label, box);
    // The caption's name comes from the field's, so "hostField" gets "hostFieldLabel".
    caption->setObjectName(field->objectName() + QStringLiteral("Label"));
    QFont font = caption->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    caption->setBuddy(field);
    field->setAccessibleName(label);
    // The field's icon is drawn as a button named after its action; it takes the field's name.
    for (QAction *action : field->actions()) {
        if (action->text().isEmpty())
            action->setText(label);
    }
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

void ConnectionForm::refreshIcons()
{
    // Colors are read from this widget, so the icons follow whichever theme it currently has.
    const ThemeColors colors = ThemeColors::of(*this);
    for (const auto &[action, glyph] : std::as_const(m_fieldIcons))
        action->setIcon(Icons::icon(glyph, colors.muted));
}

void ConnectionForm::placeRing()
{
    // Centres the ring: a 200×40 button puts the 18-pixel ring at (91, 11).
    m_ring->move((m_connect->width() - ringSize) / 2, (m_connect->height() - ringSize) / 2);
}

bool ConnectionForm::event(QEvent *event)
{
    // The base class handles the event first, and its return value is kept, so the icon refresh
    // never changes whether the event counts as handled.
    const bool handled = QWidget::event(event);
    if (isThemeChange(event))
        refreshIcons();
    return handled;
}

void ConnectionForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The card keeps its width while the window has room for it, and narrows with a phone's.
    m_card->setFixedWidth(std::min(cardWidth, width() - 2 * Spacing::l));
}

bool ConnectionForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the Connect button matter; every event still goes on to the base filter.
    if (watched == m_connect && event->type() == QEvent::Resize)
        placeRing();
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane::ui
