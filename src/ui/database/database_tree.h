#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace corvane::core {
class DatabaseController;
}

namespace corvane::ui {

class DatabaseTreeRow;
class EmptyState;
class GlyphButton;

// The left pane of the desktop browser: a header (back, "Create DB", the database filter,
// refresh), the databases with the tables of the expanded ones under them, and a footer naming
// the selected database.
class DatabaseTree final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseTree)

public:
    static constexpr int paneWidth = 330;

    explicit DatabaseTree(core::DatabaseController &controller, QWidget *parent = nullptr);

    QLineEdit *filterField() const { return m_filter; }
    QPushButton *createButton() const { return m_create; }
    GlyphButton *backButton() const { return m_back; }
    GlyphButton *refreshButton() const { return m_refresh; }
    QLabel *footer() const { return m_footer; }
    EmptyState *emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    // The rows in the order shown; nullptr when no row has the name.
    const QList<DatabaseTreeRow *> &rows() const { return m_rows; }
    DatabaseTreeRow *databaseRow(const QString &name) const;
    DatabaseTreeRow *tableRow(const QString &name) const;

    // The text of the table filter, which also narrows the tables under expanded databases.
    void setTableQuery(const QString &query);

Q_SIGNALS:
    void backRequested();

private:
    QWidget *buildHeader();
    void rebuild();
    void showFooter();

    core::DatabaseController &m_controller;
    GlyphButton *m_back = nullptr;
    QPushButton *m_create = nullptr;
    QLineEdit *m_filter = nullptr;
    GlyphButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    EmptyState *m_empty = nullptr;
    QLabel *m_footer = nullptr;
    QList<DatabaseTreeRow *> m_rows;
    QString m_tableQuery;
};

} // namespace corvane::ui
