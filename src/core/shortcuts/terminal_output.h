#pragma once

#include <QString>

namespace corvane::core {

// Makes a command's output fit to show as plain text: text that was decoded twice is decoded
// back, control sequences (colours, cursor moves) go, box-drawing characters become ASCII and
// carriage returns are dropped.
QString cleanTerminalOutput(const QString &output);

} // namespace corvane::core
