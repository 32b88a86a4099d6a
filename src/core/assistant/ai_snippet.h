#pragma once

#include <QMetaType>
#include <QString>

namespace corvane::core {

// A command line the assistant offers for copying, with a short label. It is only ever copied,
// never run.
struct AiSnippet
{
    QString title;
    QString command;

    friend bool operator==(const AiSnippet &, const AiSnippet &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::AiSnippet)
