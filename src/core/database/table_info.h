#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace corvane::core {

// A table as the browser lists it.
struct TableInfo
{
    QString name;
    qint64 rowCount = 0;   // the server's estimate; 0 when it reports none
    qint64 dataLength = 0; // bytes of data; 0 when the server reports none

    friend bool operator==(const TableInfo &, const TableInfo &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::TableInfo)
