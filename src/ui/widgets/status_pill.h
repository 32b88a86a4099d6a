#pragma once

#include <QWidget>

namespace corvane::ui {

// A small rounded label on a faint tint of its colour: the count beside "My Servers" and the
// green state badges.
class StatusPill final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPill)

public:
    enum class Tone { primary, success };

    StatusPill(const QString &text, Tone tone, bool withDot = false, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont pillFont() const;

    QString m_text;
    Tone m_tone;
    bool m_dot;
};

} // namespace corvane::ui
