#pragma once

#include <QPointer>

namespace corvane::ui {

// Owns a dialog for the one question it asks. Deleted later, never while one of its signals is
// being delivered; and not at all if the window took it down already.
template<class T>
class OwnedDialog final
{
public:
    explicit OwnedDialog(T *dialog)
        : m_dialog(dialog)
    {}
    ~OwnedDialog()
    {
        if (m_dialog)
            m_dialog->deleteLater();
    }
    OwnedDialog(const OwnedDialog &) = delete;
    OwnedDialog &operator=(const OwnedDialog &) = delete;

    T *get() const { return m_dialog.data(); }
    T *operator->() const { return m_dialog.data(); }

private:
    QPointer<T> m_dialog;
};

} // namespace corvane::ui
