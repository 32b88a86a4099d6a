#pragma once

#include "core/account/browser.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>

namespace corvane::test {

// The browser of the tests: it records every address the program opens and, when told how,
// plays the user's part: it asks where the provider sends it back to and follows there, to
// the program's loopback callback.
class LoopbackBrowser final : public core::Browser
{
public:
    void open(const QUrl &url) override;

    QList<QUrl> opened;
    // From an authorization request to the callback address; none, or an empty answer, and
    // the browser stays on the provider's page (the user never comes back).
    std::function<QUrl(const QUrl &)> provider;
    // The status the callback listener answered the browser with; 0 until then.
    int callbackStatus = 0;

private:
    QNetworkAccessManager m_network;
};

} // namespace corvane::test
