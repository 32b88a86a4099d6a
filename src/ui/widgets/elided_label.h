#pragma once

#include <QLabel>

namespace corvane::ui {

// A one-line label that cuts its text with an ellipsis when it is too narrow, instead of
// pushing its neighbours away. It still styles like any label (role property).
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvane::ui
