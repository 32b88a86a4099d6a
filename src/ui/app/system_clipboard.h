#pragma once

#include "core/app/clipboard.h"

namespace corvane::ui {

// The desktop's clipboard behind the port controllers copy through.
class SystemClipboard final : public core::Clipboard
{
public:
    void setText(const QString &text) override;
    QString text() const override;
};

} // namespace corvane::ui
