#pragma once

#include "core/database/database_dialogs.h"

#include <QList>
#include <QStringList>

#include <deque>

namespace corvane::test {

// The database browser's dialogs, answered from a script and recorded.
class ScriptedDatabaseDialogs final : public core::DatabaseDialogs
{
public:
    // Submits the scripted names in order while the dialog stays open; cancels when they run out.
    QCoro::Task<void> askName(QString title,
                              QString hint,
                              QString confirmLabel,
                              QString cancelLabel,
                              NameSubmit submit) override;
    // Answers from confirmAnswers; no when they run out.
    QCoro::Task<bool>
    confirm(QString title, QString message, QString confirmLabel, QString cancelLabel) override;

    std::deque<QString> names;
    std::deque<bool> confirmAnswers;

    QStringList asked;       // "title|hint or message|confirm|cancel" of every dialog shown
    QList<bool> nameResults; // what each submitted name made of the dialog: true closed it
};

} // namespace corvane::test
