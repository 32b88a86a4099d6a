#pragma once

#include "core/app/open_request.h"

#include <QList>

#include <functional>
#include <optional>

namespace corvane::core {

class Navigator;
class ServerModel;
class Toaster;

// Opens the page a command line asked for. Requests that come before the user is through the
// start (splash, sign-in) wait, the latest one winning, and run once the program is ready.
// The server is looked up when the request runs, so a server added meanwhile is found.
class PageOpener final
{
public:
    using ServerSource = std::function<QList<ServerModel>()>;

    PageOpener(ServerSource servers, Navigator &navigator, Toaster &toaster);

    void open(OpenRequest request);
    // Whether the program is past its start and may leave the current page.
    void setReady(bool ready);
    bool hasPending() const { return m_pending.has_value(); }

private:
    void run(const OpenRequest &request);

    ServerSource m_servers;
    Navigator &m_navigator;
    Toaster &m_toaster;
    bool m_ready = false;
    std::optional<OpenRequest> m_pending;
};

} // namespace corvane::core
