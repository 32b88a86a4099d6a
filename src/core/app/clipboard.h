#pragma once

#include <QString>

namespace corvane::core {

// How controllers reach the system clipboard without holding the GUI.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

} // namespace corvane::core
