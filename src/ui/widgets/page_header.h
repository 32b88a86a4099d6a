#pragma once

#include "ui/widgets/material_icon.h"

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace corvane::ui {

class GlyphButton;

// The bar at the top of a page: a back arrow, the page's title, the page's own buttons on the
// right and a thin line under it all. Pages differ only in their buttons, so the row's margins
// and gaps live here once.
class PageHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageHeader)

public:
    enum class Back { shown, none };

    explicit PageHeader(const QString &title, Back back = Back::shown, QWidget *parent = nullptr);

    // Null for a page that cannot be left from its header.
    GlyphButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }
    QFrame *divider() const { return m_divider; }
    QString title() const;
    void setTitle(const QString &title);

    // A heading-coloured glyph button on the right, after the ones added before.
    GlyphButton *addGlyphAction(MaterialIcon glyph, const QString &toolTip, const char *name);
    // Any other control on the right, after the ones added before.
    void addAction(QWidget *action);
    void addActionSpacing(int size);
    // Leaves the title at its own width instead of taking the free space.
    void setTitleHugging(bool hugging);

    // The gap between the controls and the margin after the last one; forms give their
    // text buttons more room than a page of icons.
    void setSpacing(int spacing);
    void setTrailingMargin(int margin);
    // A page whose first content draws its own line under the header.
    void setDividerVisible(bool visible);

Q_SIGNALS:
    void backClicked();

private:
    QHBoxLayout *m_row;
    GlyphButton *m_back = nullptr;
    QLabel *m_title;
    QFrame *m_divider;
};

} // namespace corvane::ui
