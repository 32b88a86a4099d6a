#pragma once

#include "ui/widgets/nav_item.h"

#include <QList>
#include <QWidget>

class QButtonGroup;

namespace corvane::ui {

// The three pages of the home screen as navigation entries: a column of rows in the sidebar,
// or a bottom navigation bar.
class PageNav final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageNav)

public:
    enum class Style { sidebar, bottomBar };
    enum Page { dashboard = 0, settings = 1, profile = 2 };

    explicit PageNav(Style style, QWidget *parent = nullptr);

    int current() const;
    void setCurrent(int page);
    NavItem *item(int page) const { return m_items.value(page); }
    // Keeps the entries clear of something floating over the bar's right end.
    void setRightRoom(int pixels);

Q_SIGNALS:
    void pageChosen(int page);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QButtonGroup *m_group;
    QList<NavItem *> m_items;
    bool m_mirroring = false;
};

} // namespace corvane::ui
