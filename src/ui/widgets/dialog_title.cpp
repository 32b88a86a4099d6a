/*
 * A label with a fixed object name and the title role, which style rules can match.
 */
#include "ui/widgets/dialog_title.h"

namespace corvane::ui {

DialogTitle::DialogTitle(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("dialogTitle"));
    setProperty("role", QStringLiteral("title"));
}

} // namespace corvane::ui
