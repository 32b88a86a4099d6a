/*
 * Shows the signed-in user's profile through a stacked widget, with a loading ring at index 0 and
 * scrollable content at index 1. The content is a card with the avatar, full name and sign-out
 * button, beside or above a grid of four detail boxes. refresh re-reads the controller for texts,
 * enabled state and the current page, and re-renders theme-tinted icons. It runs on controller
 * signals and on palette or style changes. loadAvatar clears the picture and fetches a new one in
 * a coroutine, and showAvatar paints the round avatar from m_picture. applyWidth switches between
 * side-by-side and stacked layouts.
 */
#include "ui/account/profile_page.h"

#include "core/account/avatar_fetcher.h"
#include "core/account/profile_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/progress_ring.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

namespace corvane::ui {

namespace {

// The logical pixel size of the avatar label, which every drawing in showAvatar is scaled to.
constexpr int avatarSize = 96;
const QString notAvailable = QStringLiteral("N/A");

struct Detail
{
    MaterialIcon glyph;
    const char *label;
};
// The order must match refresh, which fills m_values[0..3] with first name, last name, email and
// phone.
constexpr Detail details[] = {{MaterialIcon::person, "First Name"},
                              {MaterialIcon::person, "Last Name"},
                              {static_cast<MaterialIcon>(0xe0be), "Email Address"},
                              {static_cast<MaterialIcon>(0xe0cd), "Phone Number"}};

QString orNotAvailable(const std::optional<QString> &value)
{
    // A missing value and an empty string both show as "N/A".
    return value && !value->isEmpty() ? *value : notAvailable;
}

} // namespace

ProfilePage::ProfilePage(core::ProfileController &controller,
                         core::AvatarFetcher &avatars,
                         QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_avatars(avatars)
    , m_states(new QStackedWidget(this))
    , m_avatar(new QLabel)
    , m_name(new QLabel)
    , m_signOut(new QPushButton(QStringLiteral("Sign Out")))
{
    setObjectName(QStringLiteral("profilePage"));
    auto *title = new QLabel(QStringLiteral("Profile"), this);
    title->setObjectName(QStringLiteral("profileTitle"));
    title->setProperty("role", QStringLiteral("title"));

    auto *loading = new QWidget;
    auto *ringLayout = new QVBoxLayout(loading);
    ringLayout->addWidget(new ProgressRing(40), 0, Qt::AlignCenter);

    // The profile card.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("profileCard"));
    card->setProperty("card", true);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_avatar->setFixedSize(avatarSize, avatarSize);
    m_avatar->setAccessibleName(QStringLiteral("Profile picture"));
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    m_name->setFont(AppTheme::headingFont(20, QFont::Bold));
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setAccessibleName(QStringLiteral("Sign Out"));
    m_signOut->setProperty("kind", QStringLiteral("danger"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    m_signOut->setLayoutDirection(Qt::LeftToRight);
    // refresh disables the button while a logout is in progress, so a second click cannot start
    // another.
    connect(m_signOut, &QPushButton::clicked, this, [this] { m_controller.logout(); });
    // The chevron at the far end of the button, which Qt's buttons have no place for.
    m_chevron = new QLabel(m_signOut);
    m_chevron->setObjectName(QStringLiteral("signOutChevron"));
    // Clicks on the chevron fall through to the button underneath.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inside = new QHBoxLayout(m_signOut);
    // The stretch pushes the chevron to the button's far end, Spacing::s in from its edge.
    inside->setContentsMargins(0, 0, Spacing::s, 0);
    inside->addStretch(1);
    inside->addWidget(m_chevron);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    cardLayout->setSpacing(Spacing::l);
    cardLayout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    cardLayout->addWidget(m_name);
    cardLayout->addWidget(m_signOut);

    // The details.
    auto *detailsBox = new QFrame;
    detailsBox->setObjectName(QStringLiteral("profileDetails"));
    detailsBox->setProperty("card", true);
    auto *heading = new QLabel(QStringLiteral("General Information"));
    heading->setProperty("role", QStringLiteral("heading"));
    m_details = new QGridLayout;
    m_details->setSpacing(Spacing::m);
    for (const Detail &detail : details) {
        auto *box = new QFrame;
        box->setProperty("card", true);
        box->setObjectName(QStringLiteral("detailBox"));
        auto *icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("detailIcon"));
        // The glyph is kept on the label itself, so refresh can re-render the icon in the current
        // primary colour by finding the label by name.
        icon->setProperty("glyph", static_cast<uint>(detail.glyph));
        auto *label = new QLabel(QString::fromLatin1(detail.label), box);
        label->setProperty("role", QStringLiteral("caption"));
        auto *value = new QLabel(box);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // The buddy links the caption to its value label.
        label->setBuddy(value);
        value->setAccessibleName(QString::fromLatin1(detail.label));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label);
        texts->addWidget(value);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(Spacing::m, Spacing::m, Spacing::m, Spacing::m);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        // Both lists are filled in details order; refresh and applyWidth index them by that order.
        m_boxes << box;
        m_values << value;
    }
    auto *detailsLayout = new QVBoxLayout(detailsBox);
    detailsLayout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    detailsLayout->setSpacing(Spacing::l);
    detailsLayout->addWidget(heading);
    detailsLayout->addLayout(m_details);

    auto *content = new QWidget;
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(Spacing::l);
    // In the wide layout the card takes 3 parts of the width and the details take 7.
    m_columns->addWidget(card, 3);
    m_columns->addWidget(detailsBox, 7);
    // The cards keep their own height; what is left of the page stays below them.
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(m_columns);
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    // Index 0 is the loading ring and index 1 the content; refresh picks between them.
    m_states->addWidget(loading);
    m_states->addWidget(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
    layout->setSpacing(Spacing::l);
    layout->addWidget(title);
    layout->addWidget(m_states, 1);

    // Only a new user needs a new avatar fetch; loading and logout changes just refresh the texts
    // and state.
    connect(&m_controller, &core::ProfileController::userChanged, this, [this] {
        refresh();
        loadAvatar();
    });
    connect(&m_controller, &core::ProfileController::isLoadingChanged, this, [this] { refresh(); });
    connect(
        &m_controller, &core::ProfileController::isLoggingOutChanged, this, [this] { refresh(); });
    refresh();
    // The details grid is still empty here, so its count (0) differs from m_boxes.size() (4) and
    // the first placement always happens.
    applyWidth(width());
    loadAvatar();
}

void ProfilePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

bool ProfilePage::event(QEvent *event)
{
    // The base class handles the event first. A palette or style change then re-renders the tinted
    // icons and the avatar.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
    return handled;
}

void ProfilePage::applyWidth(int width)
{
    // The comparison is inclusive: exactly wideFrom counts as wide.
    const bool wide = width >= wideFrom;
    // Nothing is rebuilt when the mode is unchanged and every box is already in the grid.
    if (wide == m_wide && m_details->count() == m_boxes.size())
        return;
    m_wide = wide;
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int columns = wide ? 2 : 1;
    // Each box is removed before it is added back, so it never holds two cells. Wide gives a 2×2
    // grid (i = 3 goes to row 1, column 1); narrow stacks rows 0 to 3.
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_details->removeWidget(m_boxes[i]);
        m_details->addWidget(m_boxes[i], i / columns, i % columns);
    }
}

void ProfilePage::refresh()
{
    // Palette changes arrive while the page is still being built.
    if (!m_chevron || m_values.size() != qsizetype(std::size(details)))
        return;
    m_states->setCurrentIndex(m_controller.isLoading() ? 0 : 1);
    const auto &user = m_controller.user();
    m_name->setText(m_controller.fullName());
    // An empty optional gives both arms of the ternary below the same type when there is no user.
    const std::optional<QString> none;
    m_values[0]->setText(orNotAvailable(user ? user->firstName : none));
    m_values[1]->setText(orNotAvailable(user ? user->lastName : none));
    m_values[2]->setText(orNotAvailable(user ? user->email : none));
    m_values[3]->setText(orNotAvailable(user ? user->phone : none));
    m_signOut->setEnabled(!m_controller.isLoggingOut());

    const ThemeColors colors = ThemeColors::of(*this);
    const qreal ratio = devicePixelRatioF();
    // Each detail icon is redrawn from its stored glyph in the current primary colour, at the
    // current device pixel ratio.
    for (QWidget *box : std::as_const(m_boxes)) {
        auto *icon = box->findChild<QLabel *>(QStringLiteral("detailIcon"));
        icon->setPixmap(Icons::pixmap(static_cast<MaterialIcon>(icon->property("glyph").toUInt()),
                                      colors.primary,
                                      22,
                                      ratio));
    }
    m_signOut->setIcon(Icons::icon(MaterialIcon::logout, QColor(Qt::white)));
    m_chevron->setPixmap(Icons::pixmap(MaterialIcon::chevronRight, QColor(Qt::white), 18, ratio));
    // Redrawing from m_picture keeps a loaded photo through a theme change while the ring and
    // badge take the new colours.
    showAvatar(m_picture);
}

void ProfilePage::loadAvatar()
{
    const auto &user = m_controller.user();
    // The old picture is cleared first, so a previous user's photo never lingers. A user with no
    // address gets the person glyph.
    m_picture = QImage();
    showAvatar(m_picture);
    if (!user || !user->avatarUrl || user->avatarUrl->isEmpty())
        return;
    // The page may be destroyed while the fetch is pending. The QPointer turns null in that case,
    // and the coroutine checks it before touching any member.
    QPointer<ProfilePage> self(this);
    const QString address = *user->avatarUrl;
    // The captureless lambda takes its arguments by value, so they live in the coroutine frame and
    // not in this function's locals. The task is not awaited here.
    [](QPointer<ProfilePage> page, core::AvatarFetcher &avatars, QString address) -> QCoro::Task<> {
        try {
            auto fetching = avatars.fetch(QUrl(address));
            const QByteArray bytes = co_await fetching;
            if (!page)
                co_return;
            QImage picture;
            // Bytes that do not decode as an image leave the placeholder in place.
            if (picture.loadFromData(bytes)) {
                page->m_picture = picture;
                page->showAvatar(picture);
            }
        } catch (const std::exception &) {
            // The person icon stays.
        }
    }(self, m_avatars, address);
}

void ProfilePage::showAvatar(const QImage &picture)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const qreal ratio = devicePixelRatioF();
    // The canvas is sized in device pixels and tagged with the ratio, so it displays at 96 logical
    // pixels.
    QPixmap canvas(QSize(avatarSize, avatarSize) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The circle is inset by 2, so the 2-pixel ring stroke drawn on it stays inside the canvas.
    const QRectF circle(2, 2, avatarSize - 4, avatarSize - 4);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setClipPath(clip);
    // A faint primary tint fills the circle and shows behind a transparent picture or the
    // placeholder glyph.
    painter.fillRect(circle, withAlpha(colors.primary, 0.15));
    m_showsPicture = !picture.isNull();
    if (m_showsPicture) {
        painter.drawImage(circle,
                          picture.scaled(QSize(avatarSize, avatarSize) * ratio,
                                         Qt::KeepAspectRatioByExpanding,
                                         Qt::SmoothTransformation));
    } else {
        // The 56-pixel person glyph is centred by an offset of (96 - 56) / 2 = 20 on each axis.
        const int glyph = 56;
        painter.drawPixmap((avatarSize - glyph) / 2,
                           (avatarSize - glyph) / 2,
                           Icons::pixmap(MaterialIcon::person, colors.primary, glyph, ratio));
    }
    // Restoring the painter drops the circular clip, so the ring and badge are drawn in full.
    painter.restore();
    painter.setPen(QPen(colors.primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    // The small pencil badge at the lower right; it has no action.
    const QRectF badge(avatarSize - 30, avatarSize - 30, 26, 26);
    // The surface-coloured outline separates the badge from the ring it overlaps.
    painter.setPen(QPen(colors.surface, 2));
    painter.setBrush(colors.primary);
    painter.drawEllipse(badge);
    // The offset of 5 centres the 16-pixel icon in the 26-pixel badge: (26 - 16) / 2 = 5.
    painter.drawPixmap(badge.topLeft() + QPointF(5, 5),
                       Icons::pixmap(MaterialIcon::edit, colors.onPrimary, 16, ratio));
    painter.end();
    m_avatar->setPixmap(canvas);
}

} // namespace corvane::ui
