#pragma once

#include <QFrame>

class QListWidget;

namespace corvane::core {
class QueryEditor;
}

namespace corvane::ui {

// The completion popup: one dense row per entry with its icon, its text and its kind, the
// highlighted entry in blue. It shows the query editor's popup state and never takes the
// keyboard: the editor keeps it while the arrows move the highlight.
class SuggestionPopup final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuggestionPopup)

public:
    static constexpr int popupWidth = 300;
    static constexpr int popupMaxHeight = 250;

    explicit SuggestionPopup(core::QueryEditor &editor, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    // A row was tapped: it is highlighted and should be applied.
    void chosen();

private:
    void refill();
    void follow();
    void place();

    core::QueryEditor &m_editor;
    QListWidget *m_list;
};

} // namespace corvane::ui
