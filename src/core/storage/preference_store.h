#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <memory>

namespace corvane::core {

// One JSON document of named values, kept in memory and written to disk atomically (a
// temporary file, flushed, then renamed over the old one), so a crash or a full disk never
// leaves a half-written store. Writes go to disk in the order they were made.
class PreferenceStore final
{
public:
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Reads the store off the UI thread. A file that cannot be read as a JSON object is kept
    // aside under a timestamped name and the store starts empty; recoveryNote() then says so.
    static QCoro::Task<std::unique_ptr<PreferenceStore>> open(QString filePath);

    const QString &filePath() const { return m_filePath; }
    const QString &recoveryNote() const { return m_recoveryNote; }

    bool contains(const std::string &key) const;
    // The value under the key, or null when absent.
    nlohmann::ordered_json value(const std::string &key) const;

    // Each completes once the new document is on disk; a failed disk write fails it.
    QCoro::Task<> write(const std::string &key, nlohmann::ordered_json value);
    QCoro::Task<> remove(const std::string &key);
    QCoro::Task<> erase();

private:
    explicit PreferenceStore(QString filePath);
    QCoro::Task<> persist();

    QString m_filePath;
    QString m_recoveryNote;
    nlohmann::ordered_json m_document = nlohmann::ordered_json::object();
    QThreadPool m_writer;
};

} // namespace corvane::core
