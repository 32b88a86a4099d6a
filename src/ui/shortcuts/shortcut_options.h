#pragma once

#include "core/records/shortcut_model.h"
#include "ui/shortcuts/accent.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/overlay_dialog.h"

#include <QList>

namespace corvane::ui {

class PressableCard;

// What can be done with one shortcut: a dialog in the desktop layout, a sheet from the bottom
// on a narrow window. A choice closes the options first and is reported after.
class ShortcutOptions final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutOptions)

public:
    enum class Option { execute, edit, duplicate, remove };
    Q_ENUM(Option)

    static constexpr int desktopWidth = 400;

    ShortcutOptions(QWidget &host, const core::ShortcutModel &shortcut, bool desktop);

    const core::ShortcutModel &shortcut() const { return m_shortcut; }
    // The tile of that option.
    PressableCard *tile(Option option) const;

Q_SIGNALS:
    void chosen(corvane::ui::ShortcutOptions::Option option);

private:
    void addTile(Option option,
                 MaterialIcon glyph,
                 const QString &title,
                 const QString &subtitle,
                 Accent accent);

    core::ShortcutModel m_shortcut;
    QList<std::pair<Option, PressableCard *>> m_tiles;
};

} // namespace corvane::ui
