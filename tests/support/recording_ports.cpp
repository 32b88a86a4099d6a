/*
 * Records what the code under test asks of the UI ports and answers from queues the test fills.
 * RecordingNavigator logs each call in steps and keeps a stack of route/argument pairs as the page
 * history. ScriptedDialogs records each dialog's title, plus details for some kinds. It answers
 * with the next queued value via takeFront.
 */
#include "support/recording_ports.h"

namespace corvane::test {

namespace {

// Pops the oldest value. An empty queue yields fallback, so an unscripted dialog reads as declined
// or cancelled.
template<class T>
T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

void RecordingNavigator::toNamed(const QString &route, const QVariant &argument)
{
    steps.append({QStringLiteral("to"), route, argument});
    stack.append({route, argument});
}

// Replaces the top entry instead of pushing: after toNamed("a") and offNamed("b") the stack is
// [b]. On an empty stack it simply pushes.
void RecordingNavigator::offNamed(const QString &route, const QVariant &argument)
{
    steps.append({QStringLiteral("off"), route, argument});
    if (!stack.isEmpty())
        stack.removeLast();
    stack.append({route, argument});
}

void RecordingNavigator::back(const QVariant &result)
{
    steps.append({QStringLiteral("back"), {}, result});
    if (!stack.isEmpty())
        stack.removeLast();
}

// Has the same effect on the stack as back. Only the recorded kind tells the two apart.
void RecordingNavigator::closePage(const QVariant &result)
{
    steps.append({QStringLiteral("close"), {}, result});
    if (!stack.isEmpty())
        stack.removeLast();
}

QString RecordingNavigator::currentRoute() const
{
    return stack.isEmpty() ? QString() : stack.last().first;
}

QVariant RecordingNavigator::currentArgument() const
{
    return stack.isEmpty() ? QVariant() : stack.last().second;
}

QString RecordingToaster::last() const
{
    if (toasts.isEmpty())
        return {};
    // A toast titled "Saved" with message "Done" gives "Saved|Done".
    return toasts.last().title + QLatin1Char('|') + toasts.last().message;
}

QCoro::Task<bool> ScriptedDialogs::confirm(QString title, QString message, QString, QString)
{
    asked.append(title);
    confirmMessages.append(message);
    co_return takeFront(confirmAnswers, false);
}

QCoro::Task<std::optional<QString>> ScriptedDialogs::prompt(QString title, QString, QString)
{
    asked.append(title);
    co_return takeFront<std::optional<QString>>(promptAnswers, std::nullopt);
}

QCoro::Task<std::optional<int>> ScriptedDialogs::choose(QString title, QStringList)
{
    asked.append(title);
    co_return takeFront<std::optional<int>>(choiceAnswers, std::nullopt);
}

QCoro::Task<std::optional<QString>> ScriptedDialogs::openFile(QString title)
{
    asked.append(title);
    co_return takeFront<std::optional<QString>>(fileAnswers, std::nullopt);
}

QCoro::Task<std::optional<QString>> ScriptedDialogs::saveFile(QString title, QString suggestedName)
{
    asked.append(title);
    suggestedNames.append(suggestedName);
    // openFile and saveFile draw from the same fileAnswers queue, so the test queues answers in
    // call order.
    co_return takeFront<std::optional<QString>>(fileAnswers, std::nullopt);
}

QCoro::Task<bool> ScriptedDialogs::confirmHostKey(core::HostKeyPrompt prompt)
{
    asked.append(QStringLiteral("host key"));
    hostKeyPrompts.append(prompt);
    co_return takeFront(hostKeyAnswers, false);
}

QCoro::Task<std::optional<QString>>
ScriptedDialogs::askMasterPassword(core::MasterPasswordRequest request)
{
    asked.append(QStringLiteral("master password"));
    masterPasswordRequests.append(request);
    co_return takeFront<std::optional<QString>>(masterPasswordAnswers, std::nullopt);
}

} // namespace corvane::test
