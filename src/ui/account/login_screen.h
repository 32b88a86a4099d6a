#pragma once

#include <QWidget>

class QScrollArea;

namespace corvane::core {
class AuthController;
}

namespace corvane::ui {

class BusyOverlay;
class LoginFeatures;
class SignInCard;

// The sign-in screen: wider than 800 pixels, the features beside the sign-in card; otherwise
// the card alone. A veil covers it while a sign-in runs.
class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)

public:
    static constexpr int desktopAbove = 800;

    explicit LoginScreen(core::AuthController &auth, QWidget *parent = nullptr);

    bool isDesktop() const { return m_desktop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    core::AuthController &m_auth;
    QScrollArea *m_featuresArea;
    SignInCard *m_card;
    BusyOverlay *m_veil;
    bool m_desktop = false;
};

} // namespace corvane::ui
