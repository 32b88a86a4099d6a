/*
 * Builds the sign-in card and keeps it in step with the auth controller. The constructor lays out
 * the logo, title, subtitle, error box, sign-in button, badges and links, then wires the button
 * and the error box's close icon to the controller. The controller's isLoadingChanged and
 * errorMessageChanged signals both lead to refresh, the one place that reads the busy flag and the
 * error message into the widgets. setDesktop switches between the two looks and can be called
 * again later; the constructor calls it with true before the first refresh.
 */
#include "ui/account/sign_in_card.h"

#include "core/account/auth_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/prompt_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int buttonHeight = 56;
constexpr int logoSize = 72;

// Builds one security badge as a rich-text label: the glyph in the icon font, a non-breaking
// space, then the text. The text is HTML-escaped because the label reads rich text, while the
// accessible name gets the plain text so assistive tools do not read out the glyph.
QLabel *badge(MaterialIcon glyph, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("securityBadge"));
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<span style=\"font-family:'%1'\">%2</span>&nbsp;%3")
                       .arg(Icons::fontFamily(), Icons::text(glyph), text.toHtmlEscaped()));
    label->setAccessibleName(text);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// A horizontal rule for either side of the "Secure Access" caption; each rule is added with a
// stretch of 1, which keeps the caption centred between them.
QFrame *line(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("role", QStringLiteral("divider"));
    return rule;
}

} // namespace

SignInCard::SignInCard(core::AuthController &auth, QWidget *parent)
    : QFrame(parent)
    , m_auth(auth)
    , m_logo(new QLabel(this))
    , m_title(new QLabel(QStringLiteral("Welcome Back"), this))
    , m_subtitle(new QLabel(QStringLiteral("Sign in to continue to Corvane"), this))
    , m_errorBox(new QFrame(this))
    , m_errorText(new QLabel(m_errorBox))
    , m_signIn(new BusyButton(MaterialIcon::login, QStringLiteral("Sign with Google"), this))
{
    setObjectName(QStringLiteral("signInCard"));
    setProperty("card", true);
    setMaximumWidth(maximumCardWidth);

    m_logo->setObjectName(QStringLiteral("signInLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFixedSize(logoSize, logoSize);
    m_title->setObjectName(QStringLiteral("signInTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle->setObjectName(QStringLiteral("signInSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setProperty("role", QStringLiteral("muted"));

    // The error box: icon, message and the close icon that clears it.
    m_errorBox->setObjectName(QStringLiteral("signInError"));
    m_errorBox->setProperty("role", QStringLiteral("errorBox"));
    auto *errorIcon = new QLabel(m_errorBox);
    m_errorText->setObjectName(QStringLiteral("signInErrorText"));
    m_errorText->setWordWrap(true);
    // Plain text, so an error message is shown exactly as written and never taken for markup.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *dismiss = new GlyphButton(MaterialIcon::close,
                                    QStringLiteral("Dismiss the error"),
                                    18,
                                    GlyphButton::Tone::muted,
                                    m_errorBox);
    dismiss->setObjectName(QStringLiteral("dismissSignInError"));
    // Closing the box only asks the controller to clear its error; the box itself hides when
    // errorMessageChanged comes back through refresh.
    connect(dismiss, &QToolButton::clicked, this, [this] { m_auth.clearError(); });
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(Spacing::m, Spacing::s, Spacing::s, Spacing::s);
    errorRow->setSpacing(Spacing::s);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addWidget(dismiss, 0, Qt::AlignTop);
    // The error colours are read once from the current theme: the background is this red at 10%
    // alpha and the border at 35%.
    const QColor red = ThemeColors::of(*this).error;
    errorIcon->setPixmap(Icons::pixmap(MaterialIcon::errorOutline, red, 20, devicePixelRatioF()));
    // The first arg call fills %1 and %2 with the two colours, HexArgb keeping their alpha; the
    // next fills %3 with the radius, and the last fills %4 with the opaque text colour.
    m_errorBox->setStyleSheet(
        QStringLiteral("#signInError { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "#signInErrorText { color: %4; }")
            .arg(withAlpha(red, 0.10).name(QColor::HexArgb),
                 withAlpha(red, 0.35).name(QColor::HexArgb))
            .arg(Spacing::radius)
            .arg(red.name()));

    // With buttonHeight 56, the style sheet below sets 56 − 2 × (8 + 1) = 38 px for the contents,
    // so the whole button comes out 56 px tall.
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setAccessibleName(QStringLiteral("Sign with Google"));
    // The style sheet's heights win over a fixed height; they measure the contents, inside
    // the 8 px padding and the 1 px border.
    m_signIn->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }")
                                .arg(buttonHeight - 18));
    m_signIn->setCursor(Qt::PointingHandCursor);
    // The click only starts the sign-in on the controller; the card learns of its progress through
    // isLoadingChanged.
    connect(m_signIn, &QPushButton::clicked, this, [this] { m_auth.signInWithGoogle(); });

    auto *caption = new QLabel(QStringLiteral("Secure Access"), this);
    caption->setProperty("role", QStringLiteral("caption"));
    auto *divider = new QHBoxLayout;
    divider->addWidget(line(this), 1);
    divider->addWidget(caption);
    divider->addWidget(line(this), 1);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(Spacing::m);
    badges->addStretch(1);
    badges->addWidget(badge(MaterialIcon::lock, QStringLiteral("256-bit SSL"), this));
    badges->addWidget(badge(MaterialIcon::shield, QStringLiteral("GDPR Compliant"), this));
    badges->addWidget(badge(MaterialIcon::security, QStringLiteral("Data Encrypted"), this));
    badges->addStretch(1);

    auto *terms = new QPushButton(QStringLiteral("Terms of Service"), this);
    auto *privacy = new QPushButton(QStringLiteral("Privacy Policy"), this);
    terms->setObjectName(QStringLiteral("termsLink"));
    privacy->setObjectName(QStringLiteral("privacyLink"));
    // Both links are flat, text-styled buttons; each one opens its text in an info dialog through
    // showInfo.
    for (QPushButton *link : {terms, privacy}) {
        link->setFlat(true);
        link->setProperty("kind", QStringLiteral("text"));
        link->setCursor(Qt::PointingHandCursor);
    }
    connect(terms, &QPushButton::clicked, this, [this] {
        showInfo(QStringLiteral("Terms of Service"), termsText());
    });
    connect(privacy, &QPushButton::clicked, this, [this] {
        showInfo(QStringLiteral("Privacy Policy"), privacyText());
    });
    auto *links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(terms);
    links->addWidget(new QLabel(QStringLiteral("•"), this));
    links->addWidget(privacy);
    links->addStretch(1);

    // Margins are xxl on three sides and xl at the bottom; the error box sits directly above the
    // sign-in button and takes no room while hidden.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::xxl, Spacing::xxl, Spacing::xxl, Spacing::xl);
    layout->setSpacing(Spacing::l);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addSpacing(Spacing::s);
    layout->addWidget(m_errorBox);
    layout->addWidget(m_signIn);
    layout->addSpacing(Spacing::s);
    layout->addLayout(divider);
    layout->addLayout(badges);
    layout->addLayout(links);

    // Both signals lead to the same refresh, so the widgets show the controller's latest flag and
    // message whichever of the two changed.
    connect(&m_auth, &core::AuthController::isLoadingChanged, this, [this] { refresh(); });
    connect(&m_auth, &core::AuthController::errorMessageChanged, this, [this] { refresh(); });
    // The first look is the desktop one; only the mobile path draws the logo.
    setDesktop(true);
    refresh();
}

QString SignInCard::termsText()
{
    return QStringLiteral(
        "By using Corvane, you agree to our terms. This application provides server management "
        "tools and services. All data is handled securely and in compliance with industry "
        "standards.");
}

QString SignInCard::privacyText()
{
    return QStringLiteral(
        "We value your privacy. Your data is encrypted and never shared with third parties. We "
        "only collect necessary information to provide our services effectively.");
}

// Desktop shows the subtitle with a size-32 bold title and hides the logo; mobile shows the logo
// with a size-26 title and hides the subtitle. The logo pixmap is drawn only on the mobile path.
void SignInCard::setDesktop(bool desktop)
{
    m_logo->setVisible(!desktop);
    m_subtitle->setVisible(desktop);
    m_title->setFont(AppTheme::headingFont(desktop ? 32 : 26, QFont::Bold));
    if (!desktop) {
        const QColor primary = ThemeColors::of(*this).primary;
        const qreal ratio = devicePixelRatioF();
        // The pixmap holds ratio times the logical size in device pixels, 144 by 144 at a ratio of
        // 2, and setDevicePixelRatio makes it still lay out as 72 by 72.
        QPixmap logo(QSize(logoSize, logoSize) * ratio);
        logo.setDevicePixelRatio(ratio);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(withAlpha(primary, 0.12));
        painter.setPen(QPen(primary, 2));
        // The circle is inset by 1 px on every side so the 2 px pen stays inside the 72 px square,
        // and the 36 px glyph drawn at 18,18 is centred because (72 − 36) / 2 = 18.
        painter.drawEllipse(QRectF(1, 1, logoSize - 2, logoSize - 2));
        painter.drawPixmap(18, 18, Icons::pixmap(MaterialIcon::terminal, primary, 36, ratio));
        // Ending the painter finishes the drawing before the pixmap is handed to the label.
        painter.end();
        m_logo->setPixmap(logo);
    }
}

// The error box shows only while the controller has a message; with none, its text is cleared to
// an empty string. The button shows its busy state and stays disabled for as long as the
// controller is loading, so a second sign-in cannot be started from the card meanwhile.
void SignInCard::refresh()
{
    const auto &message = m_auth.errorMessage();
    m_errorBox->setVisible(message.has_value());
    m_errorText->setText(message.value_or(QString()));
    m_signIn->setBusy(m_auth.isLoading());
    m_signIn->setEnabled(!m_auth.isLoading());
}

void SignInCard::showInfo(const QString &title, const QString &text)
{
    auto *dialog = new PromptDialog(*this, title, text, QStringLiteral("Close"), QString());
    dialog->setObjectName(QStringLiteral("signInInfoDialog"));
    // The dialog deletes itself once closed, so showInfo keeps no pointer to it and every click
    // builds a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

} // namespace corvane::ui
