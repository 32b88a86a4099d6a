/*
 * Sets the application's style, fonts and light theme once on construction, then switches between
 * light and dark as the theme controller reports changes. The applied mode is cached in m_dark, so
 * a repeated or unchanged mode does no work and emits nothing.
 */
#include "ui/theme/theme_applier.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/font_loader.h"

#include <QApplication>
#include <QStyleFactory>

namespace corvane::ui {

ThemeApplier::ThemeApplier(QApplication &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    // Fusion draws from the palette alone, so both themes look the same on every desktop.
    if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    FontLoader::load();
    QApplication::setFont(AppTheme::bodyFont());
    AppTheme::apply(m_app, ThemeColors::light());
}

void ThemeApplier::follow(core::ThemeController &controller)
{
    connect(&controller, &core::ThemeController::themeModeChanged, this, &ThemeApplier::apply);
    apply(controller.themeMode());
}

void ThemeApplier::apply(core::ThemeController::ThemeMode mode)
{
    // Every mode other than dark, the system mode included, shows the light theme.
    applyDark(mode == core::ThemeController::ThemeMode::dark);
}

void ThemeApplier::applyDark(bool dark)
{
    // m_dark starts false and the constructor has already applied the light theme, so the first
    // light request is skipped as well.
    if (dark == m_dark)
        return;
    m_dark = dark;
    AppTheme::apply(m_app, ThemeColors::forMode(dark));
    Q_EMIT applied(dark);
}

} // namespace corvane::ui
