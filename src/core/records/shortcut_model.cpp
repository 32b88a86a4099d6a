/*
 * Creates and converts saved command shortcuts. create() stamps a new shortcut with a
 * clock-derived id and creation time and drops an empty description. toJson() and fromJson() carry
 * every field, including the untouched icon code point. An absent order reads as 0. categories()
 * supplies the fixed list the form offers.
 */
#include "core/records/shortcut_model.h"

#include "core/app/clock.h"
#include "core/app/json_fields.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

using json = nlohmann::ordered_json;

QStringList ShortcutModel::categories()
{
    // The first entry equals defaultCategory, which the header declares on its own, so the two
    // must be changed together.
    return {QStringLiteral("General"),
            QStringLiteral("Docker"),
            QStringLiteral("Nginx"),
            QStringLiteral("Git"),
            QStringLiteral("System"),
            QStringLiteral("PM2"),
            QStringLiteral("Database"),
            QStringLiteral("Custom")};
}

ShortcutModel ShortcutModel::create(QString name,
                                    QString command,
                                    QString category,
                                    std::optional<QString> description,
                                    const Clock &clock)
{
    ShortcutModel shortcut;
    // The id is the creation time in milliseconds, so two shortcuts created in the same
    // millisecond share it.
    shortcut.id = QString::number(clock.currentMSecsSinceEpoch());
    shortcut.name = std::move(name);
    shortcut.command = std::move(command);
    shortcut.category = std::move(category);
    // Only a non-empty description is kept. An empty one leaves the field as none, not an empty
    // string, both in memory and in storage.
    if (description && !description->isEmpty())
        shortcut.description = std::move(description);
    shortcut.createdAt = IsoDateTime::now(clock);
    return shortcut;
}

json ShortcutModel::toJson() const
{
    return json{
        {"id", id.toStdString()},
        {"name", name.toStdString()},
        {"command", command.toStdString()},
        {"category", category.toStdString()},
        {"description", jsonfields::nullable(description)},
        {"iconCodePoint", jsonfields::nullable(iconCodePoint)},
        {"createdAt", createdAt.toString().toStdString()},
        {"order", order},
    };
}

ShortcutModel ShortcutModel::fromJson(const json &object)
{
    const jsonfields::Reader in(object, QStringLiteral("shortcut"));
    ShortcutModel shortcut;
    shortcut.id = in.requiredString("id");
    shortcut.name = in.requiredString("name");
    shortcut.command = in.requiredString("command");
    shortcut.category = in.requiredString("category");
    shortcut.description = in.optionalString("description");
    shortcut.iconCodePoint = in.optionalString("iconCodePoint");
    shortcut.createdAt = in.requiredDateTime("createdAt");
    // Shortcuts stored without an order all read as 0 and tie.
    shortcut.order = in.optionalInt("order").value_or(0);
    return shortcut;
}

} // namespace corvane::core
