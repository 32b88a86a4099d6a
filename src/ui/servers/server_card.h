#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace corvane::ui {

struct ThemeColors;

// The list entry of one server, drawn rather than built from widgets so that a list of
// thousands costs only what is on screen: its icon, name and host, a check mark when it is the
// selected one, and a "more" button that opens "Edit" and "Delete". All rectangles are in the
// coordinates of the bounds the card is drawn in, which include room for its shadow.
class ServerCard final
{
public:
    // The blue of the selected card's border, tint and check mark, the same in both themes.
    static QColor selectionBlue();
    // How high the card floats above the list: higher when selected.
    static int elevation(bool selected) { return selected ? 4 : 1; }

    static QFont nameFont();
    static QFont hostFont(const QFont &base);
    // The height of the bounds, shadow room included.
    static int height(const QFont &base);

    struct Content
    {
        QString name;
        QString host;
        bool selected = false;
    };
    struct State
    {
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
        bool moreHovered = false;
        bool morePressed = false;
    };

    // The card itself, inside its shadow room.
    static QRect cardRect(const QRect &bounds);
    static QRect iconRect(const QRect &bounds);
    static QRect checkRect(const QRect &bounds);
    static QRect moreButtonRect(const QRect &bounds);
    static QRect nameRect(const QRect &bounds, const QFont &base, bool selected);
    static QRect hostRect(const QRect &bounds, const QFont &base, bool selected);

    static void paint(QPainter &painter,
                      const QRect &bounds,
                      const Content &content,
                      const State &state,
                      const ThemeColors &colors,
                      const QFont &base,
                      qreal devicePixelRatio);
};

} // namespace corvane::ui
