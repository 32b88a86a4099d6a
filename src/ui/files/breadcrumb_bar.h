#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace corvane::ui {

// The trail from the root to the current directory, after an up button: "Root" with a home
// icon, then one folder per level; the current one is highlighted and the others lead to it
// through small chevrons. It scrolls sideways when the trail is longer than the bar.
class BreadcrumbBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreadcrumbBar)

public:
    explicit BreadcrumbBar(QWidget *parent = nullptr);

    void setTrail(const QStringList &paths);

    QToolButton *upButton() const { return m_up; }
    // One button per level of the trail, in order.
    QList<QToolButton *> crumbs() const { return m_crumbs; }

Q_SIGNALS:
    void upRequested();
    void crumbChosen(const QString &path);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void styleCrumb(QToolButton *crumb, bool current);

    QToolButton *m_up;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QStringList m_paths;
    QList<QToolButton *> m_crumbs;
};

} // namespace corvane::ui
