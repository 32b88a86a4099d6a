#pragma once

#include "core/app/toaster.h"

#include <QWidget>

class QLabel;

namespace corvane::ui {

// The card of a status toast: a title over a message, centred at the top or bottom of its
// host and kept there when the host is resized. Colours the toast does not give come from the
// theme.
class ToastOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToastOverlay)

public:
    explicit ToastOverlay(QWidget &host);

    void setToast(const core::Toast &toast);

    QString title() const;
    QString message() const;
    core::Toast::Position position() const { return m_position; }
    QColor backgroundColor() const;
    QColor foregroundColor() const;

    void reposition();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyColors();

    QWidget &m_host;
    QLabel *m_title;
    QLabel *m_message;
    core::Toast::Position m_position = core::Toast::Position::Top;
    core::Toast::Role m_role = core::Toast::Role::Neutral;
};

} // namespace corvane::ui
