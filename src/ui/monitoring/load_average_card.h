/*
 * Declares the card that lists the three load averages as labelled rows.
 */
#pragma once

#include <QFrame>

namespace corvane::ui {

class StatRow;

// The 1-, 5- and 15-minute load averages.
class LoadAverageCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadAverageCard)

public:
    explicit LoadAverageCard(QWidget *parent = nullptr);

    void setLoad(double load1, double load5, double load15);
    StatRow *row(int index) const { return m_rows[index]; }

private:
    // These are set in the constructor, ordered 1, 5 and 15 minutes.
    StatRow *m_rows[3];
};

} // namespace corvane::ui
