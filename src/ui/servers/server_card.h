#pragma once

#include "core/servers/server_model.h"

#include <QWidget>

class QLabel;

namespace corvane::ui {

class ElidedLabel;
class GlyphButton;
class GlyphTile;

// The list entry of one server: its icon, name and host, a check mark when it is the selected
// one, and a "more" button with "Edit" and "Delete". It only reports what the user chose.
class ServerCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerCard)

public:
    // The blue of the selected card's border, tint and check mark, the same in both themes.
    static QColor selectionBlue();

    ServerCard(core::ServerModel server, bool selected, QWidget *parent = nullptr);

    const core::ServerModel &server() const { return m_server; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // How high the card floats above the list: higher when selected.
    int elevation() const { return m_selected ? 4 : 1; }

    ElidedLabel *nameLabel() const { return m_name; }
    ElidedLabel *hostLabel() const { return m_host; }
    QLabel *checkMark() const { return m_check; }
    GlyphButton *moreButton() const { return m_more; }

Q_SIGNALS:
    void tapped();
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void openMenu();
    void refreshCheckMark();

    core::ServerModel m_server;
    bool m_selected;
    bool m_hovered = false;
    bool m_pressed = false;
    GlyphTile *m_icon;
    ElidedLabel *m_name;
    ElidedLabel *m_host;
    QLabel *m_check;
    GlyphButton *m_more;
};

} // namespace corvane::ui
