#pragma once

#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QColor>

class QLabel;
class QVBoxLayout;

namespace corvane::ui {

class GlyphTile;

// One per-server feature on the dashboard: its icon on a tile filled with a gradient of its
// colour, its title and a short description.
class FeatureCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeatureCard)

public:
    FeatureCard(MaterialIcon glyph,
                const QString &title,
                const QString &description,
                const QColor &light,
                const QColor &dark,
                QWidget *parent = nullptr);

    QString title() const { return text(); }
    QString description() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshArrow();

    QColor m_colour;
    bool m_hovered = false;
    GlyphTile *m_tile;
    QLabel *m_arrow;
    QLabel *m_description;
    QVBoxLayout *m_column = nullptr;
};

} // namespace corvane::ui
