#pragma once

#include <QString>
#include <QVariant>

namespace corvane::core {

// How controllers move between routes without holding a screen.
class Navigator
{
public:
    virtual ~Navigator() = default;

    virtual void toNamed(const QString &route, const QVariant &argument = {}) = 0;
    virtual void offNamed(const QString &route, const QVariant &argument = {}) = 0;
    // Dismisses a showing toast first; otherwise closes the topmost page, dialog or sheet.
    virtual void back(const QVariant &result = {}) = 0;
    // Closes the topmost page itself, whatever toast or dialog is showing: what a page's own
    // back button asks for. Navigators without pages of their own take a back step.
    virtual void closePage(const QVariant &result = {}) { back(result); }
    virtual QString currentRoute() const = 0;
    virtual QVariant currentArgument() const = 0;
};

} // namespace corvane::core
