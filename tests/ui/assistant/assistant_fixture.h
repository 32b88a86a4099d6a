#pragma once

#include "core/assistant/ai_api_service.h"
#include "core/assistant/ai_chat_controller.h"
#include "core/assistant/ai_service.h"
#include "support/fake_chat_endpoint.h"
#include "support/recording_ports.h"
#include "ui/app/assistant_overlay.h"
#include "ui/app/status_toaster.h"
#include "ui/assistant/ai_chat_panel.h"
#include "ui/assistant/ai_chat_widget.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace corvane::test {

// Shows every toast on the window, as the program does, and records it for the test.
class ShownAndRecordedToaster final : public core::Toaster
{
public:
    explicit ShownAndRecordedToaster(QWidget &host)
        : m_shown(host)
    {}

    using core::Toaster::show;
    void show(const core::Toast &toast) override
    {
        recorded.show(toast);
        m_shown.show(toast);
    }
    bool isShowing() const override { return m_shown.isShowing(); }
    void dismiss() override { m_shown.dismiss(); }

    RecordingToaster recorded;

private:
    ui::StatusToaster m_shown;
};

// A window with a page and the assistant floating over it, as the main window stacks them, with
// the controller asking a fake endpoint on loopback.
struct AssistantWindow
{
    explicit AssistantWindow(QSize size,
                             FakeChatEndpoint::Mode mode = FakeChatEndpoint::Mode::Http,
                             std::chrono::milliseconds timeout = std::chrono::seconds(60))
        : endpoint(mode)
        , service(std::make_unique<core::AiApiService>(
              endpoint.url(), QStringLiteral("token"), nullptr, timeout))
        , window(std::make_unique<QWidget>())
    {
        window->setObjectName(QStringLiteral("window"));
        window->setAutoFillBackground(true);
        auto *page = new QLabel(QStringLiteral("A page under the assistant"), window.get());
        page->setAlignment(Qt::AlignCenter);
        overlay = new ui::AssistantOverlay(window.get());
        toaster = std::make_unique<ShownAndRecordedToaster>(*window);
        controller = std::make_unique<core::AiChatController>(service, *toaster, clipboard);
        controller->onInit();
        chat = new ui::AiChatWidget(*overlay, *controller);
        window->resize(size);
        page->setGeometry(window->rect());
        overlay->setGeometry(window->rect());
        window->show();
    }

    ~AssistantWindow()
    {
        // The panel holds the controller and the toaster's overlay lives in the window: both go
        // while what they point at is still there.
        delete overlay;
        toaster.reset();
        window.reset();
    }

    void resize(QSize size)
    {
        window->resize(size);
        overlay->setGeometry(window->rect());
    }

    ui::AiChatPanel &panel() const { return *chat->panel(); }

    FakeChatEndpoint endpoint;
    core::AiService service;
    RecordingClipboard clipboard;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ShownAndRecordedToaster> toaster;
    std::unique_ptr<core::AiChatController> controller;
    ui::AssistantOverlay *overlay = nullptr;
    ui::AiChatWidget *chat = nullptr;
};

} // namespace corvane::test
