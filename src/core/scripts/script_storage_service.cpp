/*
 * Keeps deployment templates as one JSON file per id under the documents folder, with the GitHub
 * token kept apart in the secure store, and mirrors saves and deletes to the backend when one is
 * set. Loading prefers the backend list and caches each template it gets locally; the local files
 * are read only when the backend is absent or gives no usable list. A local save error is thrown
 * to the caller. Backend errors, and every delete error, are logged and swallowed.
 */
#include "core/scripts/script_storage_service.h"

#include "core/app/failure.h"
#include "core/storage/secure_store.h"
#include "core/sync/backend_client.h"
#include "core/sync/backend_response.h"
#include "core/sync/user_data.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace corvane::core {

namespace {

Q_LOGGING_CATEGORY(lcScripts, "corvane.scripts")

using json = nlohmann::ordered_json;

QString reason(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// The backend is borrowed and may be null; with none, every load, save and delete stays local.
ScriptStorageService::ScriptStorageService(QString documentsPath,
                                           SecureStore &secureStore,
                                           BackendClient *backend)
    : m_documentsPath(std::move(documentsPath))
    , m_secureStore(secureStore)
    , m_backend(backend)
{}

// The backend is owned here and m_backend points at it, so the rest of the code reads only
// m_backend.
ScriptStorageService::ScriptStorageService(QString documentsPath,
                                           SecureStore &secureStore,
                                           std::unique_ptr<BackendClient> ownBackend)
    : m_documentsPath(std::move(documentsPath))
    , m_secureStore(secureStore)
    , m_ownBackend(std::move(ownBackend))
    , m_backend(m_ownBackend.get())
{}

ScriptStorageService::~ScriptStorageService() = default;

QString ScriptStorageService::scriptsDirectory() const
{
    const QString path = m_documentsPath + QStringLiteral("/scripts");
    // The folder is created on every call, so a first save finds it; a failed mkpath is not
    // reported here.
    QDir().mkpath(path);
    return path;
}

QString ScriptStorageService::tokenKey(const QString &id)
{
    // For id "42" the key is "script_token_42".
    return QStringLiteral("script_token_") + id;
}

QString ScriptStorageService::scriptFile(const QString &id) const
{
    // For id "42" this gives <documents>/scripts/42.json.
    return scriptsDirectory() + QLatin1Char('/') + id + QStringLiteral(".json");
}

QCoro::Task<QList<ScriptTemplateModel>> ScriptStorageService::loadTemplates()
{
    auto fetching = loadFromServer();
    std::optional<QList<ScriptTemplateModel>> fromServer = co_await fetching;
    // Only nullopt falls back. A non-empty backend array whose items all fail still yields an
    // empty list, and the local files are then not read.
    if (fromServer)
        co_return std::move(*fromServer);
    auto reading = loadTemplatesLocally();
    co_return co_await reading;
}

QCoro::Task<std::optional<QList<ScriptTemplateModel>>> ScriptStorageService::loadFromServer()
{
    if (!m_backend)
        co_return std::nullopt;
    json items;
    try {
        auto fetching = m_backend->get(userdata::listPath(userdata::scriptType));
        const BackendClient::Response response = co_await fetching;
        // An empty array counts as no list, so an empty backend does not hide local templates.
        if (response.status != 200 || !response.body.is_array() || response.body.empty())
            co_return std::nullopt;
        items = response.body;
    } catch (const std::exception &error) {
        qCDebug(lcScripts).noquote() << "Failed to load scripts from server: " + reason(error);
        co_return std::nullopt;
    }
    const std::string prefix = userdata::scriptTemplatePrefix.toStdString();
    QList<ScriptTemplateModel> scripts;
    for (const json &item : items) {
        // A non-object gets item.end(), so it is skipped. is_string is tested before get_ref,
        // which throws on other types.
        const auto name = item.is_object() ? item.find("name") : item.end();
        if (name == item.end() || !name->is_string()
            || !name->get_ref<const std::string &>().starts_with(prefix))
            continue;
        const auto data = item.find("data");
        if (data == item.end() || data->is_null())
            continue;
        try {
            ScriptTemplateModel script = ScriptTemplateModel::fromJson(*data);
            if (!script.id || !userdata::isLocalId(*script.id))
                throw Failure(QStringLiteral("the template has no usable id"));
            // The template is appended before the local save, so a failed save is logged and the
            // template still loads. The save writes or removes its token, so a template fetched
            // without a token clears the stored one.
            scripts.append(script);
            auto saving = saveScriptLocally(std::move(script));
            co_await saving;
        } catch (const std::exception &error) {
            qCDebug(lcScripts).noquote() << "Error parsing script: " + reason(error);
        }
    }
    co_return scripts;
}

QCoro::Task<QList<ScriptTemplateModel>> ScriptStorageService::loadTemplatesLocally()
{
    QList<ScriptTemplateModel> scripts;
    const QDir folder(scriptsDirectory());
    if (!folder.exists()) {
        qCDebug(lcScripts).noquote()
            << "Failed to load scripts locally: " + folder.path() + QStringLiteral(" is missing");
        co_return scripts;
    }
    // Names sort as text, so 10.json comes before 9.json. Hidden files are included, and names
    // without .json are skipped next.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(QStringLiteral(".json")))
            continue;
        const QString path = folder.filePath(name);
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw Failure(file.errorString());
            const QByteArray bytes = file.readAll();
            // Malformed JSON throws a parse error, which the catch treats like any other
            // unreadable file.
            const json object = json::parse(bytes.constData(), bytes.constData() + bytes.size());
            if (!object.is_object())
                throw Failure(QStringLiteral("not a JSON object"));
            ScriptTemplateModel script = ScriptTemplateModel::fromJson(object);
            if (!script.id || !userdata::isLocalId(*script.id))
                throw Failure(QStringLiteral("the template has no usable id"));
            // A token in the file wins; otherwise the value stored under tokenKey fills it.
            if (!script.githubToken) {
                auto reading = m_secureStore.read(tokenKey(*script.id));
                script.githubToken = co_await reading;
            }
            scripts.append(std::move(script));
        } catch (const std::exception &error) {
            qCDebug(lcScripts).noquote()
                << "Error reading script file " + path + QStringLiteral(": ") + reason(error);
        }
    }
    co_return scripts;
}

QCoro::Task<> ScriptStorageService::saveScript(ScriptTemplateModel script)
{
    // The local save runs first. Its failure throws to the caller and skips the backend, while a
    // backend failure is only logged.
    auto storing = saveScriptLocally(script);
    co_await storing;
    auto mirroring = saveScriptToServer(std::move(script));
    co_await mirroring;
}

QCoro::Task<> ScriptStorageService::saveScriptLocally(ScriptTemplateModel script)
{
    if (!script.id || !userdata::isLocalId(*script.id))
        throw Failure(QStringLiteral("The script has no usable id"));
    const QString id = *script.id;
    // The secure store follows the template: the token is written when set and removed when unset,
    // and this happens before the file is written.
    if (script.githubToken) {
        auto writing = m_secureStore.write(tokenKey(id), *script.githubToken);
        co_await writing;
    } else {
        auto removing = m_secureStore.remove(tokenKey(id));
        co_await removing;
    }
    // The token is cleared so the JSON file never holds it.
    script.githubToken.reset();
    const std::string text = script.toJson().dump();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(scriptFile(id));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

QCoro::Task<> ScriptStorageService::saveScriptToServer(ScriptTemplateModel script)
{
    if (!m_backend)
        co_return;
    try {
        const QString id = script.id.value_or(QString());
        auto posting = m_backend->post(userdata::itemsPath,
                                       userdata::scriptTemplateItem(id, script.toJson()));
        co_await posting;
    } catch (const std::exception &error) {
        qCDebug(lcScripts).noquote() << "Failed to save script to server: " + reason(error);
    }
}

QCoro::Task<> ScriptStorageService::deleteScript(QString id)
{
    // A rejected id returns without throwing, so the controller still reports success.
    if (!userdata::isLocalId(id)) {
        qCWarning(lcScripts) << "Not deleting a script whose id is not a number";
        co_return;
    }
    auto removing = deleteScriptLocally(id);
    co_await removing;
    auto mirroring = deleteScriptFromServer(std::move(id));
    co_await mirroring;
}

QCoro::Task<> ScriptStorageService::deleteScriptLocally(QString id)
{
    try {
        QFile file(scriptFile(id));
        // A missing file is not an error. A failed removal throws past the token removal, which
        // leaves the token in place.
        if (file.exists() && !file.remove())
            throw Failure(file.errorString());
        auto removing = m_secureStore.remove(tokenKey(id));
        co_await removing;
    } catch (const std::exception &error) {
        qCDebug(lcScripts).noquote() << "Failed to delete script locally: " + reason(error);
    }
}

QCoro::Task<> ScriptStorageService::deleteScriptFromServer(QString id)
{
    if (!m_backend)
        co_return;
    try {
        auto deleting = m_backend->deleteResource(userdata::itemPath(id));
        co_await deleting;
    } catch (const std::exception &error) {
        qCDebug(lcScripts).noquote() << "Failed to delete script from server: " + reason(error);
    }
}

} // namespace corvane::core
