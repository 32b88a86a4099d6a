#pragma once

#include "core/files/file_item.h"
#include "ui/widgets/overlay_dialog.h"

#include <QList>

class QPushButton;

namespace corvane::ui {

// What can be done with one entry, as a sheet from the bottom of the window: Download for
// files and Edit for regular ones, then Rename, Details and Delete (in red) for everything.
// Choosing an item closes the sheet before the choice is reported.
class FileOptionsSheet final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileOptionsSheet)

public:
    enum class Option { download, edit, rename, details, remove };
    Q_ENUM(Option)

    FileOptionsSheet(QWidget &host, const core::FileItem &item);

    const core::FileItem &item() const { return m_item; }
    QList<QPushButton *> optionButtons() const { return m_buttons; }
    QPushButton *button(Option option) const;

Q_SIGNALS:
    void chosen(corvane::ui::FileOptionsSheet::Option option);

protected:
    void changeEvent(QEvent *event) override;

private:
    void addOption(Option option, char32_t glyph, const QString &label);
    void refreshIcons();

    core::FileItem m_item;
    QList<QPushButton *> m_buttons;
    QList<std::pair<Option, char32_t>> m_glyphs;
};

} // namespace corvane::ui
