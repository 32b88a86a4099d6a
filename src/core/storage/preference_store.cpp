#include "core/storage/preference_store.h"

#include "core/app/failure.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcStore, "corvane.storage")

namespace corvane::core {

using json = nlohmann::ordered_json;

namespace {

// Worker-side results carry errors as text: exceptions do not cross the thread boundary.
struct Loaded
{
    json document = json::object();
    QString recoveryNote;
    QString error;
};

Loaded loadFile(const QString &filePath)
{
    Loaded loaded;
    QFile file(filePath);
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.error = QStringLiteral("Cannot read the local store %1: %2")
                           .arg(filePath, file.errorString());
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    json document = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_object()) {
        loaded.document = std::move(document);
        return loaded;
    }
    const QString aside = filePath + QStringLiteral(".unreadable-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(filePath, aside);
    loaded.recoveryNote = QStringLiteral("The local store could not be read and was kept aside as %1")
                              .arg(aside);
    qCWarning(lcStore).noquote() << loaded.recoveryNote;
    return loaded;
}

QString saveFile(const QString &filePath, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("Cannot write the local store %1: %2")
            .arg(filePath, file.errorString());
    }
    return {};
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    m_writer.setMaxThreadCount(1);
}

PreferenceStore::~PreferenceStore()
{
    m_writer.waitForDone();
}

QCoro::Task<std::unique_ptr<PreferenceStore>> PreferenceStore::open(QString filePath)
{
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(filePath));
    Loaded loaded = co_await QtConcurrent::run(&store->m_writer, loadFile, filePath);
    if (!loaded.error.isEmpty())
        throw Failure(loaded.error);
    store->m_document = std::move(loaded.document);
    store->m_recoveryNote = std::move(loaded.recoveryNote);
    co_return store;
}

bool PreferenceStore::contains(const std::string &key) const
{
    return m_document.contains(key);
}

json PreferenceStore::value(const std::string &key) const
{
    const auto it = m_document.find(key);
    return it == m_document.end() ? json() : *it;
}

QCoro::Task<> PreferenceStore::write(const std::string &key, json value)
{
    m_document[key] = std::move(value);
    co_await persist();
}

QCoro::Task<> PreferenceStore::remove(const std::string &key)
{
    m_document.erase(key);
    co_await persist();
}

QCoro::Task<> PreferenceStore::erase()
{
    m_document = json::object();
    co_await persist();
}

QCoro::Task<> PreferenceStore::persist()
{
    // The snapshot is taken now, so writes land on disk in the order they were made even
    // though the single writer thread does the disk work later.
    const std::string text = m_document.dump(2);
    const QString error = co_await QtConcurrent::run(&m_writer,
                                                     saveFile,
                                                     m_filePath,
                                                     QByteArray(text.data(),
                                                                static_cast<qsizetype>(text.size())));
    if (!error.isEmpty())
        throw Failure(error);
}

} // namespace corvane::core
