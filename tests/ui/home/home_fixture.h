/*
 * Builds a home screen over the fixture's controller and navigator, and gives tests helpers that
 * act as a user would: seeding servers, reading card names, tapping a card, picking from its menu
 * and finding the delete dialog. Every card helper goes through list(), which picks the sidebar's
 * list in the wide layout and the narrow view's list otherwise, so the helpers keep working after
 * a resize. open() must run before any helper that touches screen, since they all dereference it.
 * Selection is judged from pixels, by looking for the selection blue inside the card's check area.
 */
#pragma once

#include "../servers/server_screens_fixture.h"
#include "core/app/route_names.h"
#include "ui/home/home_narrow_view.h"
#include "ui/home/home_screen.h"
#include "ui/home/home_sidebar.h"
#include "ui/servers/server_card.h"
#include "ui/servers/server_list.h"
#include "ui/servers/server_options_sheet.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/nav_item.h"
#include "ui/widgets/prompt_dialog.h"

#include <QStringList>

namespace corvane::test {

// The home screen over the fixture's controller, with helpers that act like a user.
struct HomeFixture : ServerScreensFixture
{
    // Four servers, in list order.
    void addServers()
    {
        // Ids run "1" to "4" in list order, so tests can match a selected id against these names;
        // Database, id 2, is the one given port 2222 and user root, which the address checks rely
        // on.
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
        // These two take addStored's remaining arguments from its defaults; "cache" matches a
        // "web" search only through its host, webcache.local.
        addStored(QStringLiteral("3"), QStringLiteral("Web-02"), QStringLiteral("10.0.1.9"));
        addStored(QStringLiteral("4"), QStringLiteral("cache"), QStringLiteral("webcache.local"));
    }

    // Replaces any earlier screen and sizes it before showing, so the first layout already matches
    // the width; a window that is never exposed only logs a warning. The height defaults to 900.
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
        // Asked anew on each call, so after a resize the helpers reach the list of the layout that
        // is now showing.
        return screen->isWide() ? screen->sidebar()->list() : screen->narrowView()->list();
    }

    // The names on the cards, top to bottom.
    QStringList shownNames() const
    {
        QStringList names;
        // Reads column 0 of the list's model row by row, so the result is whatever the search
        // filter leaves, in display order.
        const QAbstractItemModel *rows = list()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            names << rows->index(row, 0).data(Qt::DisplayRole).toString();
        return names;
    }

    // The card of the server of that name, scrolled into view.
    QModelIndex card(const QString &name) const
    {
        // A missing name only warns: scrollTo still runs, and the caller gets the invalid index
        // back.
        const QModelIndex found = list()->indexOfName(name);
        if (!found.isValid())
            qWarning("No card for %s", qPrintable(name));
        // Scrolling first makes the cardBounds and grabs that follow refer to a visible card.
        list()->scrollTo(found);
        return found;
    }

    // Where a user clicks to tap the card: on its name.
    QPoint tapPoint(const QModelIndex &index) const
    {
        const QRect bounds = list()->cardBounds(index);
        // The name's rect depends on whether the card is shown selected, so the same flag the list
        // draws with is passed in.
        return ui::ServerCard::nameRect(bounds, list()->font(), list()->isShownSelected(index))
            .center();
    }

    void tap(const QString &name) const
    {
        const QModelIndex index = card(name);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, tapPoint(index));
    }

    // The card as it is drawn on screen.
    QImage cardImage(const QString &name) const
    {
        const QModelIndex index = card(name);
        // Grabs only the card's rect from the viewport, so image coordinates are relative to the
        // card's top-left corner.
        return list()->viewport()->grab(list()->cardBounds(index)).toImage();
    }

    // Whether the card is drawn selected: the blue check mark is on it.
    bool drawnSelected(const QString &name) const
    {
        const QModelIndex index = card(name);
        const QRect bounds = list()->cardBounds(index);
        const QImage image = list()->viewport()->grab(bounds).toImage();
        // checkRect is in viewport coordinates; shifting it by the card's top-left maps it into
        // the grabbed image.
        const QRect check = ui::ServerCard::checkRect(bounds).translated(-bounds.topLeft());
        const QColor blue = ui::ServerCard::selectionBlue();
        for (int y = check.top(); y <= check.bottom(); ++y) {
            for (int x = check.left(); x <= check.right(); ++x) {
                const QColor ink = image.pixelColor(x, y);
                // Each channel may differ from the selection blue by less than 8, allowing small
                // differences in the drawn shade; a single such pixel is enough to return true.
                if (qAbs(ink.red() - blue.red()) < 8 && qAbs(ink.green() - blue.green()) < 8
                    && qAbs(ink.blue() - blue.blue()) < 8)
                    return true;
            }
        }
        return false;
    }

    // Opens the card's menu with its "more" button and picks the entry.
    void chooseFromMenu(const QString &name, const char *entry) const
    {
        const QModelIndex index = card(name);
        // The click lands at the centre of the "more" button rather than on the name, so it opens
        // the menu without counting as a tap on the card.
        QTest::mouseClick(
            list()->viewport(), Qt::LeftButton, {}, list()->moreButtonRect(index).center());
        QWidget *popup = nullptr;
        // Polls until openPopup returns a widget and keeps it in popup; on timeout it warns and
        // returns without picking anything.
        if (!QTest::qWaitFor([&] { return (popup = openPopup()) != nullptr; })) {
            qWarning("The card menu did not open");
            return;
        }
        // The entry is found by object name inside the popup, such as "editItem" or "deleteItem".
        QTest::mouseClick(child<ui::NavItem>(*popup, entry), Qt::LeftButton);
    }

    ui::ServerOptionsSheet *openSheet(const QString &name) const
    {
        tap(name);
        // Returns whatever sheet the screen holds after the tap, which may be null when the tap
        // opened none.
        return screen->optionsSheet();
    }

    ui::PromptDialog *deleteDialog() const
    {
        ui::PromptDialog *found = nullptr;
        // Waits until a child named "deleteServerDialog" exists and is visible; null comes back if
        // that never happens within qWaitFor's timeout.
        const bool shown = QTest::qWaitFor([&] {
            found = screen->findChild<ui::PromptDialog *>(QStringLiteral("deleteServerDialog"));
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    QStringList storedNames() const
    {
        QStringList names;
        // Reads storage directly rather than the list, so a test can tell a removed card apart
        // from a removed record.
        for (const core::ServerModel &server : storage->getAllServers())
            names << server.name;
        return names;
    }

    // Owns the screen for the fixture's lifetime; each call to open() replaces it.
    std::unique_ptr<ui::HomeScreen> screen;
};

} // namespace corvane::test
