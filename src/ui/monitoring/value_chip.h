#pragma once

#include <QWidget>

namespace corvane::ui {

// A figure in monospace bold type inside a small rounded box.
class ValueChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValueChip)

public:
    explicit ValueChip(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace corvane::ui
