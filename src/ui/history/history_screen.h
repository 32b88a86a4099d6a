/*
 * Declares the history page widget, which keeps references to the history, server and navigation
 * controllers for its whole life and shares ownership of a clock. The public getters expose the
 * search field, server filter, clear button, empty label and the current cards. openDetails and
 * askClear can be called directly as well as from the widgets.
 */
#pragma once

#include "core/records/command_model.h"
#include "ui/widgets/list_body.h"

#include <QList>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace corvane::core {
class Clock;
class HistoryController;
class Navigator;
class ServerController;
} // namespace corvane::core

namespace corvane::ui {

class CommandCard;
class SearchField;

// The page of the history route: every recorded run, newest first, narrowed by a text found in
// a command or its output and by the server it ran on.
class HistoryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryScreen)

public:
    using Body = ListBody::State;

    // A null clock is replaced by the system clock in the constructor.
    HistoryScreen(core::HistoryController &controller,
                  core::ServerController &servers,
                  core::Navigator &navigator,
                  std::shared_ptr<const core::Clock> clock = {},
                  QWidget *parent = nullptr);
    ~HistoryScreen() override;

    // Reports which of loading, empty or list the body currently shows.
    Body body() const;
    QList<CommandCard *> cards() const;
    SearchField *searchField() const { return m_search; }
    QComboBox *serverFilter() const { return m_filter; }
    QToolButton *clearButton() const { return m_clear; }
    QLabel *emptyText() const { return m_empty; }

    void openDetails(const core::CommandModel &record);
    void askClear();

private:
    QWidget *buildAppBar();
    QWidget *buildFilters();
    void render();
    void renderServers();
    QString serverName(const QString &id) const;

    core::HistoryController &m_controller;
    core::ServerController &m_servers;
    core::Navigator &m_navigator;
    std::shared_ptr<const core::Clock> m_clock;

    QToolButton *m_clear = nullptr;
    SearchField *m_search = nullptr;
    QComboBox *m_filter = nullptr;
    ListBody *m_body = nullptr;
    QLabel *m_empty = nullptr;
    // Points to the list widget built by the latest non-empty render, and stays null until then.
    QWidget *m_list = nullptr;
};

} // namespace corvane::ui
