#pragma once

#include "core/scripts/script_template_model.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace corvane::ui {

// One template in the list: its name, type, branch and PM2 process, and when expanded its
// repository, deploy path, build command and output, with the buttons that act on it.
class ScriptCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptCard)

public:
    static constexpr int labelWidth = 100;

    explicit ScriptCard(core::ScriptTemplateModel script, QWidget *parent = nullptr);

    const core::ScriptTemplateModel &script() const { return m_script; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The collapsed lines under the name, in order.
    QStringList summaryLines() const;

    QToolButton *expandButton() const { return m_expand; }
    QPushButton *viewButton() const { return m_view; }
    QPushButton *uploadButton() const { return m_upload; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void viewRequested(const corvane::core::ScriptTemplateModel &script);
    void uploadRequested(const corvane::core::ScriptTemplateModel &script);
    void editRequested(const corvane::core::ScriptTemplateModel &script);
    void deleteRequested(const corvane::core::ScriptTemplateModel &script);

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *buildDetails();
    void applyColours();

    core::ScriptTemplateModel m_script;
    QLabel *m_icon = nullptr;
    QWidget *m_details = nullptr;
    QWidget *m_detailBox = nullptr;
    QList<QLabel *> m_summary;
    QList<QLabel *> m_detailIcons;
    QToolButton *m_expand = nullptr;
    QPushButton *m_view = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace corvane::ui
