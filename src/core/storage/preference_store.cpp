#include "core/storage/preference_store.h"

#include "core/app/failure.h"
#include "core/app/system_clock.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcStore, "corvane.storage")

namespace corvane::core {

using json = nlohmann::ordered_json;

namespace {

// Worker-side results carry errors as text: exceptions do not cross the thread boundary.
struct Loaded
{
    json document = json::object();
    QString recoveryNote;
    // Set when the store must not be written in this run: why.
    QString writeRefusal;
    QString error;
};

constexpr QFile::Permissions ownerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerFolder = ownerFile | QFile::ExeOwner;

// The store holds the user's records: nobody else on the machine reads them.
void restrictFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir() && !QFile::setPermissions(folder, ownerFolder))
        qCWarning(lcStore) << "Cannot make the store's folder private:" << folder;
}

Loaded loadFile(const QString &filePath, const std::shared_ptr<const Clock> &clock)
{
    Loaded loaded;
    restrictFolder(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    if (!file.exists())
        return loaded;
    // An older store may have been written readable by everyone.
    if (!file.setPermissions(ownerFile))
        qCWarning(lcStore) << "Cannot make the store private:" << filePath;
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
                          + clock->now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile unreadable(filePath);
    if (unreadable.rename(aside)) {
        loaded.recoveryNote
            = QStringLiteral("The local store could not be read and was kept aside as %1")
                  .arg(aside);
    } else {
        // The file is still where the next write would replace it: nothing of it may be lost
        // before the user has looked at it, so this run writes nothing there.
        loaded.recoveryNote = QStringLiteral("The local store %1 could not be read, nor kept "
                                             "aside as %2 (%3). Nothing will be saved until it "
                                             "is moved away or repaired.")
                                  .arg(filePath, aside, unreadable.errorString());
        loaded.writeRefusal = QStringLiteral("Cannot write the local store %1: it could not be "
                                             "read and is kept as it is")
                                  .arg(filePath);
    }
    qCWarning(lcStore).noquote() << loaded.recoveryNote;
    return loaded;
}

QString saveFile(const QString &filePath, const QByteArray &bytes)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QDir().mkpath(folder);
    restrictFolder(folder);
    QSaveFile file(filePath);
    // The temporary file takes the old file's permissions, or the umask's for a new one; it is
    // narrowed before the first byte goes in, and the final file once more after the rename.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerFile)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("Cannot write the local store %1: %2")
            .arg(filePath, file.errorString());
    }
    if (!QFile::setPermissions(filePath, ownerFile))
        qCWarning(lcStore) << "Cannot make the store private:" << filePath;
    return {};
}

} // namespace

struct PreferenceStore::Documents
{
    // What readers see: the document as last written to disk.
    json shown = json::object();
    // The writer thread's own copy of the document on disk, touched only by that thread: each
    // change is applied to it in order, so a change never carries an earlier one that failed.
    json onDisk = json::object();
};

struct PreferenceStore::Saved
{
    json document;
    QString error;
};

PreferenceStore::PreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
    , m_documents(std::make_unique<Documents>())
{
    m_writer.setMaxThreadCount(1);
}

PreferenceStore::~PreferenceStore()
{
    *m_alive = false;
    m_writer.waitForDone();
}

QCoro::Task<std::unique_ptr<PreferenceStore>>
PreferenceStore::open(QString filePath, std::shared_ptr<const Clock> clock)
{
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(filePath));
    auto loading = QtConcurrent::run(
        &store->m_writer, loadFile, filePath, SystemClock::orDefault(std::move(clock)));
    Loaded loaded = co_await loading;
    if (!loaded.error.isEmpty())
        throw Failure(loaded.error);
    // No write can be queued yet, so the writer's copy is set here safely.
    store->m_documents->onDisk = loaded.document;
    store->m_documents->shown = std::move(loaded.document);
    store->m_recoveryNote = std::move(loaded.recoveryNote);
    store->m_writeRefusal = std::move(loaded.writeRefusal);
    co_return store;
}

bool PreferenceStore::contains(const std::string &key) const
{
    return m_documents->shown.contains(key);
}

json PreferenceStore::value(const std::string &key) const
{
    const json &document = m_documents->shown;
    const auto it = document.find(key);
    return it == document.end() ? json() : *it;
}

// Each change is named before it is awaited: GCC 12 destroys the temporaries of an expression
// holding co_await twice.
QCoro::Task<> PreferenceStore::write(const std::string &key, json value)
{
    Change change = [key, value = std::move(value)](json &document) { document[key] = value; };
    auto applying = apply(std::move(change));
    co_await applying;
}

QCoro::Task<> PreferenceStore::remove(const std::string &key)
{
    Change change = [key](json &document) { document.erase(key); };
    auto applying = apply(std::move(change));
    co_await applying;
}

QCoro::Task<> PreferenceStore::erase()
{
    Change change = [](json &document) { document = json::object(); };
    auto applying = apply(std::move(change));
    co_await applying;
}

PreferenceStore::Saved PreferenceStore::saveChanged(const Change &change)
{
    json next = m_documents->onDisk;
    change(next);
    const std::string text = next.dump(2);
    Saved saved;
    saved.error
        = saveFile(m_filePath, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (saved.error.isEmpty()) {
        m_documents->onDisk = std::move(next);
        saved.document = m_documents->onDisk;
    }
    return saved;
}

QCoro::Task<> PreferenceStore::apply(Change change)
{
    // The single writer thread runs the changes in the order they were made, each on the
    // document the previous ones left on disk.
    if (!m_writeRefusal.isEmpty())
        throw Failure(m_writeRefusal);
    const quint64 ticket = ++m_submitted;
    const std::shared_ptr<bool> alive = m_alive;
    auto saving = QtConcurrent::run(
        &m_writer, [this, change = std::move(change)] { return saveChanged(change); });
    Saved saved = co_await saving;
    if (!saved.error.isEmpty())
        throw Failure(saved.error);
    if (!*alive)
        co_return;
    // Completions can reach this thread out of order; an older document never replaces a newer.
    if (ticket > m_shown) {
        m_shown = ticket;
        m_documents->shown = std::move(saved.document);
    }
}

} // namespace corvane::core
