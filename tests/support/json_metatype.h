#pragma once

#include <QMetaType>

#include <nlohmann/json.hpp>

// JSON documents in QTest's data tables; declared once for the test files compiled together.
Q_DECLARE_METATYPE(nlohmann::ordered_json)
