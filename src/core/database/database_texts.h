#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane::core {

// The small texts the database screens derive from the controller's numbers and values, kept
// apart from the widgets so their rules can be checked without a window.
class DatabaseTexts final
{
public:
    DatabaseTexts() = delete;

    // A byte count for people: "512 B", "1.5 KB", "1.0 MB", "2.3 GB".
    static QString sizeText(qint64 bytes);
    // "41 - 45 of 45": the first and last row number of a page and the rows in total.
    static QString pageInfo(int page, qint64 rowsPerPage, qint64 totalRows);
    // Whether a cell's text is JSON worth folding away: an object or an array, braces matching,
    // that parses.
    static bool isJsonText(const QString &text);
};

} // namespace corvane::core
