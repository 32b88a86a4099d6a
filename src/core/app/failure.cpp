/*
 * Turns any caught exception into user text: a Failure's own text, else its what() with the same
 * prefix.
 */
#include "core/app/failure.h"

namespace corvane::core {

QString failureText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->text();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

} // namespace corvane::core
