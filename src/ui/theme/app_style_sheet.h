#pragma once

#include "ui/theme/theme_colors.h"

#include <QString>

namespace corvane::ui {

// The application style sheet for one theme. Widgets opt into variants through dynamic
// properties rather than object names, so one rule serves every screen:
//   QLabel     role = display | title | heading | muted | caption | error | mono
//   QPushButton kind = primary | outlined | danger | text
//   QFrame     card = true, role = divider
//   QLineEdit and other fields: error = true
class AppStyleSheet final
{
public:
    AppStyleSheet() = delete;

    static QString build(const ThemeColors &colors);
};

} // namespace corvane::ui
