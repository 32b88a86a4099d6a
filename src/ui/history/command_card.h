#pragma once

#include "core/records/command_model.h"
#include "ui/widgets/pressable_card.h"

class QLabel;

namespace corvane::ui {

// One run in the history: how it ended, the command, the server it ran on, how long it took and
// how long ago it was. A tap asks for the details, a long press copies the command.
class CommandCard final : public PressableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandCard)

public:
    CommandCard(const core::CommandModel &record,
                const QString &serverName,
                const QString &relativeTime,
                QWidget *parent = nullptr);

    const core::CommandModel &record() const { return m_record; }
    QString serverLine() const;
    QString durationLine() const;
    QString timeLine() const;

Q_SIGNALS:
    void detailsRequested(const corvane::core::CommandModel &record);
    void copyRequested(const QString &command);

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    core::CommandModel m_record;
    QLabel *m_icon;
    QLabel *m_server;
    QLabel *m_duration;
    QLabel *m_time;
};

} // namespace corvane::ui
