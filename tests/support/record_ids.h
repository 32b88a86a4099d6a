#pragma once

#include <QList>
#include <QStringList>

namespace corvane::test {

// The ids of the records, in their order.
template<class Record>
QStringList ids(const QList<Record> &records)
{
    QStringList result;
    for (const Record &record : records)
        result << record.id;
    return result;
}

} // namespace corvane::test
