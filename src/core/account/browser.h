#pragma once

#include <QUrl>

namespace corvane::core {

// Where the sign-in sends the user to authorize: the system browser in the program.
class Browser
{
public:
    virtual ~Browser() = default;

    virtual void open(const QUrl &url) = 0;
};

} // namespace corvane::core
