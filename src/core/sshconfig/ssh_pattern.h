#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace corvane::core {

// The wildcard patterns of ssh's configuration: "*" for any run of characters, "?" for one,
// and a leading "!" on a host pattern to exclude what it matches.
class SshPattern final
{
public:
    SshPattern() = delete;

    // Whether the whole text matches; host names compare without regard to case, file names
    // with it.
    static bool matches(QStringView pattern, QStringView text, Qt::CaseSensitivity cs);
    // Whether a Host line's patterns take in the host: one of them matches and no negated one
    // does. A line of negated patterns alone takes in nothing.
    static bool hostMatches(const QStringList &patterns, const QString &host);
    // A pattern that names exactly one host: no wildcard, not negated.
    static bool isConcrete(QStringView pattern);
    static bool hasWildcard(QStringView pattern);
};

} // namespace corvane::core
