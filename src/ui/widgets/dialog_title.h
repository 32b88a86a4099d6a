#pragma once

#include <QLabel>

namespace corvane::ui {

// The heading of a dialog, card or sheet: the theme's title face, found by tests and by
// assistive technology under one name in every dialog.
class DialogTitle final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogTitle)

public:
    explicit DialogTitle(const QString &text, QWidget *parent = nullptr);
};

} // namespace corvane::ui
