/*
 * A bottom-sheet dialog that lists the editor's query history, with one custom row widget per
 * statement carrying a run button and a delete button. Clicking a row or its run button closes the
 * sheet with accept and emits statementChosen, with run set to false or true respectively. Delete
 * asks the editor to remove the statement and leaves the sheet open. refill rebuilds every row
 * from queryHistory, first from the constructor and later through a queued connection each time
 * the history changes.
 */
#include "ui/database/query_history_sheet.h"

#include "core/database/query_editor.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/icons.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace corvane::ui {

QueryHistorySheet::QueryHistorySheet(QWidget &host, core::QueryEditor &editor)
    : OverlayDialog(host, Placement::bottomSheet)
    , m_editor(editor)
    , m_list(new QListWidget(panel()))
    , m_empty(new EmptyState(
          MaterialIcon::history, QStringLiteral("No queries in history"), QString(), panel()))
{
    setObjectName(QStringLiteral("queryHistorySheet"));
    const ThemeColors colors = ThemeColors::of(host);
    auto *icon = new QLabel(panel());
    icon->setPixmap(Icons::pixmap(MaterialIcon::history, colors.primary, 22, devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("Query History"), panel());
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setProperty("role", QStringLiteral("heading"));
    auto *close
        = new GlyphButton(MaterialIcon::close, tr("Close"), 20, GlyphButton::Tone::muted, panel());
    close->setObjectName(QStringLiteral("closeButton"));
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::s);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(close);

    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setAccessibleName(QStringLiteral("Query History"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelLayout()->addLayout(header);
    panelLayout()->addWidget(m_list, 1);
    panelLayout()->addWidget(m_empty, 1);
    // Sixty per cent of the window's height.
    panel()->setFixedHeight(int(host.window()->height() * 0.6));

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // Later, not at once: a delete button must not be destroyed while it reports its click.
    connect(&editor,
            &core::QueryEditor::queryHistoryChanged,
            this,
            &QueryHistorySheet::refill,
            Qt::QueuedConnection);
    // The statement is read from the item's data before accept, then emitted with run set to
    // false, so it is put into the editor without running.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString statement = item->data(Qt::UserRole).toString();
        accept();
        Q_EMIT statementChosen(statement, false);
    });
    refill();
}

void QueryHistorySheet::refill()
{
    m_list->clear();
    const QStringList history = m_editor.queryHistory();
    // Exactly one of the list and the empty state is visible; both sit in the panel layout with
    // stretch 1.
    m_list->setVisible(!history.isEmpty());
    m_empty->setVisible(history.isEmpty());
    const ThemeColors colors = ThemeColors::of(*this);
    for (const QString &statement : history) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, statement);
        item->setData(Qt::AccessibleTextRole, statement);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(Spacing::s, Spacing::xs, Spacing::xs, Spacing::xs);
        layout->setSpacing(Spacing::s);
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(MaterialIcon::code, colors.muted, 18, devicePixelRatioF()));
        auto *text = new QLabel(row);
        text->setObjectName(QStringLiteral("statement"));
        // Plain text format, so a statement that contains tags is shown literally instead of being
        // rendered as rich text.
        text->setTextFormat(Qt::PlainText);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        text->setFont(mono);
        // At most two lines, the rest cut with an ellipsis.
        const QStringList lines = statement.split(QLatin1Char('\n'));
        // Example: "SELECT *\nFROM t\nWHERE x" keeps "SELECT *\nFROM t", each line is elided to
        // 460 pixels, and then "…" is appended because the statement had three lines.
        QString shown = lines.mid(0, 2).join(QLatin1Char('\n'));
        const QFontMetrics metrics(mono);
        QStringList cut;
        for (const QString &line : shown.split(QLatin1Char('\n')))
            cut.append(metrics.elidedText(line, Qt::ElideRight, 460));
        shown = cut.join(QLatin1Char('\n'));
        if (lines.size() > 2)
            shown += QStringLiteral("…");
        text->setText(shown);
        // The tooltip is capped at 2000 characters, so a very long statement does not produce an
        // unbounded tooltip.
        text->setToolTip(statement.left(2000));
        auto *run = new GlyphButton(
            MaterialIcon::playArrow, tr("Run"), 20, GlyphButton::Tone::primary, row);
        run->setObjectName(QStringLiteral("runButton"));
        // Named after the first 60 characters of the first line, for example "Run SELECT *", so
        // each row's buttons can be told apart by name.
        run->setAccessibleName(tr("Run ") + lines.first().left(60));
        auto *remove
            = new GlyphButton(MaterialIcon::trash, tr("Delete"), 20, GlyphButton::Tone::muted, row);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setAccessibleName(tr("Delete ") + lines.first().left(60));
        layout->addWidget(icon);
        layout->addWidget(text, 1);
        layout->addWidget(run);
        layout->addWidget(remove);
        // Uses the row's size hint so the list reserves the height the row's layout needs.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        connect(run, &QToolButton::clicked, this, [this, statement] {
            accept();
            Q_EMIT statementChosen(statement, true);
        });
        connect(remove, &QToolButton::clicked, this, [this, statement] {
            // Only removes the statement from the editor; the editor's history signal then refills
            // the list later through the queued connection.
            m_editor.removeFromHistory(statement);
        });
    }
}

} // namespace corvane::ui
