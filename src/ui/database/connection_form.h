#pragma once

#include "core/database/database_connection.h"
#include "ui/widgets/material_icon.h"

#include <QList>
#include <QWidget>

class QAction;
class QFrame;
class QLineEdit;
class QPushButton;

namespace corvane::ui {

class ProgressRing;

// The MySQL login card of the database page: host, port, user name, password and database,
// then "Connect" and "Cancel". It holds only the typed texts; the page decides what connecting
// and cancelling do.
class ConnectionForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionForm)

public:
    static constexpr int cardWidth = 520;
    static constexpr int defaultPort = 3306;

    explicit ConnectionForm(const QString &host, QWidget *parent = nullptr);
    ~ConnectionForm() override;

    // The port as typed, read as a decimal number; the MySQL default when it is not one.
    static int portFrom(const QString &text);
    // What "Connect" submits. The database field is not part of it.
    core::DatabaseConnection connection() const;

    QLineEdit *hostField() const { return m_host; }
    QLineEdit *portField() const { return m_port; }
    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *databaseField() const { return m_database; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *cancelButton() const { return m_cancel; }
    QFrame *card() const { return m_card; }

    // While connecting, "Connect" is disabled and turns a small ring instead of its label.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void connectRequested(const core::DatabaseConnection &connection);
    void cancelRequested();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *addField(const char *name, MaterialIcon glyph, const QString &hint);
    QWidget *labelled(const QString &label, QLineEdit *field);
    void refreshIcons();
    void placeRing();

    QFrame *m_card;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_database = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_cancel = nullptr;
    ProgressRing *m_ring = nullptr;
    bool m_busy = false;
    QList<std::pair<QAction *, MaterialIcon>> m_fieldIcons;
};

} // namespace corvane::ui
