#pragma once

#include "ui/widgets/material_icon.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace corvane::ui {

class ValueChip;

// A labelled figure inside a card: the label (with an optional icon) on the left, the value
// in a chip on the right.
class StatRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatRow)

public:
    StatRow(const QString &label,
            std::optional<MaterialIcon> glyph = std::nullopt,
            QWidget *parent = nullptr);

    void setValue(const QString &text);
    QString label() const;
    QString value() const;

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    std::optional<MaterialIcon> m_glyph;
    QLabel *m_icon = nullptr;
    QLabel *m_label;
    ValueChip *m_value;
};

} // namespace corvane::ui
