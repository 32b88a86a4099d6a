#pragma once

#include "ui/shortcuts/accent.h"
#include "ui/widgets/material_icon.h"

#include <QToolButton>

namespace corvane::ui {

// A small icon button in one of the action colours, named by its tooltip.
class AccentButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccentButton)

public:
    AccentButton(MaterialIcon glyph,
                 const QString &toolTip,
                 Accent accent,
                 int iconSize = 18,
                 QWidget *parent = nullptr);

    Accent accent() const { return m_accent; }

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    MaterialIcon m_glyph;
    Accent m_accent;
};

} // namespace corvane::ui
