#pragma once

#include <QMetaType>
#include <QString>

namespace corvane::core {

// One entry of the SQL editor's completion popup.
struct Suggestion
{
    QString text; // inserted into the query
    QString kind; // "keyword", "function", "table" or "column"
    QString icon; // a name the screen maps to its icon set ("search", "table", "column", ...)

    friend bool operator==(const Suggestion &, const Suggestion &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::Suggestion)
