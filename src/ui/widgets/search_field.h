#pragma once

#include <QLineEdit>

class QAction;

namespace corvane::ui {

// The server search box: a search icon in front, and a clear button while it holds text.
class SearchField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)

public:
    explicit SearchField(QWidget *parent = nullptr);

    QAction *clearAction() const { return m_clear; }

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcons();

    QAction *m_search;
    QAction *m_clear;
};

} // namespace corvane::ui
