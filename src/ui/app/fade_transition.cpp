/*
 * Covers a view with a snapshot of itself, fades the snapshot from full opacity to none over the
 * given duration, then deletes it.
 */
#include "ui/app/fade_transition.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace corvane::ui {

void FadeTransition::start(QWidget &view, std::chrono::milliseconds duration)
{
    if (!view.isVisible() || view.size().isEmpty())
        return;

    auto *cover = new QLabel(&view);
    cover->setObjectName(QStringLiteral("fadeCover"));
    // grab runs before the caller changes the content, so the picture shows the old page.
    cover->setPixmap(view.grab());
    cover->setGeometry(view.rect());
    // The new page is live under the cover at once; clicks must reach it.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->show();
    cover->raise();

    auto *opacity = new QGraphicsOpacityEffect(cover);
    opacity->setOpacity(1.0);
    cover->setGraphicsEffect(opacity);

    // The animation and the opacity effect are both children of the cover, so deleting the cover
    // once the fade finishes removes them too.
    auto *fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

} // namespace corvane::ui
