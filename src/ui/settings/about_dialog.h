#pragma once

#include <QMessageBox>

namespace corvane::ui {

// The standard about box: the name, the version, the logo and what the program does.
class AboutDialog final : public QMessageBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)

public:
    static const QString version;

    explicit AboutDialog(QWidget *parent);
};

} // namespace corvane::ui
