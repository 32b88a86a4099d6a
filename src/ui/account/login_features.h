#pragma once

#include <QWidget>

namespace corvane::ui {

// The left half of the wide sign-in screen: the application's name and what it offers.
class LoginFeatures final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginFeatures)

public:
    explicit LoginFeatures(QWidget *parent = nullptr);

    // The feature tiles' labels, in their order.
    static QStringList featureNames();
};

} // namespace corvane::ui
