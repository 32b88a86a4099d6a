#pragma once

#include <QWidget>

namespace corvane::ui {

// Centred text wrapped over at most two lines; what does not fit ends in an ellipsis.
class TwoLineLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TwoLineLabel)

public:
    explicit TwoLineLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The lines as drawn at the current width.
    QStringList lines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesFor(int width) const;

    QString m_text;
};

} // namespace corvane::ui
