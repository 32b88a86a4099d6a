// The yardstick of bench_startup: a bare Qt program showing one label in a window the size of
// the program's main window. It says "first frame" on stderr when the window is first painted,
// as the program does with its start-up timing on, and runs until it is ended.
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <cstdio>

namespace {

class FirstPaint final : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_told) {
            m_told = true;
            std::fputs("first frame\n", stderr);
            std::fflush(stderr);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Corvane"));
    label.resize(1280, 800);
    FirstPaint firstPaint;
    label.installEventFilter(&firstPaint);
    label.show();
    return QApplication::exec();
}
