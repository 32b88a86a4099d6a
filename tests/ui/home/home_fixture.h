#pragma once

#include "../servers/server_screens_fixture.h"
#include "core/app/route_names.h"
#include "ui/app/confirm_dialog.h"
#include "ui/home/home_narrow_view.h"
#include "ui/home/home_screen.h"
#include "ui/home/home_sidebar.h"
#include "ui/servers/server_card.h"
#include "ui/servers/server_list.h"
#include "ui/servers/server_options_sheet.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/nav_item.h"

#include <QStringList>

namespace corvane::test {

// The home screen over the fixture's controller, with helpers that act like a user.
struct HomeFixture : ServerScreensFixture
{
    // Four servers, in list order.
    void addServers()
    {
        addStored(QStringLiteral("1"),
                  QStringLiteral("web-01"),
                  QStringLiteral("10.0.0.4"),
                  22,
                  QStringLiteral("deploy"));
        addStored(QStringLiteral("2"),
                  QStringLiteral("Database"),
                  QStringLiteral("db.example.com"),
                  2222,
                  QStringLiteral("root"));
        addStored(QStringLiteral("3"), QStringLiteral("Web-02"), QStringLiteral("10.0.1.9"));
        addStored(QStringLiteral("4"), QStringLiteral("cache"), QStringLiteral("webcache.local"));
    }

    ui::HomeScreen &open(int width, int height = 900)
    {
        screen = std::make_unique<ui::HomeScreen>(*controller, navigator);
        screen->resize(width, height);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qWarning("The home screen was not shown");
        return *screen;
    }

    ui::ServerList *list() const
    {
        return screen->isWide() ? screen->sidebar()->list() : screen->narrowView()->list();
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (ui::ServerCard *card : list()->cards())
            names << card->nameLabel()->text();
        return names;
    }

    ui::ServerCard *card(const QString &name) const
    {
        for (ui::ServerCard *card : list()->cards()) {
            if (card->server().name == name)
                return card;
        }
        qWarning("No card for %s", qPrintable(name));
        return nullptr;
    }

    // Opens the card's menu and picks the entry.
    void chooseFromMenu(const QString &name, const char *entry) const
    {
        QTest::mouseClick(card(name)->moreButton(), Qt::LeftButton);
        QWidget *popup = nullptr;
        if (!QTest::qWaitFor([&] { return (popup = openPopup()) != nullptr; })) {
            qWarning("The card menu did not open");
            return;
        }
        QTest::mouseClick(child<ui::NavItem>(*popup, entry), Qt::LeftButton);
    }

    ui::ServerOptionsSheet *openSheet(const QString &name) const
    {
        QTest::mouseClick(card(name), Qt::LeftButton);
        return screen->optionsSheet();
    }

    ui::ConfirmDialog *deleteDialog() const
    {
        ui::ConfirmDialog *found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = screen->findChild<ui::ConfirmDialog *>(QStringLiteral("deleteServerDialog"));
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    QStringList storedNames() const
    {
        QStringList names;
        for (const core::ServerModel &server : storage->getAllServers())
            names << server.name;
        return names;
    }

    std::unique_ptr<ui::HomeScreen> screen;
};

} // namespace corvane::test
