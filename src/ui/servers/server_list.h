#pragma once

#include "core/servers/server_model.h"

#include <QList>
#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace corvane::ui {

class ServerCard;

// A scrolling column of server cards. It is rebuilt from whatever list it is given and
// reports taps and menu choices by server id.
class ServerList final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerList)

public:
    explicit ServerList(QWidget *parent = nullptr);

    void setServers(const QList<core::ServerModel> &servers,
                    const std::optional<QString> &selectedId);
    // Marks the card of the id as selected, and no other.
    void setSelected(const std::optional<QString> &selectedId);
    void setContentMargins(const QMargins &margins);

    QList<ServerCard *> cards() const;

Q_SIGNALS:
    void cardTapped(const QString &id);
    void editRequested(const QString &id);
    void deleteRequested(const QString &id);

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
};

} // namespace corvane::ui
