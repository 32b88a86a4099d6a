#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace corvane::core {

struct Toast
{
    enum class Position { Top, Bottom };

    QString title;
    QString message;
    Position position = Position::Top;
    // Colours as 0xAARRGGBB; the theme decides when absent.
    std::optional<quint32> background;
    std::optional<quint32> foreground;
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
};

} // namespace corvane::core
