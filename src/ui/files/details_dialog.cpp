/*
 * Fills an overlay dialog's panel with a plain-text title, a two-column grid and a right-aligned
 * Close button. Each DetailRows entry becomes one grid row: its first string is a bold label of
 * fixed width, its second a wrapping, selectable value. Close accepts the dialog.
 */
#include "ui/files/details_dialog.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/dialog_title.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

DetailsDialog::DetailsDialog(QWidget &host,
                             const QString &title,
                             const core::FileDialogs::DetailRows &rows)
    : OverlayDialog(host, Placement::centered)
    , m_close(new QPushButton(QStringLiteral("Close"), panel()))
{
    setObjectName(QStringLiteral("detailsDialog"));
    auto *heading = new DialogTitle(title, panel());
    // Plain text, so a name containing markup characters is shown literally.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    panelLayout()->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(Spacing::m);
    grid->setVerticalSpacing(Spacing::s);
    for (int row = 0; row < rows.size(); ++row) {
        auto *label = new QLabel(rows.at(row).first, panel());
        label->setObjectName(QStringLiteral("detailLabel"));
        // Every label has the same width, so all values start in one column.
        label->setFixedWidth(labelWidth);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto *value = new QLabel(rows.at(row).second, panel());
        value->setObjectName(QStringLiteral("detailValue"));
        // Values are plain text and can be selected with the mouse, for example to copy a path.
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The label sits at the top of its cell, so it stays level with the first line of a value
        // that wraps.
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1);
    }
    // Any extra width goes to the value column, not the label column.
    grid->setColumnStretch(1, 1);
    panelLayout()->addLayout(grid);

    m_close->setObjectName(QStringLiteral("closeButton"));
    // As the default button, Close is pressed by Enter.
    m_close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    panelLayout()->addSpacing(Spacing::s);
    panelLayout()->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace corvane::ui
