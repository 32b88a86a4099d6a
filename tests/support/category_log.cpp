/*
 * Captures debug messages of one logging category while an instance lives. The constructor turns
 * that category's debug output on and installs a handler that keeps matching messages and passes
 * all others to the handler it replaced. The destructor puts the replaced handler back. Only one
 * instance may exist at a time.
 */
#include "support/category_log.h"

#include <QLoggingCategory>

namespace corvane::test {

namespace {

// The message handler is a plain function, so it finds the log through this.
CategoryLog *active = nullptr;

} // namespace

CategoryLog::CategoryLog(const char *category)
    : m_category(category)
{
    Q_ASSERT(!active);
    active = this;
    // setFilterRules replaces any rules set earlier.
    QLoggingCategory::setFilterRules(QString::fromLatin1(m_category)
                                     + QStringLiteral(".debug=true"));
    m_previous = qInstallMessageHandler(&CategoryLog::record);
}

CategoryLog::~CategoryLog()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void CategoryLog::record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (active && context.category && active->m_category == context.category)
        active->m_lines << message;
    else if (active && active->m_previous)
        active->m_previous(type, context, message);
}

} // namespace corvane::test
