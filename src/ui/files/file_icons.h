#pragma once

#include "core/files/file_kind.h"

#include <QColor>

namespace corvane::ui {

// How entries of the file manager look: the glyph of each file kind and the colours of the
// icon boxes, taken from the theme's palette so both themes agree.
class FileIcons final
{
public:
    FileIcons() = delete;

    static char32_t glyph(core::FileKind kind);
    static char32_t folderGlyph();

    // Folders are orange and files blue in both themes.
    static QColor folderColor();
    static QColor fileColor();
};

} // namespace corvane::ui
