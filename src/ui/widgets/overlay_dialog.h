#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace corvane::ui {

// A dialog drawn inside the window rather than as a window of its own: it covers the whole
// window (a scrim for cards and sheets, the page colour for full pages), follows its size and
// closes with Escape, a tap on the scrim or the router's back step, like any dialog.
class OverlayDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayDialog)

public:
    enum class Placement { centered, bottomSheet, fullPage };

    OverlayDialog(QWidget &host, Placement placement);

    Placement placement() const { return m_placement; }
    // What the dialog shows: a card in the middle, a sheet at the bottom or the whole page.
    QFrame *panel() const { return m_panel; }
    QVBoxLayout *panelLayout() const { return m_panelLayout; }
    // The dialog's title, added under what the panel holds so far.
    QLabel *addTitle(const QString &title);

    // Shows the dialog over the window and gives the keyboard to the focus widget.
    void present();
    // Presents the dialog and completes with its result code once the user has closed it
    // (QDialog::Rejected when it went away unanswered).
    QCoro::Task<int> answer();
    void setFocusWidget(QWidget *widget) { m_focus = widget; }
    // How wide a centred card is at most; narrower windows narrow it further.
    void setCardWidth(int width) { m_cardWidth = width; }
    int cardWidth() const { return m_cardWidth; }
    // Places the card or sheet again after its content changed size.
    void refit();
    // A centred card of this size (shrunk to fit the window) instead of one sized to its content.
    void setCardSize(QSize size) { m_cardSize = size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover();
    void placePanel();

    Placement m_placement;
    QFrame *m_panel;
    QVBoxLayout *m_panelLayout;
    QWidget *m_focus = nullptr;
    int m_cardWidth;
    QSize m_cardSize;
};

} // namespace corvane::ui
