/*
 * Maps each file kind to an icon code point and gives the icon-box colours; both colours come from
 * the light palette whatever the current theme is, so a theme change leaves them unchanged.
 */
#include "ui/files/file_icons.h"

#include "ui/theme/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace corvane::ui {

char32_t FileIcons::glyph(core::FileKind kind)
{
    using core::FileKind;
    switch (kind) {
    case FileKind::document:
        return char32_t(MaterialIcon::description);
    case FileKind::image:
        return 0xe3f4; // image
    case FileKind::audio:
        return 0xe3a1; // audiotrack
    case FileKind::video:
        return 0xe02c; // movie
    case FileKind::archive:
        return 0xeb2c; // folder_zip
    case FileKind::sourceCode:
        return char32_t(MaterialIcon::code);
    case FileKind::structuredData:
        return 0xead3; // data_object
    case FileKind::configuration:
        return char32_t(MaterialIcon::settings);
    case FileKind::generic:
        break;
    }
    // The generic kind, and any kind the switch does not list, ends up with the plain file glyph.
    return char32_t(MaterialIcon::insertDriveFile);
}

char32_t FileIcons::folderGlyph()
{
    return char32_t(MaterialIcon::folder);
}

QColor FileIcons::folderColor()
{
    return ThemeColors::light().warning;
}

QColor FileIcons::fileColor()
{
    return ThemeColors::light().primary;
}

} // namespace corvane::ui
