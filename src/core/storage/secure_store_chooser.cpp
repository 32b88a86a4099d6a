#include "core/storage/secure_store_chooser.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcStoreChoice, "corvane.storage.secure")

namespace corvane::core {

namespace {

const QByteArray keyringWord = QByteArrayLiteral("keyring");
const QByteArray vaultWord = QByteArrayLiteral("vault");
// A second line: the user chose to keep the vault file when offered the keyring.
const QByteArray keepVaultWord = QByteArrayLiteral("keep-vault");
// A second line: the user asked to move the keyring's secrets to the vault file.
const QByteArray moveToVaultWord = QByteArrayLiteral("move-to-vault");
// Far more than either word.
constexpr qint64 largestMarker = 64;
// A store written while the keyring held the secrets: records point at secrets kept elsewhere,
// or a user was signed in, whose token is a secret too.
const QByteArray secretMarkerText = QByteArrayLiteral("\"@vault\"");
const QByteArray signedInText = QByteArrayLiteral("\"user_data\"");
constexpr qint64 largestStoreRead = 64 * 1024 * 1024;

} // namespace

SecureStoreChooser::SecureStoreChooser(QString vaultPath,
                                       QString service,
                                       std::chrono::milliseconds probeTimeout,
                                       QString storePath)
    : m_vaultPath(std::move(vaultPath))
    , m_service(std::move(service))
    , m_probeTimeout(probeTimeout)
    , m_storePath(std::move(storePath))
{}

QString SecureStoreChooser::markerPath() const
{
    return QFileInfo(m_vaultPath).absolutePath() + QStringLiteral("/secure-store");
}

QList<QByteArray> SecureStoreChooser::markerLines() const
{
    QFile file(markerPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.read(largestMarker).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    return lines;
}

std::optional<SecureStoreChooser::Choice> SecureStoreChooser::rememberedChoice() const
{
    const QList<QByteArray> lines = markerLines();
    if (lines.isEmpty())
        return std::nullopt;
    const QByteArray &word = lines.first();
    if (word == keyringWord)
        return Choice::keychain;
    if (word == vaultWord)
        return Choice::vaultFile;
    return std::nullopt;
}

bool SecureStoreChooser::keyringOfferDeclined() const
{
    return markerLines().contains(keepVaultWord);
}

bool SecureStoreChooser::declineKeyringOffer() const
{
    return writeMarker(vaultWord + '\n' + keepVaultWord + '\n');
}

bool SecureStoreChooser::vaultMovePending() const
{
    return rememberedChoice() == Choice::keychain && markerLines().contains(moveToVaultWord);
}

bool SecureStoreChooser::requestVaultMove() const
{
    if (rememberedChoice() != Choice::keychain)
        return false;
    return writeMarker(keyringWord + '\n' + moveToVaultWord + '\n');
}

bool SecureStoreChooser::clearVaultMove() const
{
    if (!vaultMovePending())
        return true;
    return writeMarker(keyringWord + '\n');
}

bool SecureStoreChooser::remember(Choice choice) const
{
    if (choice == Choice::keychainNotAnswering)
        return false;
    if (rememberedChoice() == choice)
        return true;
    return writeMarker((choice == Choice::keychain ? keyringWord : vaultWord) + '\n');
}

bool SecureStoreChooser::writeMarker(const QByteArray &text) const
{
    QSaveFile file(markerPath());
    const bool written
        = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!written)
        qCWarning(lcStoreChoice).noquote()
            << "cannot remember where the secrets are kept:" << file.errorString();
    return written;
}

bool SecureStoreChooser::storeHasKeyringSecrets() const
{
    if (m_storePath.isEmpty())
        return false;
    QFile file(m_storePath);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(largestStoreRead);
    return text.contains(secretMarkerText) || text.contains(signedInText);
}

QCoro::Task<SecureStoreChooser::Choice> SecureStoreChooser::choose() const
{
    const std::optional<Choice> remembered = rememberedChoice();
    // A vault file beside a keyring marker is left over from before the choice was remembered:
    // the keyring stays in use, and the caller offers to move the file's entries into it.
    if (remembered == Choice::vaultFile || (!remembered && QFile::exists(m_vaultPath))) {
        qCInfo(lcStoreChoice) << "secrets stay in the vault file";
        if (QFile::exists(m_vaultPath))
            remember(Choice::vaultFile);
        co_return Choice::vaultFile;
    }
    const bool keyringHeldSecrets
        = remembered == Choice::keychain || (!remembered && storeHasKeyringSecrets());
    auto probing = keychainAnswers();
    bool answers = co_await probing;
    if (!answers && keyringHeldSecrets) {
        // A keyring started with the session may still be on its way.
        qCInfo(lcStoreChoice) << "the keyring holds the secrets; asking it once more";
        auto probingAgain = keychainAnswers();
        answers = co_await probingAgain;
    }
    if (answers) {
        qCInfo(lcStoreChoice) << "secrets go to the keyring";
        remember(Choice::keychain);
        co_return Choice::keychain;
    }
    if (keyringHeldSecrets) {
        qCWarning(lcStoreChoice) << "the keyring that holds the secrets does not answer";
        co_return Choice::keychainNotAnswering;
    }
    // Remembered only once the vault file exists: until a secret is kept, a keyring that
    // answers at a later start is still taken.
    qCInfo(lcStoreChoice) << "no keyring answers: secrets go to the vault file";
    co_return Choice::vaultFile;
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
