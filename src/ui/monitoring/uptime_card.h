#pragma once

#include <QFrame>

class QLabel;

namespace corvane::ui {

class TwoLineLabel;

// How long the server has been up, as the server words it.
class UptimeCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UptimeCard)

public:
    explicit UptimeCard(QWidget *parent = nullptr);

    void setUptime(const QString &text);
    QString uptime() const;
    TwoLineLabel *textLabel() const { return m_text; }

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();

    QLabel *m_icon;
    TwoLineLabel *m_text;
};

} // namespace corvane::ui
