#include "core/sshconfig/ssh_pattern.h"

namespace corvane::core {

namespace {

bool patternSameChar(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

bool SshPattern::matches(QStringView pattern, QStringView text, Qt::CaseSensitivity cs)
{
    // Iterative matching with one back-track point: the last "*" seen and where its run
    // would end next. Linear enough for the short patterns of a config file.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = t;
        } else if (p < pattern.size()
                   && (pattern[p] == QLatin1Char('?')
                       || patternSameChar(pattern[p], text[t], cs))) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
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
