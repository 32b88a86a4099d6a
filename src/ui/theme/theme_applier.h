#pragma once

#include "core/settings/theme_controller.h"

#include <QObject>

class QApplication;

namespace corvane::ui {

// Puts the theme controller's mode on the application. The program does not follow the
// operating system's light or dark setting, so the system mode shows the light theme.
class ThemeApplier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeApplier)

public:
    // Loads the fonts and shows the light theme until told otherwise.
    explicit ThemeApplier(QApplication &app, QObject *parent = nullptr);

    // Applies the controller's current mode and every later change.
    void follow(core::ThemeController &controller);
    void apply(core::ThemeController::ThemeMode mode);

    bool isDark() const { return m_dark; }

Q_SIGNALS:
    void applied(bool dark);

private:
    void applyDark(bool dark);

    QApplication &m_app;
    bool m_dark = false;
};

} // namespace corvane::ui
