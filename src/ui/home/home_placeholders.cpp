#include "ui/home/home_placeholders.h"

#include "core/account/auth_controller.h"
#include "core/app/navigator.h"
#include "core/app/route_names.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"

namespace corvane::ui {

QWidget *HomePlaceholders::settingsPage(core::Navigator &navigator, QWidget *parent)
{
    auto *page = new EmptyState(MaterialIcon::settings,
                                QStringLiteral("Settings"),
                                QStringLiteral("Appearance, terminal and account preferences."),
                                parent);
    page->setObjectName(QStringLiteral("settingsPage"));
    page->setAction(MaterialIcon::tune, QStringLiteral("Open Settings"));
    // navigator is captured by reference, so it has to outlive the page. Using page as the context
    // object drops the connection when the page is destroyed.
    QObject::connect(page, &EmptyState::actionTriggered, page, [&navigator] {
        navigator.toNamed(core::routes::settings);
    });
    // The settings screen's links to the history, the shortcuts and the scripts, until it has
    // a page.
    const auto link = [page, &navigator](MaterialIcon glyph,
                                         const QString &label,
                                         const QString &hint,
                                         const char *name,
                                         const QString &route) {
        ActionButton *button = page->addSecondaryAction(glyph, label);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        QObject::connect(
            button, &QPushButton::clicked, page, [&navigator, route] { navigator.toNamed(route); });
    };
    // Each link call adds one secondary button with an object name and a tooltip. route is
    // captured by value, so the click handler does not depend on the argument after link returns.
    link(MaterialIcon::history,
         QStringLiteral("Command History"),
         QStringLiteral("View and manage command history"),
         "historyLink",
         core::routes::history);
    link(MaterialIcon::bolt,
         QStringLiteral("Shortcuts"),
         QStringLiteral("Create quick command shortcuts"),
         "shortcutsLink",
         core::routes::shortcuts);
    link(MaterialIcon::description,
         QStringLiteral("Scripts"),
         QStringLiteral("Manage deployment scripts"),
         "scriptsLink",
         core::routes::scripts);
    return page;
}

QWidget *HomePlaceholders::profilePage(const core::AuthController *auth, QWidget *parent)
{
    // The home screen is entered after the start-up gate has decided, so the state read here
    // holds for as long as the page lives.
    const bool signedIn = auth && auth->isLoggedIn();
    // A null auth counts as not signed in and gets the local-mode text.
    auto *page = new EmptyState(
        MaterialIcon::accountCircle,
        signedIn ? QStringLiteral("Signed in") : QStringLiteral("Not signed in"),
        signedIn ? QStringLiteral("Your servers are kept in sync with your account.")
                 : QStringLiteral("Corvane is running in local mode: your servers are kept on "
                                  "this computer only."),
        parent);
    page->setObjectName(QStringLiteral("profilePage"));
    return page;
}

} // namespace corvane::ui
