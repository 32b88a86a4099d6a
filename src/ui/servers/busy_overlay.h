#pragma once

#include <QWidget>

class QLabel;

namespace corvane::ui {

class ProgressRing;

// A translucent layer over a whole page while it works: it swallows input and shows a card
// with a progress ring and "Please wait...".
class BusyOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyOverlay)

public:
    explicit BusyOverlay(QWidget &page);

    // Covers the page and shows, or hides.
    void setBusy(bool busy);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_card;
    QLabel *m_text;
};

} // namespace corvane::ui
