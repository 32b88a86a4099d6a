#pragma once

#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <optional>

namespace corvane::ui {

// A small rounded label of the browser's toolbar, optionally with an icon; one that can be
// tapped shows a hand cursor and is tinted while it stands for the view shown.
class DatabaseChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseChip)

public:
    explicit DatabaseChip(const QString &text,
                          std::optional<MaterialIcon> glyph = std::nullopt,
                          bool tappable = false,
                          QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont chipFont() const;

    std::optional<MaterialIcon> m_glyph;
    bool m_active = false;
};

} // namespace corvane::ui
