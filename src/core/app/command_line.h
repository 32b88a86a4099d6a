#pragma once

#include "core/app/open_request.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

// What the program was asked for on its command line. Parsing never exits the process: the
// caller prints the help, the version or the error and decides.
class CommandLine final
{
public:
    // `arguments` starts with the program's own name, as QCoreApplication::arguments() does.
    static CommandLine parse(const QStringList &arguments);

    bool wantsHelp() const { return m_wantsHelp; }
    bool wantsVersion() const { return m_wantsVersion; }
    // Why the arguments cannot be followed, or empty when they can.
    const QString &error() const { return m_error; }
    const std::optional<OpenRequest> &openRequest() const { return m_open; }

    // The usage text `--help` prints.
    static QString helpText();
    // "Corvane <version>", as `--version` prints it.
    static QString versionText();

private:
    bool m_wantsHelp = false;
    bool m_wantsVersion = false;
    QString m_error;
    std::optional<OpenRequest> m_open;
};

} // namespace corvane::core
