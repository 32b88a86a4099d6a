#pragma once

#include <QString>

namespace corvane::core {

class ScriptTemplateModel;

// The bash script a template deploys with, and where it goes on the server.
namespace deployscript {

// The complete script, LF line endings throughout. Every value sits in a double-quoted
// assignment or test with its `\`, `"`, `$` and backquote escaped, so a value is only ever
// data; the build command alone is taken as typed, since running it is its purpose.
QString generateBashScript(const ScriptTemplateModel &script);
// The same script with every character of the token shown as "•", for the screen.
QString generateMaskedBashScript(const ScriptTemplateModel &script);

// The folder, in the login user's home, that uploaded scripts go to; private to that user.
inline constexpr char16_t remoteFolder[] = u"~/.cache/corvane/deploy";
// remoteFolder + "/" + the name in lower case with spaces as "_" and every character other
// than ASCII letters, digits, ".", "_" and "-" as "_", + "_deploy.sh". The name is safe as a
// file name and, with the "~/" the shell expands, as a word of a shell command.
QString remotePath(const QString &templateName);
// The command that starts the uploaded script: "bash " and the path as it is, so a path of
// remotePath is expanded from the home folder.
QString runCommand(const QString &path);
// The text as one single-quoted shell word.
QString shellQuoted(const QString &text);

} // namespace deployscript

} // namespace corvane::core
