#pragma once

#include "ui/widgets/overlay_dialog.h"

class QListWidget;

namespace corvane::core {
class QueryEditor;
}

namespace corvane::ui {

class EmptyState;

// "Query History": the statements run before, newest first, each to put back into the editor,
// to run again or to delete. Deleting keeps the sheet open.
class QueryHistorySheet final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryHistorySheet)

public:
    QueryHistorySheet(QWidget &host, core::QueryEditor &editor);

    QListWidget *list() const { return m_list; }
    EmptyState *emptyState() const { return m_empty; }

Q_SIGNALS:
    // The statement was put into the editor; run says whether it should run now.
    void statementChosen(const QString &statement, bool run);

private:
    void refill();

    core::QueryEditor &m_editor;
    QListWidget *m_list;
    EmptyState *m_empty;
};

} // namespace corvane::ui
