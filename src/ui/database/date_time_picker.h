#pragma once

#include "ui/widgets/overlay_dialog.h"

#include <QDate>
#include <QTime>

class QCalendarWidget;
class QTimeEdit;

namespace corvane::ui {

// Picks a date (from 1900-01-01 to 2100-01-01), and a time of day when asked for one.
class DateTimePicker final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateTimePicker)

public:
    DateTimePicker(QWidget &host, bool withTime);

    QDate date() const;
    QTime time() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QTimeEdit *timeEdit() const { return m_time; }

private:
    QCalendarWidget *m_calendar;
    QTimeEdit *m_time = nullptr;
};

} // namespace corvane::ui
