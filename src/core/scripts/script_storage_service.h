#pragma once

#include "core/scripts/script_template_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::core {

class BackendClient;
class SecureStore;

// The user's deployment templates: one JSON file per template in the documents folder's
// "scripts" folder, its token in the secure store instead of the file, and a copy of each on
// the account backend as a "script_<id>" item. Loading prefers a non-empty backend list (which
// then overwrites the local files) and falls back to the files.
//
// An identifier names a file and a backend request, so only identifiers of decimal digits are
// used: any other, whether read from the backend, a file or a caller, is skipped with a log
// line, never turned into a path or a request.
class ScriptStorageService final
{
public:
    // A null backend is local mode: nothing is sent anywhere.
    ScriptStorageService(QString documentsPath, SecureStore &secureStore, BackendClient *backend);
    // The same with a client of its own, which lives as long as the service.
    ScriptStorageService(QString documentsPath,
                         SecureStore &secureStore,
                         std::unique_ptr<BackendClient> ownBackend);
    ~ScriptStorageService();

    // Never fails.
    QCoro::Task<QList<ScriptTemplateModel>> loadTemplates();
    // Fails only when the local file or the token cannot be written, or the template has no
    // usable identifier; a backend failure is logged.
    QCoro::Task<> saveScript(ScriptTemplateModel script);
    // Never fails.
    QCoro::Task<> deleteScript(QString id);

    QString scriptsDirectory() const;
    static QString tokenKey(const QString &id);

private:
    QString scriptFile(const QString &id) const;
    QCoro::Task<std::optional<QList<ScriptTemplateModel>>> loadFromServer();
    QCoro::Task<QList<ScriptTemplateModel>> loadTemplatesLocally();
    QCoro::Task<> saveScriptLocally(ScriptTemplateModel script);
    QCoro::Task<> saveScriptToServer(ScriptTemplateModel script);
    QCoro::Task<> deleteScriptLocally(QString id);
    QCoro::Task<> deleteScriptFromServer(QString id);

    QString m_documentsPath;
    SecureStore &m_secureStore;
    std::unique_ptr<BackendClient> m_ownBackend;
    BackendClient *m_backend;
};

} // namespace corvane::core
