#pragma once

#include <QFrame>

#include <optional>

namespace corvane::ui {

class StatRow;

// Download and upload rates of the server's first network interface.
class NetworkCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkCard)

public:
    explicit NetworkCard(QWidget *parent = nullptr);

    // MiB per second; unknown shows as a dash.
    void setRates(std::optional<double> download, std::optional<double> upload);
    StatRow *downloadRow() const { return m_download; }
    StatRow *uploadRow() const { return m_upload; }

private:
    StatRow *m_download;
    StatRow *m_upload;
};

} // namespace corvane::ui
