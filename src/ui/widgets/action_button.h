#pragma once

#include "ui/widgets/material_icon.h"

#include <QPushButton>

namespace corvane::ui {

// A button with an icon and a label: filled in the primary colour, or outlined.
class ActionButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionButton)

public:
    enum class Kind { primary, outlined };

    ActionButton(MaterialIcon glyph,
                 const QString &label,
                 Kind kind = Kind::primary,
                 QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    void setGlyph(MaterialIcon glyph);

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    MaterialIcon m_glyph;
    Kind m_kind;
};

} // namespace corvane::ui
