/*
 * Holds the front page of the narrow database browser and publishes currentPageChanged when
 * switchToTab moves it.
 */
#include "core/database/app_tab_controller.h"

#include "core/app/published.h"

namespace corvane::core {

AppTabController::AppTabController(QObject *parent)
    : QObject(parent)
{}

void AppTabController::switchToTab(int index)
{
    if (index < databases || index > data)
        return;
    publish(this, m_currentPage, index, &AppTabController::currentPageChanged);
}

} // namespace corvane::core
