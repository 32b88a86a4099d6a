#pragma once

#include <QList>
#include <QString>

namespace corvane::core {

// A kind of application a template deploys, with what the form fills in when it is picked.
struct ScriptServerType
{
    QString key;
    QString label;
    QString buildCommand;
    QString outputPath;
    QString outputFile;

    // Every kind, in the order the form lists them; Node.js, the form's default, first.
    static const QList<ScriptServerType> &all();
    // The kind with that key, or nullptr.
    static const ScriptServerType *find(const QString &key);
    static inline const QString defaultKey = QStringLiteral("nodejs");
};

} // namespace corvane::core
