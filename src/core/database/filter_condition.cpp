/*
 * Supplies the filter panel's comparison operators, in offering order, and picks out the two null
 * tests, which take no value.
 */
#include "core/database/filter_condition.h"

namespace corvane::core {

const QStringList &FilterCondition::operators()
{
    // Built once on first use; every caller gets a reference to the same list.
    static const QStringList all{QStringLiteral("="),
                                 QStringLiteral("!="),
                                 QStringLiteral("LIKE"),
                                 QStringLiteral("NOT LIKE"),
                                 QStringLiteral(">"),
                                 QStringLiteral("<"),
                                 QStringLiteral(">="),
                                 QStringLiteral("<="),
                                 QStringLiteral("IS NULL"),
                                 QStringLiteral("IS NOT NULL")};
    return all;
}

bool FilterCondition::isNullTest(const QString &op)
{
    return op == QLatin1String("IS NULL") || op == QLatin1String("IS NOT NULL");
}

} // namespace corvane::core
