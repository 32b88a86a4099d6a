#include "core/sshconfig/ssh_pattern.h"

#include <QRegularExpression>

namespace corvane::core {

bool SshPattern::matches(QStringView pattern, QStringView text, Qt::CaseSensitivity cs)
{
    // ssh knows only these two wildcards: everything else, brackets included, stands for
    // itself.
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (cs == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression whole(QRegularExpression::anchoredPattern(expression), options);
    return whole.match(text.toString()).hasMatch();
}

bool SshPattern::hostMatches(const QStringList &patterns, const QString &host)
{
    bool matched = false;
    for (const QString &pattern : patterns) {
        if (pattern.startsWith(QLatin1Char('!'))) {
            if (matches(QStringView(pattern).sliced(1), host, Qt::CaseInsensitive))
                return false;
        } else if (matches(pattern, host, Qt::CaseInsensitive)) {
            matched = true;
        }
    }
    return matched;
}

bool SshPattern::hasWildcard(QStringView pattern)
{
    return pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
}

bool SshPattern::isConcrete(QStringView pattern)
{
    return !pattern.isEmpty() && !hasWildcard(pattern) && !pattern.startsWith(QLatin1Char('!'));
}

} // namespace corvane::core
