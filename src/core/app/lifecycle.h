#pragma once

namespace corvane::core {

// Hooks the registry runs on the services and controllers it holds: onInit right after
// creation, onReady once the next frame has been drawn, onClose on removal.
class Lifecycle
{
public:
    virtual ~Lifecycle() = default;

    virtual void onInit() {}
    virtual void onReady() {}
    virtual void onClose() {}
};

} // namespace corvane::core
