#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace corvane::core {

// One line of an OpenSSH client configuration split the way ssh splits it: a keyword (case
// does not matter, so it is kept lower-cased), then its arguments after white space or one
// "=", with double or single quotes around arguments that hold spaces and "#" starting a
// comment wherever a word could start.
struct SshConfigLine
{
    QString keyword;
    QStringList arguments;
    // Why the line cannot be read; the keyword and arguments are then meaningless.
    std::optional<QString> problem;

    // Nothing but white space or a comment.
    bool isBlank() const { return keyword.isEmpty() && !problem; }

    static SshConfigLine parse(QStringView text);
};

} // namespace corvane::core
