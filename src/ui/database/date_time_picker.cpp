/*
 * Builds a modal picker inside a centered overlay dialog: a calendar, an optional time field, and
 * Cancel and OK buttons wired to reject and accept. Callers read date() and time() once the dialog
 * is accepted; the two editors hold the only state.
 */
#include "ui/database/date_time_picker.h"

#include "ui/theme/spacing.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace corvane::ui {

DateTimePicker::DateTimePicker(QWidget &host, bool withTime)
    : OverlayDialog(host, Placement::centered)
    , m_calendar(new QCalendarWidget(panel()))
{
    setObjectName(QStringLiteral("dateTimePicker"));
    auto *title = new QLabel(withTime ? tr("Pick a date and time") : tr("Pick a date"), panel());
    title->setProperty("role", QStringLiteral("heading"));
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setAccessibleName(tr("Date"));
    m_calendar->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
    // The picker opens on today's date, and the time field opens on the current time.
    m_calendar->setSelectedDate(QDate::currentDate());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    panelLayout()->addWidget(title);
    panelLayout()->addWidget(m_calendar);
    if (withTime) {
        // The time editor exists only when withTime is set, and time() relies on the pointer
        // staying null otherwise.
        m_time = new QTimeEdit(QTime::currentTime(), panel());
        m_time->setObjectName(QStringLiteral("timeEdit"));
        m_time->setDisplayFormat(QStringLiteral("HH:mm"));
        auto *label = new QLabel(tr("Time"), panel());
        label->setBuddy(m_time);
        m_time->setAccessibleName(tr("Time"));
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(m_time, 1);
        panelLayout()->addLayout(row);
    }
    auto *cancel = new QPushButton(tr("Cancel"), panel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *ok = new QPushButton(tr("OK"), panel());
    ok->setObjectName(QStringLiteral("confirmButton"));
    ok->setProperty("kind", QStringLiteral("primary"));
    // Because OK is the default button, pressing Enter accepts the dialog.
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    panelLayout()->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The calendar takes the initial focus, so arrow keys move the date straight away.
    setFocusWidget(m_calendar);
}

QDate DateTimePicker::date() const
{
    return m_calendar->selectedDate();
}

QTime DateTimePicker::time() const
{
    // Without a time editor the result is midnight, so a date-only pick yields 00:00.
    return m_time ? m_time->time() : QTime(0, 0);
}

} // namespace corvane::ui
