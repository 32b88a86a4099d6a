#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Value types that tests of several files pass through QTest's data tables. Declared once here:
// the test files of a layer are compiled together, where a second declaration is an error.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<bool>)
