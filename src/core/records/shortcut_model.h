#pragma once

#include "core/app/iso_date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace corvane::core {

class Clock;

// A named shell command the user saved to run later on any stored server.
class ShortcutModel
{
public:
    QString id;
    QString name;
    QString command;
    QString category;
    std::optional<QString> description;
    // Carried through storage untouched; nothing here sets or shows it.
    std::optional<QString> iconCodePoint;
    IsoDateTime createdAt;
    int order = 0;

    // The categories the form offers, the default first.
    static QStringList categories();
    static inline const QString defaultCategory = QStringLiteral("General");

    // A new record made now; an empty description is kept as none.
    static ShortcutModel create(QString name,
                                QString command,
                                QString category,
                                std::optional<QString> description,
                                const Clock &clock);

    nlohmann::ordered_json toJson() const;
    // Fails on a missing required key or a value of the wrong type.
    static ShortcutModel fromJson(const nlohmann::ordered_json &json);

    friend bool operator==(const ShortcutModel &, const ShortcutModel &) = default;
};

} // namespace corvane::core
