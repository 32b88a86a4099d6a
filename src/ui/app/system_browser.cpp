#include "ui/app/system_browser.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace corvane::ui {

void SystemBrowser::open(const QUrl &url)
{
    // The address holds the state and the PKCE challenge, which are no secrets: the code
    // alone cannot be exchanged without the verifier, which never leaves the program.
    if (!QDesktopServices::openUrl(url))
        qWarning("No web browser could be opened for the sign-in");
}

} // namespace corvane::ui
