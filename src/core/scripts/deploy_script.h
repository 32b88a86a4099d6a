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

// "/tmp/" + the name in lower case with spaces as "_" and every character other than ASCII
// letters, digits, ".", "_" and "-" as "_", + "_deploy.sh". Safe as a file name in /tmp and
// as a word of a shell command.
QString remotePath(const QString &templateName);
// The command that starts the uploaded script: "bash " and the single-quoted path.
QString runCommand(const QString &path);
// The text as one single-quoted shell word.
QString shellQuoted(const QString &text);

} // namespace deployscript

} // namespace corvane::core
