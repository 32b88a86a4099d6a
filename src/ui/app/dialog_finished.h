#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>

namespace corvane::ui {

// Awaits the dialog's answer: its result code once it finishes, or QDialog::Rejected when it is
// destroyed first (its window closing under it). Without the second case the awaiting coroutine
// would never resume, and every caller waiting on the answer would hang with it. Copyable only
// for the coroutine machinery, which may copy it before suspending.
class DialogFinished final
{
public:
    explicit DialogFinished(QDialog *dialog)
        : m_dialog(dialog)
    {}

    bool await_ready() const noexcept { return !m_dialog; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_finished = QObject::connect(m_dialog, &QDialog::finished, [this, awaiting](int result) {
            m_result = result;
            resume(awaiting);
        });
        // A widget announces its destruction while it is still half there: the waiting side goes
        // on from the event loop, once the dialog is gone for good.
        m_destroyed = QObject::connect(m_dialog, &QObject::destroyed, [this, awaiting] {
            disconnect();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [awaiting] { awaiting.resume(); },
                Qt::QueuedConnection);
        });
    }

    int await_resume() const noexcept { return m_result; }

private:
    void resume(std::coroutine_handle<> awaiting)
    {
        disconnect();
        awaiting.resume();
    }

    void disconnect()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
    }

    QPointer<QDialog> m_dialog;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    int m_result = QDialog::Rejected;
};

} // namespace corvane::ui
