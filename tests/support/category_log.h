#pragma once

#include <QStringList>

namespace corvane::test {

// Records what one logging category says, debug messages included, for as long as it lives;
// messages of other categories go on to the handler that was installed before. One at a time.
class CategoryLog final
{
public:
    explicit CategoryLog(const char *category);
    ~CategoryLog();
    CategoryLog(const CategoryLog &) = delete;
    CategoryLog &operator=(const CategoryLog &) = delete;

    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QByteArray m_category;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace corvane::test
