#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace corvane::test {

// The buttons under root that a screen reader would announce without a name, each told by its
// object name (or class) and its parent's, so that a failure points at the button.
inline QStringList unnamedButtons(const QWidget &root)
{
    QStringList unnamed;
    for (QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        if (accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        const auto label = [](const QObject *object) {
            if (!object)
                return QStringLiteral("-");
            return object->objectName().isEmpty()
                       ? QString::fromLatin1(object->metaObject()->className())
                       : object->objectName();
        };
        unnamed << label(button) + QStringLiteral(" in ") + label(button->parent());
    }
    return unnamed;
}

} // namespace corvane::test
