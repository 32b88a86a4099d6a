/*
 * Shows download and upload rates in a card: a header and two icon rows whose text comes from
 * MonitoringFormat::rate. Both rows show the unknown dash from construction until setRates gets
 * real values.
 */
#include "ui/monitoring/network_card.h"

#include "ui/monitoring/card_header.h"
#include "ui/monitoring/monitoring_format.h"
#include "ui/monitoring/stat_row.h"
#include "ui/theme/spacing.h"

#include <QVBoxLayout>

namespace corvane::ui {

namespace {
// Material Icons glyphs the shared set has no name for.
constexpr auto arrowDownward = static_cast<MaterialIcon>(0xe5db);
// Cast straight from a glyph code point, because the shared enum has no name for it.
constexpr auto arrowUpward = static_cast<MaterialIcon>(0xe5d8);
} // namespace

NetworkCard::NetworkCard(QWidget *parent)
    : QFrame(parent)
    , m_download(new StatRow(QStringLiteral("Download"), arrowDownward, this))
    , m_upload(new StatRow(QStringLiteral("Upload"), arrowUpward, this))
{
    setProperty("card", true);
    setObjectName(QStringLiteral("networkCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    column->setSpacing(Spacing::s);
    column->addWidget(new CardHeader(MaterialIcon::lan, QStringLiteral("Network"), this));
    column->addSpacing(Spacing::xs);
    column->addWidget(m_download);
    column->addWidget(m_upload);
    column->addStretch(1);
    // Starts with both rates unknown, so the rows read as a dash before the first sample arrives.
    setRates(std::nullopt, std::nullopt);
}

void NetworkCard::setRates(std::optional<double> download, std::optional<double> upload)
{
    m_download->setValue(MonitoringFormat::rate(download));
    // Each rate is formatted on its own; one can be known while the other is a dash.
    m_upload->setValue(MonitoringFormat::rate(upload));
}

} // namespace corvane::ui
