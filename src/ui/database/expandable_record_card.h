#pragma once

#include "core/database/sql_row.h"

#include <QFrame>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace corvane::ui {

class GlyphButton;

// One row of the narrow data page: "Record N" with edit and delete buttons; tapping the header
// unfolds every column's name with the row's value under it. It only remembers whether it is
// unfolded; the entries are built the first time it is.
class ExpandableRecordCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpandableRecordCard)

public:
    static constexpr int animationMs = 200;

    ExpandableRecordCard(int position,
                         const QStringList &columns,
                         const core::SqlRow &row,
                         QWidget *parent = nullptr);

    int position() const { return m_position; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }

    QAbstractButton *headerButton() const { return m_header; }
    GlyphButton *editButton() const { return m_edit; }
    GlyphButton *deleteButton() const { return m_delete; }
    // The value texts of the unfolded card, one per column in order; empty while never unfolded.
    QStringList valueTexts() const;
    // Whether the entries take any room on screen.
    bool showsEntries() const;

Q_SIGNALS:
    void editRequested(int position);
    void deleteRequested(int position);

private:
    void buildEntries();

    int m_position;
    QStringList m_columns;
    core::SqlRow m_row;
    bool m_expanded = false;
    QAbstractButton *m_header;
    GlyphButton *m_arrow;
    GlyphButton *m_edit;
    GlyphButton *m_delete;
    QWidget *m_body;
    QList<QLabel *> m_values;
    QVariantAnimation *m_animation;
};

} // namespace corvane::ui
