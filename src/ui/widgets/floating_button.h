#pragma once

#include "ui/widgets/material_icon.h"

#include <QAbstractButton>

namespace corvane::ui {

// A round button in the theme's primary colour that floats over a page, with a shadow.
class FloatingButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingButton)

public:
    static constexpr int diameter = 56;

    FloatingButton(MaterialIcon glyph, const QString &toolTip, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MaterialIcon m_glyph;
};

} // namespace corvane::ui
