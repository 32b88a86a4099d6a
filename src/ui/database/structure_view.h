#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;
class QTableWidget;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

// The selected table's structure: its name, row count, engine and comment, and one line per
// column with its type split into datatype and length, the unsigned and null flags and its
// default.
class StructureView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StructureView)

public:
    explicit StructureView(core::DatabaseController &controller, QWidget *parent = nullptr);

    // "varchar(20)" is "VARCHAR" of length "20"; a type without parentheses has no length.
    static QString datatypeOf(const QString &type);
    static QString lengthOf(const QString &type);

    QTabBar *tabs() const { return m_tabs; }
    QTableWidget *columnsTable() const { return m_columns; }
    QLabel *summary() const { return m_summary; }
    bool showsNoTable() const;

private:
    void showState();

    core::DatabaseController &m_controller;
    QStackedWidget *m_body;
    QLabel *m_noTable;
    QWidget *m_content;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    QLabel *m_summary;
    QTableWidget *m_columns;
};

} // namespace corvane::ui
