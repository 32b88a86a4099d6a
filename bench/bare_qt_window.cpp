// The yardstick of bench_startup: a bare Qt program showing one label in a window the size of
// the program's main window. It says "first frame" on stderr once its first frame is drawn, the
// way the program does with its start-up timing on, and runs until it is ended.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWindow>

#include <cstdio>

namespace {

// The first frame is drawn while the native window handles its expose event: the filter handles
// it itself and tells once the label was painted in it.
class FirstFrame final : public QObject
{
public:
    explicit FirstFrame(QWidget &window)
        : m_window(window)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Paint) {
            m_painted = true;
            return false;
        }
        if (m_told || event->type() != QEvent::Expose || watched != m_window.windowHandle())
            return false;
        m_painted = false;
        watched->event(event);
        if (m_painted) {
            m_told = true;
            std::fputs("first frame\n", stderr);
            std::fflush(stderr);
        }
        return true;
    }

private:
    QWidget &m_window;
    bool m_painted = false;
    bool m_told = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Corvane"));
    label.resize(1280, 800);
    FirstFrame firstFrame(label);
    app.installEventFilter(&firstFrame);
    label.show();
    return QApplication::exec();
}
