#pragma once

#include <QAbstractButton>

namespace corvane::ui {

// One entry of the desktop database tree: a database (an expand arrow, its icon and name,
// tinted while expanded) or a table under it (its icon, name and size, highlighted while
// selected).
class DatabaseTreeRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseTreeRow)

public:
    enum class Kind { database, table };

    static constexpr int databaseHeight = 32;
    static constexpr int tableHeight = 28;

    DatabaseTreeRow(Kind kind, const QString &name, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString name() const { return text(); }
    // Expanded for a database, selected for a table.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // The size shown at the right of a table; empty for none.
    void setSizeText(const QString &size);
    QString sizeText() const { return m_size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    bool m_highlighted = false;
    bool m_hovered = false;
    QString m_size;
};

} // namespace corvane::ui
