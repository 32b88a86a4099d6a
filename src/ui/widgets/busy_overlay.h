#pragma once

#include <QWidget>

class QLabel;

namespace corvane::ui {

class ProgressRing;

// A translucent layer over a page while it works: it covers the page, follows its size, takes
// every click and key, and shows a progress ring, alone or on a card above a text.
class BusyOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyOverlay)

public:
    // Without a text the ring stands alone on the shade.
    explicit BusyOverlay(QWidget &page, const QString &text = {});

    // Covers the page and shows, or hides. Showing takes the keys from the focus scope (the page
    // unless told otherwise); focus outside it, in a dialog say, stays where it is.
    void setBusy(bool busy);
    void setFocusScope(QWidget &scope) { m_focusScope = &scope; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_text = nullptr;
    QWidget *m_focusScope;
};

} // namespace corvane::ui
