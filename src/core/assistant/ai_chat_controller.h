#pragma once

#include "core/app/lifecycle.h"

#include <QObject>

namespace corvane::core {

class AiService;

// The controller of the floating assistant panel.
class AiChatController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiChatController)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)

public:
    explicit AiChatController(AiService &ai, QObject *parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);

Q_SIGNALS:
    void isOpenChanged(bool open);

private:
    AiService &m_ai;
    bool m_isOpen = false;
};

} // namespace corvane::core
