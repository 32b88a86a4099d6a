/*
 * Builds a card with a header and three stat rows for the 1-, 5- and 15-minute load averages.
 * setLoad formats each value through MonitoringFormat and writes it into the matching row.
 */
#include "ui/monitoring/load_average_card.h"

#include "ui/monitoring/card_header.h"
#include "ui/monitoring/monitoring_format.h"
#include "ui/monitoring/stat_row.h"
#include "ui/theme/spacing.h"

#include <QVBoxLayout>

namespace corvane::ui {

LoadAverageCard::LoadAverageCard(QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    setObjectName(QStringLiteral("loadAverageCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    column->setSpacing(Spacing::s);
    column->addWidget(new CardHeader(MaterialIcon::speed, QStringLiteral("Load Avg."), this));
    column->addSpacing(Spacing::xs);
    const QString labels[3]
        = {QStringLiteral("1 min"), QStringLiteral("5 min"), QStringLiteral("15 min")};
    for (int i = 0; i < 3; ++i) {
        // The rows are kept in the same order as the labels, so m_rows[0] is the 1-minute row.
        m_rows[i] = new StatRow(labels[i], std::nullopt, this);
        column->addWidget(m_rows[i]);
    }
    column->addStretch(1);
    // Fills in formatted zeros, so the rows are not blank before the first sample arrives.
    setLoad(0, 0, 0);
}

void LoadAverageCard::setLoad(double load1, double load5, double load15)
{
    // The argument order matches the row order: load1 goes to row 0 and load15 to row 2.
    m_rows[0]->setValue(MonitoringFormat::loadAverage(load1));
    m_rows[1]->setValue(MonitoringFormat::loadAverage(load5));
    m_rows[2]->setValue(MonitoringFormat::loadAverage(load15));
}

} // namespace corvane::ui
