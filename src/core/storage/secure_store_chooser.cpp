#include "core/storage/secure_store_chooser.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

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
    // The wait ends on this timer: at the time-out, or at once when the job finishes. The job
    // deletes itself when it is done, so nothing here may wait on the job object itself.
    QTimer wake;
    wake.setSingleShot(true);
    auto outcome = std::make_shared<std::optional<QKeychain::Error>>();
    auto message = std::make_shared<QString>();
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QStringLiteral("corvane_keyring_probe"));
    QObject::connect(
        job, &QKeychain::Job::finished, &wake, [outcome, message, &wake](QKeychain::Job *done) {
            *outcome = done->error();
            *message = done->errorString();
            wake.start(0);
        });
    wake.start(m_probeTimeout);
    job->start();
    co_await wake;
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
