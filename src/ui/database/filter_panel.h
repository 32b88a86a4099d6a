#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

// One condition at a time for the data grid: a column, an operator and a value, added with
// "Add Filter"; "Clear All" removes every condition in force.
class FilterPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterPanel)

public:
    static constexpr int panelHeight = 40;

    explicit FilterPanel(core::DatabaseController &controller, QWidget *parent = nullptr);

    QComboBox *columnBox() const { return m_column; }
    QComboBox *operatorBox() const { return m_operator; }
    QLineEdit *valueField() const { return m_value; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *clearButton() const { return m_clear; }

private:
    void showColumns();
    void showState();

    core::DatabaseController &m_controller;
    QComboBox *m_column;
    QComboBox *m_operator;
    QLineEdit *m_value;
    QPushButton *m_add;
    QPushButton *m_clear;
    bool m_showing = false;
};

} // namespace corvane::ui
