#pragma once

#include "core/app/dialogs.h"

#include <QFrame>

namespace corvane::ui {

// The facts about an unknown server key the user checks before trusting it: where it comes
// from, its type and its SHA256 fingerprint, all selectable for comparison.
class HostKeyDetails final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostKeyDetails)

public:
    explicit HostKeyDetails(const core::HostKeyPrompt &prompt, QWidget *parent = nullptr);

    static QString endpoint(const core::HostKeyPrompt &prompt);
};

} // namespace corvane::ui
