#pragma once

#include <QList>
#include <QWidget>

#include <utility>

namespace corvane::ui {

class QueryTextEdit;

// The numbers beside the SQL editor: 1 to one past the last line, each level with its line,
// following the editor's scrolling exactly. It takes no input of its own.
class LineNumberGutter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineNumberGutter)

public:
    static constexpr int gutterWidth = 40;

    explicit LineNumberGutter(QueryTextEdit &editor, QWidget *parent = nullptr);

    void setLineCount(int count);
    int lineCount() const { return m_lineCount; }
    // Each number painted with the top of its row, in the gutter's coordinates.
    QList<std::pair<int, int>> numberPositions() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QueryTextEdit &m_editor;
    int m_lineCount = 1;
};

} // namespace corvane::ui
