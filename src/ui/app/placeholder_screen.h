#pragma once

#include <QWidget>

namespace corvane::ui {

// The page of a route whose screen has not been plugged in: it names the route.
class PlaceholderScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)

public:
    explicit PlaceholderScreen(const QString &route, QWidget *parent = nullptr);

    const QString &route() const { return m_route; }

private:
    QString m_route;
};

} // namespace corvane::ui
