#pragma once

#include "ui/widgets/material_icon.h"

#include <QWidget>

class QLabel;

namespace corvane::ui {

// The first line of a monitoring card: an icon and the card's grey title.
class CardHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardHeader)

public:
    CardHeader(MaterialIcon glyph, const QString &title, QWidget *parent = nullptr);

    QString title() const;

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    MaterialIcon m_glyph;
    QLabel *m_icon;
    QLabel *m_title;
};

} // namespace corvane::ui
