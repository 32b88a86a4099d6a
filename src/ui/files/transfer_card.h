#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace corvane::ui {

// The floating card of a running upload or download: an arrow in a small box, the title, a
// thin bar filled to the progress and the percentage, and a button that cancels the transfer.
// A transfer may report progress far more often than the screen is drawn: while the card is
// up, what it shows follows at most once a frame, with the latest report.
class TransferCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferCard)

public:
    enum class Direction { upload, download };

    static constexpr int frameMs = 16;

    explicit TransferCard(QWidget *parent = nullptr);

    // Shows the card at once when it was hidden; otherwise the shown values follow at the
    // next frame.
    void show(Direction direction, double progress);

    Direction direction() const { return m_direction; }
    QString title() const;
    QString percentText() const;
    int barValue() const;
    QToolButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested(corvane::ui::TransferCard::Direction direction);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcons();
    void showPending();

    Direction m_direction = Direction::upload;
    Direction m_pendingDirection = Direction::upload;
    double m_pendingProgress = 0;
    QLabel *m_icon;
    QLabel *m_title;
    QProgressBar *m_bar;
    QLabel *m_percent;
    QToolButton *m_cancel;
    QTimer *m_frame;
};

} // namespace corvane::ui
