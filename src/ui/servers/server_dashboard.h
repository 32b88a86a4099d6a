#pragma once

#include "core/records/server_model.h"

#include <QList>
#include <QScrollArea>

namespace corvane::core {
class Navigator;
}

namespace corvane::ui {

class ElidedLabel;
class FeatureCard;
class FeatureGrid;
class StatusPill;

// What the wide home layout shows for the selected server: a header naming it and the grid of
// the four per-server features, each opening its route for this server. It scrolls as a whole.
class ServerDashboard final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerDashboard)

public:
    // The grid's columns for a window this wide.
    static int columnsForWidth(int windowWidth);

    explicit ServerDashboard(core::Navigator &navigator, QWidget *parent = nullptr);

    void setServer(const core::ServerModel &server);
    const core::ServerModel &server() const { return m_server; }

    int columns() const;
    QList<FeatureCard *> featureCards() const { return m_cards; }
    FeatureGrid *grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    void addFeatures();
    void open(int feature);
    void fitColumns();

    core::Navigator &m_navigator;
    core::ServerModel m_server;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_address = nullptr;
    StatusPill *m_state = nullptr;
    FeatureGrid *m_grid = nullptr;
    QList<FeatureCard *> m_cards;
};

} // namespace corvane::ui
