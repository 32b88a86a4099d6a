/*
 * Builds the application window: a shell widget whose single grid cell holds the page stack with
 * the assistant overlay above it. The toaster, dialogs and router are then created in that order,
 * because the router takes references to both of them and to the page stack. start() hands the
 * first route to the router. Back steps from the Back key shortcuts and from the mouse's back
 * button go through stepBack(), which prefers a set back target over the router. The destructor
 * closes the router's pages before the members and child widgets are torn down.
 */
#include "ui/app/main_window.h"

#include "ui/app/assistant_overlay.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>

namespace corvane::ui {

MainWindow::MainWindow(core::ServiceRegistry &registry, AppRoutes routes, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(titleText());
    setMinimumSize(400, 560);
    resize(1280, 800);

    auto *shell = new QWidget(this);
    shell->setObjectName(QStringLiteral("shell"));
    m_pages = new QStackedWidget(shell);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_assistant = new AssistantOverlay(shell);

    // Pages and the assistant share one cell; the assistant is on top.
    auto *layers = new QGridLayout(shell);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(m_pages, 0, 0);
    layers->addWidget(m_assistant, 0, 0);
    // Stacking follows the order of the children, not of the layout, so raising keeps the
    // assistant above the pages whatever order they were created in.
    m_assistant->raise();
    setCentralWidget(shell);

    // The toast overlay is a child of the shell, so a toast covers both the pages and the
    // assistant.
    m_toaster = std::make_unique<StatusToaster>(*shell);
    m_dialogs = std::make_unique<WidgetDialogs>(*this);
    m_router
        = std::make_unique<Router>(registry, std::move(routes), *m_pages, *m_toaster, *m_dialogs);
    addBackShortcuts();
}

MainWindow::~MainWindow()
{
    // Pages and the controllers they own go while the window they live in is still whole.
    m_router->closeAll();
}

QString MainWindow::titleText()
{
    return QStringLiteral("Corvane");
}

void MainWindow::start(const QString &initialRoute)
{
    m_router->toNamed(initialRoute);
}

void MainWindow::setBody(QWidget *body)
{
    // The cast holds because the constructor gave the shell a QGridLayout. The body takes the page
    // stack's place in cell (0,0), and the assistant is raised again because the body is a newer
    // child.
    auto *layers = static_cast<QGridLayout *>(centralWidget()->layout());
    layers->removeWidget(m_pages);
    body->setParent(centralWidget());
    layers->addWidget(body, 0, 0);
    m_assistant->raise();
}

void MainWindow::stepBack()
{
    // The target is called anew on each step, so it can return whichever navigator is current at
    // that moment.
    if (m_backTarget)
        m_backTarget().back();
    else
        m_router->back();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        stepBack();
        event->accept();
        return;
    }
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::addBackShortcuts()
{
    // A platform may bind Back to several key sequences, and each one gets its own shortcut.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Back)) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &MainWindow::stepBack);
    }
}

} // namespace corvane::ui
