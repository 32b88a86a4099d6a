#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QToolButton;

namespace corvane::ui {

// The floating card of a running upload or download: an arrow in a small box, the title, a
// thin bar filled to the progress and the percentage, and a button that cancels the transfer.
class TransferCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferCard)

public:
    enum class Direction { upload, download };

    explicit TransferCard(QWidget *parent = nullptr);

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

    Direction m_direction = Direction::upload;
    QLabel *m_icon;
    QLabel *m_title;
    QProgressBar *m_bar;
    QLabel *m_percent;
    QToolButton *m_cancel;
};

} // namespace corvane::ui
