#pragma once

#include <QWidget>

class QLabel;

namespace corvane::ui {

class StatusPill;

// The head of one category's section: an accent bar, the category's name and how many
// shortcuts it holds.
class CategoryHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryHeader)

public:
    CategoryHeader(const QString &category, int count, QWidget *parent = nullptr);

    QString category() const;
    int count() const { return m_count; }

protected:
    bool event(QEvent *event) override;

private:
    void refreshColors();

    QWidget *m_bar;
    QLabel *m_name;
    StatusPill *m_pill;
    int m_count;
};

} // namespace corvane::ui
