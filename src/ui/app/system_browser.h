#pragma once

#include "core/account/browser.h"

namespace corvane::ui {

// The desktop's web browser.
class SystemBrowser final : public core::Browser
{
public:
    void open(const QUrl &url) override;
};

} // namespace corvane::ui
