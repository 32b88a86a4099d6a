// Renders the assistant over a page, closed and open, empty, with a conversation and its
// snippets, while thinking and after a copy, at a wide and a narrow width in both themes, for
// looking at it without a display: assistant_preview <output folder>.
#include "assistant_fixture.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Set once in main from the first argument and read by save for every image.
QString folder;

void save(QWidget &window, const QString &name)
{
    // The 200 ms wait runs pending layout, paint and queued events so the image shows the state
    // just set.
    QTest::qWait(200);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // A failed write only warns, so the remaining images are still produced.
    if (!window.grab().save(path))
        qWarning() << "Could not write" << path;
}

void ask(AssistantWindow &w, const QString &question)
{
    // The text goes into the field, so the image shows it, and also to the controller through
    // setInput before submitQuery.
    w.panel().input()->setText(question);
    w.controller->setInput(question);
    // The returned task is kept in a local while the loop waits up to 5000 ms for the controller
    // to stop thinking.
    auto asking = w.controller->submitQuery();
    if (!QTest::qWaitFor([&] { return !w.controller->isThinking(); }, 5000))
        qWarning() << "No answer to" << question;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);
    ui::ThemeApplier theme(app);

    for (const bool dark : {false, true}) {
        theme.apply(dark ? core::ThemeController::ThemeMode::dark
                         : core::ThemeController::ThemeMode::light);
        // 679 is one pixel below the 680 at which the panel changes from the window's width less
        // 32 to a fixed 420.
        for (const QSize size : {QSize(1100, 720), QSize(679, 720), QSize(400, 640)}) {
            const QString tag = QStringLiteral("-%1").arg(size.width())
                                + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            {
                AssistantWindow w(size);
                save(*w.window, QStringLiteral("assistant-closed") + tag);
                w.controller->togglePanel();
                save(*w.window, QStringLiteral("assistant-empty") + tag);

                ask(w, QStringLiteral("How do I restart nginx?"));
                // The second question gets a Markdown reply with bold text, inline code, a list
                // and a link, so the conversation image shows how such a reply is drawn.
                w.endpoint.body = FakeChatEndpoint::replyWithContent(QStringLiteral(
                    "**Check the load** with `uptime` and the busiest processes with `top -b -n 1 "
                    "| head -20`.\n\n* A load above the number of cores means work is waiting.\n* "
                    "See [the manual](https://man7.org/linux/man-pages/man1/uptime.1.html)."));
                ask(w, QStringLiteral("Why is the server slow?"));
                save(*w.window, QStringLiteral("assistant-conversation") + tag);

                // This step relies on the last reply having produced at least one snippet; copying
                // it raises the toast that the next image captures.
                w.controller->copyText(w.controller->snippets().first().command);
                save(*w.window, QStringLiteral("assistant-copied") + tag);
            }
            {
                // The thinking image needs a reply that has not arrived before the grab, so this
                // window's endpoint hangs and its timeout is 60 s.
                AssistantWindow w(size, FakeChatEndpoint::Mode::Hang, 60s);
                w.controller->togglePanel();
                ask(w, QStringLiteral("docker"));
                w.controller->setInput(QStringLiteral("Why is the network slow?"));
                auto asking = w.controller->submitQuery();
                // Text typed into the field while the query is pending shows as a draft next to
                // the thinking indicator.
                w.panel().input()->setText(QStringLiteral("and the disk?"));
                save(*w.window, QStringLiteral("assistant-thinking") + tag);
            }
        }
    }
    return 0;
}
