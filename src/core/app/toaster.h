#pragma once

#include "core/app/failure.h"

#include <QString>

#include <chrono>
#include <exception>

namespace corvane::core {

struct Toast
{
    enum class Position { Top, Bottom };
    // What the toast says about the outcome; the theme picks the colours for it. Neutral is
    // the plain status toast.
    enum class Role { Neutral, Success, Error, Warning, Info };

    QString title;
    QString message;
    Position position = Position::Top;
    Role role = Role::Neutral;
    std::chrono::milliseconds duration{3000};
};

// How controllers show status toasts.
class Toaster
{
public:
    virtual ~Toaster() = default;

    virtual void show(const Toast &toast) = 0;
    virtual bool isShowing() const = 0;
    virtual void dismiss() = 0;

    void show(const QString &title, const QString &message) { show(Toast{title, message}); }

    // The fixed-sentence outcomes every controller reports: "Success" with what was done,
    // "Error" with what went wrong, and "Error" with "Failed to <action>: " and the failure.
    void showSuccess(const QString &message, Toast::Role role = Toast::Role::Neutral)
    {
        show(Toast{QStringLiteral("Success"), message, Toast::Position::Top, role});
    }
    void showError(const QString &message, Toast::Role role = Toast::Role::Neutral)
    {
        show(Toast{QStringLiteral("Error"), message, Toast::Position::Top, role});
    }
    void showFailure(const QString &action,
                     const std::exception &failure,
                     Toast::Role role = Toast::Role::Neutral)
    {
        showError(QStringLiteral("Failed to %1: ").arg(action) + failureText(failure), role);
    }
};

} // namespace corvane::core
