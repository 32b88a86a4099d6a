#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace corvane::core {

// One condition of the filter panel.
struct FilterCondition
{
    QString column;
    QString operator_; // one of operators()
    QString value;     // as typed; unused by the two null tests

    // In the order the panel offers them.
    static const QStringList &operators();
    static bool isNullTest(const QString &op);

    friend bool operator==(const FilterCondition &, const FilterCondition &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::FilterCondition)
