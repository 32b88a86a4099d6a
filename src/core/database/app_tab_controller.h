#pragma once

#include "core/app/lifecycle.h"

#include <QObject>

namespace corvane::core {

// Which page of the narrow database browser is in front: 0 databases, 1 tables, 2 data. The
// pages share it so that one of them can bring another forward.
class AppTabController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppTabController)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)

public:
    enum Page { databases = 0, tables = 1, data = 2 };

    explicit AppTabController(QObject *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    // Pages outside the three are ignored.
    void switchToTab(int index);

Q_SIGNALS:
    void currentPageChanged(int currentPage);

private:
    int m_currentPage = databases;
};

} // namespace corvane::core
