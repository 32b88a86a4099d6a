/*
 * Passes text to and from the application's system clipboard through QGuiApplication.
 */
#include "ui/app/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace corvane::ui {

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

} // namespace corvane::ui
