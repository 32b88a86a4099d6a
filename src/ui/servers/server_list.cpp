#include "ui/servers/server_list.h"

#include "ui/servers/server_card.h"

#include <QVBoxLayout>

namespace corvane::ui {

ServerList::ServerList(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("serverList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The cards' own shadow room spaces them.
    m_column->setSpacing(0);
    m_column->addStretch(1);
    setWidget(m_content);
}

void ServerList::setServers(const QList<core::ServerModel> &servers,
                            const std::optional<QString> &selectedId)
{
    // Removed now rather than later: a rebuild must never show two generations of cards.
    for (ServerCard *card : cards()) {
        m_column->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    int at = 0;
    for (const core::ServerModel &server : servers) {
        auto *card = new ServerCard(server, selectedId == server.id, m_content);
        const QString id = server.id;
        connect(card, &ServerCard::tapped, this, [this, id] { Q_EMIT cardTapped(id); });
        connect(card, &ServerCard::editRequested, this, [this, id] { Q_EMIT editRequested(id); });
        connect(
            card, &ServerCard::deleteRequested, this, [this, id] { Q_EMIT deleteRequested(id); });
        m_column->insertWidget(at++, card);
    }
}

void ServerList::setSelected(const std::optional<QString> &selectedId)
{
    for (ServerCard *card : cards())
        card->setSelected(selectedId == card->server().id);
}

void ServerList::setContentMargins(const QMargins &margins)
{
    m_column->setContentsMargins(margins);
}

QList<ServerCard *> ServerList::cards() const
{
    QList<ServerCard *> shown;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto *card = qobject_cast<ServerCard *>(m_column->itemAt(i)->widget()))
            shown << card;
    }
    return shown;
}

} // namespace corvane::ui
