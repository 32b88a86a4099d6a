#pragma once

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace corvane::core {
class AvatarFetcher;
class ProfileController;
} // namespace corvane::core

namespace corvane::ui {

// The signed-in user's page: the profile card with the picture, the name and the sign-out,
// and the user's details. At 800 pixels and wider the card and the details stand side by side
// and the details take two columns.
class ProfilePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfilePage)

public:
    static constexpr int wideFrom = 800;

    ProfilePage(core::ProfileController &controller,
                core::AvatarFetcher &avatars,
                QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    // Whether the user's picture is shown, rather than the person icon.
    bool showsPicture() const { return m_showsPicture; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyWidth(int width);
    void refresh();
    void showAvatar(const QImage &picture);
    void loadAvatar();

    core::ProfileController &m_controller;
    core::AvatarFetcher &m_avatars;
    QStackedWidget *m_states;
    QBoxLayout *m_columns;
    QGridLayout *m_details;
    QList<QWidget *> m_boxes;
    QList<QLabel *> m_values;
    QLabel *m_avatar;
    QLabel *m_name;
    QPushButton *m_signOut;
    QLabel *m_chevron = nullptr;
    QImage m_picture;
    bool m_wide = false;
    bool m_showsPicture = false;
};

} // namespace corvane::ui
