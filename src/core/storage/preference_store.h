#pragma once

#include "core/app/clock.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QThreadPool>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>

namespace corvane::core {

// One JSON document of named values, kept in memory and written to disk atomically (a
// temporary file, flushed, then renamed over the old one), so a crash or a full disk never
// leaves a half-written store. Writes go to disk in the order they were made, and a change
// shows in memory only once it is on disk: a failed write leaves the document as it was.
//
// The file is readable by its owner only (0600) and so is its folder (0700), which the store
// takes as its own; both are set again on opening and on every write.
class PreferenceStore final
{
public:
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Reads the store off the UI thread. A file that cannot be read as a JSON object is kept
    // aside under a timestamped name and the store starts empty; recoveryNote() then says so.
    // When it cannot be moved aside, the store starts empty and refuses every write, so the
    // file is never replaced; recoveryNote() says that too. The clock names the kept-aside
    // file; without one it is the system's.
    static QCoro::Task<std::unique_ptr<PreferenceStore>>
    open(QString filePath, std::shared_ptr<const Clock> clock = {});

    const QString &filePath() const { return m_filePath; }
    const QString &recoveryNote() const { return m_recoveryNote; }
    // False when the file could be neither read nor kept aside.
    bool isWritable() const { return m_writeRefusal.isEmpty(); }

    bool contains(const std::string &key) const;
    // The value under the key, or null when absent.
    nlohmann::ordered_json value(const std::string &key) const;

    // Each completes once the new document is on disk; a failed disk write fails it and
    // changes nothing, as does any write to a store that is not writable.
    QCoro::Task<> write(const std::string &key, nlohmann::ordered_json value);
    QCoro::Task<> remove(const std::string &key);
    QCoro::Task<> erase();

private:
    using Change = std::function<void(nlohmann::ordered_json &)>;
    struct Documents;
    struct Saved;

    explicit PreferenceStore(QString filePath);
    QCoro::Task<> apply(Change change);
    Saved saveChanged(const Change &change);

    QString m_filePath;
    QString m_recoveryNote;
    QString m_writeRefusal;
    // Kept behind a pointer so that the JSON library stays out of this header.
    std::unique_ptr<Documents> m_documents;
    quint64 m_submitted = 0;
    quint64 m_shown = 0;
    // A write can end after the store is gone; it must then leave the memory it had alone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QThreadPool m_writer;
};

} // namespace corvane::core
