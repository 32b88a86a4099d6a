#include "core/storage/secure_store_chooser.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcStoreChoice, "corvane.storage.secure")

namespace corvane::core {

SecureStoreChooser::SecureStoreChooser(QString vaultPath,
                                       QString service,
                                       std::chrono::milliseconds probeTimeout)
    : m_vaultPath(std::move(vaultPath))
    , m_service(std::move(service))
    , m_probeTimeout(probeTimeout)
{}

QCoro::Task<SecureStoreChooser::Choice> SecureStoreChooser::choose() const
{
    if (QFile::exists(m_vaultPath)) {
        qCInfo(lcStoreChoice) << "secrets stay in the vault file";
        co_return Choice::vaultFile;
    }
    auto probing = keychainAnswers();
    const bool answers = co_await probing;
    qCInfo(lcStoreChoice) << (answers ? "secrets go to the keyring"
                                      : "no keyring answers: secrets go to the vault file");
    co_return answers ? Choice::keychain : Choice::vaultFile;
}

QCoro::Task<bool> SecureStoreChooser::keychainAnswers() const
{
    // The job deletes itself once it finishes, also when that is after the time-out.
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QStringLiteral("corvane_keyring_probe"));
    auto outcome = std::make_shared<std::optional<QKeychain::Error>>();
    auto message = std::make_shared<QString>();
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, message](QKeychain::Job *done) {
        *outcome = done->error();
        *message = done->errorString();
    });
    job->start();
    if (!*outcome) {
        auto finished = qCoro(job, &QKeychain::Job::finished, m_probeTimeout);
        co_await finished;
    }
    if (!*outcome) {
        qCWarning(lcStoreChoice) << "the keyring did not answer in time";
        co_return false;
    }
    switch (**outcome) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
    // A keyring that is there but locked or refusing is still the user's keyring: it asks
    // them to unlock it when a secret is needed.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        co_return true;
    default:
        qCInfo(lcStoreChoice).noquote() << "keyring unavailable:" << *message;
        co_return false;
    }
}

} // namespace corvane::core
