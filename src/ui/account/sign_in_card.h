#pragma once

#include <QFrame>

class QLabel;

namespace corvane::core {
class AuthController;
}

namespace corvane::ui {

class BusyButton;

// The sign-in card of the sign-in screen: the title, the error box, the sign-in button, the
// security badges and the links to the terms and the privacy policy. It follows the
// controller's busy flag and error message.
class SignInCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInCard)

public:
    static constexpr int maximumCardWidth = 450;

    explicit SignInCard(core::AuthController &auth, QWidget *parent = nullptr);

    // Desktop: the larger title with its line below; mobile: the logo in a circle above it.
    void setDesktop(bool desktop);

    static QString termsText();
    static QString privacyText();

private:
    void refresh();
    void showInfo(const QString &title, const QString &text);

    core::AuthController &m_auth;
    QLabel *m_logo;
    QLabel *m_title;
    QLabel *m_subtitle;
    QFrame *m_errorBox;
    QLabel *m_errorText;
    BusyButton *m_signIn;
};

} // namespace corvane::ui
