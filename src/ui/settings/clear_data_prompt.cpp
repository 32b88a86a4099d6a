/*
 * Builds the confirmation asked before all data is cleared. PromptDialog receives the title, the
 * warning text, the two button labels and the destructive tone, and the title gets a warning
 * glyph.
 */
#include "ui/settings/clear_data_prompt.h"

#include "ui/theme/theme_colors.h"

namespace corvane::ui {

ClearDataPrompt::ClearDataPrompt(QWidget &host)
    : PromptDialog(host,
                   QStringLiteral("Clear All Data"),
                   QStringLiteral("This action will permanently delete all your servers, "
                                  "shortcuts, command history, and settings. \n"
                                  "This cannot be undone."),
                   QStringLiteral("Clear Everything"),
                   QStringLiteral("Cancel"),
                   Tone::destructive)
{
    setObjectName(QStringLiteral("clearDataPrompt"));
    // The glyph's colour is read once from the host's theme, when the prompt is built.
    setTitleGlyph(MaterialIcon::warning, ThemeColors::of(host).error);
}

} // namespace corvane::ui
