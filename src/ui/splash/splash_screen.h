#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;

namespace corvane::ui {

// The first page: the product's mark on a dark gradient while start-up finishes. It has no
// controls. Two seconds after it is first shown it runs the callback it was given; a splash
// removed before then never runs it.
class SplashScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashScreen)

public:
    static constexpr std::chrono::milliseconds defaultDelay{2000};

    explicit SplashScreen(std::function<void()> onElapsed,
                          std::chrono::milliseconds delay = defaultDelay,
                          QWidget *parent = nullptr);

    static QString titleText();
    static QString taglineText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshBadge();

    std::function<void()> m_onElapsed;
    QTimer m_timer;
    bool m_scheduled = false;
    QLabel *m_badge;
};

} // namespace corvane::ui
