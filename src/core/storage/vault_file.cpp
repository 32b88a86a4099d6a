/*
 * Keeps saved secrets in one encrypted file. The first operation of a run goes through
 * ensureUnlocked, which asks for the master password through Dialogs, derives an Argon2id key on a
 * worker thread, and either opens the existing file or makes a new one. The decrypted sections
 * then live in m_sections. Every change builds a changed copy and hands it to save, which encrypts
 * it under a fresh nonce and replaces the file atomically before the copy becomes current. A file
 * that fails to parse, or fails to decrypt under a key whose check value matches, is renamed aside
 * and a new vault is made in its place.
 */
#include "core/storage/vault_file.h"

#include "core/app/dialogs.h"
#include "core/app/failure.h"
#include "core/app/system_clock.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <sodium.h>

Q_LOGGING_CATEGORY(lcVault, "corvane.storage.vault")

namespace corvane::core {

namespace {

// The file: magic, format version, the key derivation's cost and salt, a check value of the
// key, the nonce, the length of the ciphertext, then the ciphertext. Everything before the
// ciphertext is authenticated with it, so a changed cost or salt is found out like a changed
// byte of the secrets.
const QByteArray magic = QByteArrayLiteral("CORVAULT");
// Any other value in the byte after the magic makes parse reject the file as damaged.
constexpr char formatVersion = 1;
constexpr qsizetype saltSize = crypto_pwhash_SALTBYTES;
constexpr qsizetype checkSize = 16;
constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype keySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// With libsodium's 16-byte salt and 24-byte nonce this is 8 + 1 + 8 + 8 + 16 + 16 + 24 + 8 = 89
// bytes. The ciphertext therefore starts at offset 89, and the smallest valid file, an empty
// plaintext plus its 16-byte tag, is 105 bytes.
constexpr qsizetype headerSize = 8 + 1 + 8 + 8 + saltSize + checkSize + nonceSize + 8;

// The check value tells a wrong master password from a damaged file: both make the
// decryption fail, but only a damaged file has a check value that matches the key.
const QByteArray checkContext = QByteArrayLiteral("corvane vault key check");

// What parse reads out of a file. header keeps the raw leading bytes, so decrypt authenticates
// exactly what was on disk rather than a re-encoding of it.
struct Layout
{
    VaultFile::KdfCost cost;
    QByteArray salt;
    QByteArray check;
    QByteArray nonce;
    QByteArray header;
    QByteArray ciphertext;
};

const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

// Every number in the header takes eight little-endian bytes, whatever the machine's byte order.
void appendNumber(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

quint64 numberAt(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint64>(in.constData() + at);
}

// Fills the buffer from libsodium's random source; used for each salt and each nonce.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    randombytes_buf(bytes.data(), static_cast<size_t>(size));
    return bytes;
}

// A keyed BLAKE2b hash of a fixed context string, with the derived key as the hash key. It is the
// same every time for the same key, so unlock can compare it before trying to decrypt.
QByteArray keyCheck(const SecretBytes &key)
{
    QByteArray check(checkSize, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(check.data()),
                       checkSize,
                       bytesOf(checkContext),
                       static_cast<unsigned long long>(checkContext.size()),
                       key.data(),
                       key.size());
    return check;
}

// The field order here must match the offsets read in parse. The result is both written to disk
// and passed to the cipher as associated data.
QByteArray headerOf(const VaultFile::KdfCost &cost,
                    const QByteArray &salt,
                    const QByteArray &check,
                    const QByteArray &nonce,
                    quint64 ciphertextSize)
{
    QByteArray header = magic;
    header.append(formatVersion);
    appendNumber(header, cost.opsLimit);
    appendNumber(header, cost.memLimit);
    header.append(salt).append(check).append(nonce);
    appendNumber(header, ciphertextSize);
    return header;
}

bool costIsSane(const VaultFile::KdfCost &cost)
{
    // A damaged header must not make the program spend minutes or gigabytes on one guess.
    return cost.opsLimit >= crypto_pwhash_OPSLIMIT_MIN
           && cost.opsLimit <= crypto_pwhash_OPSLIMIT_SENSITIVE
           && cost.memLimit >= crypto_pwhash_MEMLIMIT_MIN
           && cost.memLimit <= crypto_pwhash_MEMLIMIT_SENSITIVE;
}

// Returns nothing when the file is too short, has another magic or version, declares an
// out-of-range cost, or declares a length that differs from what follows the header. unlock treats
// each of these as damage and sets the file aside.
std::optional<Layout> parse(const QByteArray &file)
{
    if (file.size() < headerSize + tagSize || !file.startsWith(magic)
        || file.at(magic.size()) != formatVersion)
        return std::nullopt;
    Layout layout;
    // With libsodium's sizes the costs sit at offsets 9 and 17, the salt at 25, the check at 41,
    // the nonce at 57 and the length at 81.
    qsizetype at = magic.size() + 1;
    layout.cost.opsLimit = numberAt(file, at);
    layout.cost.memLimit = numberAt(file, at + 8);
    at += 16;
    layout.salt = file.mid(at, saltSize);
    at += saltSize;
    layout.check = file.mid(at, checkSize);
    at += checkSize;
    layout.nonce = file.mid(at, nonceSize);
    at += nonceSize;
    const quint64 declared = numberAt(file, at);
    // A file cut short (or grown) is damaged, not locked with another password.
    if (!costIsSane(layout.cost) || declared != static_cast<quint64>(file.size() - headerSize))
        return std::nullopt;
    layout.header = file.left(headerSize);
    layout.ciphertext = file.mid(headerSize);
    return layout;
}

// Fails, without saying why, when the tag does not verify (wrong key, changed header or changed
// ciphertext) or when the plaintext is not a JSON object.
std::optional<QJsonObject> decrypt(const Layout &layout, const SecretBytes &key)
{
    // parse already required at least tagSize bytes of ciphertext, so this size cannot go below
    // zero.
    SecretBytes clear(static_cast<size_t>(layout.ciphertext.size() - tagSize));
    unsigned long long clearSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            clear.data(),
            &clearSize,
            nullptr,
            bytesOf(layout.ciphertext),
            static_cast<unsigned long long>(layout.ciphertext.size()),
            bytesOf(layout.header),
            static_cast<unsigned long long>(layout.header.size()),
            bytesOf(layout.nonce),
            key.data())
        != 0)
        return std::nullopt;
    // fromRawData reads the plaintext where it lies in the SecretBytes buffer instead of copying
    // it into an ordinary array first.
    const auto document = QJsonDocument::fromJson(
        QByteArray::fromRawData(clear.chars(), static_cast<qsizetype>(clearSize)));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

Failure declinedFailure()
{
    return Failure(QStringLiteral(
        "Saved passwords are locked: the master password was not entered. Restart Corvane to "
        "unlock them."));
}

} // namespace

VaultFile::KdfCost VaultFile::KdfCost::standard()
{
    // The key is derived once per run, off the interface thread, so a second of work is
    // affordable; the moderate cost makes every guess at the password of a copied vault file
    // take that second and 256 MiB of memory, where the interactive cost would take a quarter.
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

VaultFile::KdfCost VaultFile::KdfCost::minimal()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

// m_newCost is used only when a new vault is made; an existing file is always opened with the cost
// stored in its header.
VaultFile::VaultFile(QString path,
                     Dialogs &dialogs,
                     KdfCost cost,
                     std::shared_ptr<const Clock> clock,
                     QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_dialogs(dialogs)
    , m_newCost(cost)
    , m_clock(SystemClock::orDefault(std::move(clock)))
{
    // sodium_init returns 1 when libsodium is already initialised and a negative value only on
    // failure, so every VaultFile may call it.
    if (sodium_init() < 0)
        throw Failure(QStringLiteral("The cryptography library could not be initialised"));
}

VaultFile::~VaultFile() = default;

// A missing section, a missing key, or a value that is not a string all read as no value.
QCoro::Task<std::optional<QString>> VaultFile::read(QString section, QString key)
{
    auto unlocking = ensureUnlocked();
    co_await unlocking;
    const auto value = m_sections.value(section).toObject().value(key);
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> VaultFile::write(QString section, QString key, QString value)
{
    auto unlocking = ensureUnlocked();
    co_await unlocking;
    // Changes a copy, so if save throws, m_sections still matches the file on disk.
    auto sections = m_sections;
    auto entries = sections.value(section).toObject();
    entries.insert(key, value);
    sections.insert(section, entries);
    save(sections);
}

QCoro::Task<> VaultFile::remove(QString section, QString key)
{
    auto unlocking = ensureUnlocked();
    co_await unlocking;
    auto sections = m_sections;
    auto entries = sections.value(section).toObject();
    // Removing an absent key writes nothing, so the file is not re-encrypted for no change.
    if (!entries.contains(key))
        co_return;
    entries.remove(key);
    sections.insert(section, entries);
    save(sections);
}

QCoro::Task<QStringList> VaultFile::keys(QString section)
{
    auto unlocking = ensureUnlocked();
    co_await unlocking;
    co_return m_sections.value(section).toObject().keys();
}

QCoro::Task<> VaultFile::removeSection(QString section)
{
    auto unlocking = ensureUnlocked();
    co_await unlocking;
    if (!m_sections.contains(section))
        co_return;
    auto sections = m_sections;
    sections.remove(section);
    save(sections);
}

// Moves m_state from locked to unlocking, then to unlocked or declined. declined lasts for the
// rest of the run. An exception from unlock returns the state to locked, so a later operation asks
// again.
QCoro::Task<> VaultFile::ensureUnlocked()
{
    // The dialog and the key derivation suspend this coroutine; the QPointer shows whether the
    // vault was destroyed meanwhile, in which case no member may be touched.
    QPointer<VaultFile> self(this);
    // Operations started while the dialog is open wait for its answer instead of asking again.
    while (m_state == State::unlocking) {
        auto ended = qCoro(this, &VaultFile::unlockEnded);
        co_await ended;
        if (!self)
            throw Failure(QStringLiteral("Saved passwords were closed"));
    }
    if (m_state == State::unlocked)
        co_return;
    if (m_state == State::declined)
        throw declinedFailure();

    // Set before the first suspension, so operations arriving now wait in the loop above instead
    // of opening a second dialog.
    m_state = State::unlocking;
    bool unlocked = false;
    try {
        auto unlocking = unlock();
        unlocked = co_await unlocking;
    } catch (...) {
        // Waiters are woken whatever happens; with the state back at locked, the first of them to
        // run starts a new attempt.
        if (self) {
            m_state = State::locked;
            Q_EMIT unlockEnded();
        }
        throw;
    }
    if (!self)
        throw Failure(QStringLiteral("Saved passwords were closed"));
    m_state = unlocked ? State::unlocked : State::declined;
    Q_EMIT unlockEnded();
    if (!unlocked)
        throw declinedFailure();
}

// Each pass reads the file anew. An unparseable file is set aside and the pass continues in create
// mode. A wrong password repeats the unlock prompt with a message. A file whose key check matches
// but which does not decrypt is set aside, so the next pass, finding no file, offers to create
// one.
QCoro::Task<bool> VaultFile::unlock()
{
    QPointer<VaultFile> self(this);
    const auto closed = [] { return Failure(QStringLiteral("Saved passwords were closed")); };
    // Carried into the next pass, so the create prompt after a set-aside explains why the old file
    // is gone.
    QString problem;
    for (;;) {
        std::optional<Layout> layout;
        if (QFile::exists(m_path)) {
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly))
                throw Failure(QStringLiteral("The saved passwords in %1 cannot be read: %2")
                                  .arg(QDir::toNativeSeparators(m_path), file.errorString()));
            layout = parse(file.readAll());
            if (!layout)
                problem = setAside();
        }

        MasterPasswordRequest request;
        request.mode
            = layout ? MasterPasswordRequest::Mode::unlock : MasterPasswordRequest::Mode::create;
        request.problem = problem;
        auto asking = m_dialogs.askMasterPassword(request);
        std::optional<QString> password = co_await asking;
        if (!self)
            throw closed();
        if (!password)
            co_return false;

        // No layout means either no file or one just set aside. A new key is derived with a fresh
        // salt, and an empty vault is written at once, so the file exists under the cost it was
        // made with.
        if (!layout) {
            const QByteArray salt = randomBytes(saltSize);
            auto deriving = deriveKey(std::move(*password), salt, m_newCost);
            auto key = co_await deriving;
            if (!self)
                throw closed();
            m_key = std::move(key);
            m_salt = salt;
            m_cost = m_newCost;
            save(QJsonObject());
            qCInfo(lcVault) << "made a new vault file";
            co_return true;
        }

        auto deriving = deriveKey(std::move(*password), layout->salt, layout->cost);
        auto key = co_await deriving;
        if (!self)
            throw closed();
        // sodium_memcmp takes the same time wherever the bytes differ. A mismatch is treated as a
        // wrong password.
        if (sodium_memcmp(keyCheck(*key).constData(), layout->check.constData(), checkSize) != 0) {
            // The file stays as it is: nothing has been written.
            problem = QStringLiteral("The master password is not correct. Try again.");
            continue;
        }
        // The key check matched, so a failure here is taken as a damaged header or ciphertext.
        auto sections = decrypt(*layout, *key);
        if (!sections) {
            problem = setAside();
            continue;
        }
        m_key = std::move(key);
        m_salt = layout->salt;
        m_cost = layout->cost;
        m_sections = std::move(*sections);
        co_return true;
    }
}

// Runs Argon2id on a thread of Qt's global pool. The shared pointers keep the password and key
// buffers alive for the worker even if this coroutine is destroyed before the worker finishes.
QCoro::Task<std::shared_ptr<SecretBytes>>
VaultFile::deriveKey(QString password, QByteArray salt, KdfCost cost)
{
    auto secret = std::make_shared<SecretBytes>(SecretBytes::takeUtf8(password));
    auto key = std::make_shared<SecretBytes>(keySize);
    // Argon2id takes its time and memory on purpose; the interface goes on meanwhile.
    QFuture<bool> deriving = QtConcurrent::run([secret, key, salt, cost] {
        return crypto_pwhash(key->data(),
                             key->size(),
                             secret->chars(),
                             secret->size(),
                             bytesOf(salt),
                             cost.opsLimit,
                             static_cast<size_t>(cost.memLimit),
                             crypto_pwhash_ALG_ARGON2ID13)
               == 0;
    });
    const bool derived = co_await deriving;
    // crypto_pwhash fails when it cannot get the memory the cost asks for, and that is reported
    // here instead of as a wrong password.
    if (!derived)
        throw Failure(QStringLiteral("Not enough memory to open the saved passwords"));
    co_return key;
}

// Renames the unreadable file beside itself with a time stamp and returns the message for the next
// dialog. It throws when the rename fails, which ends unlock.
QString VaultFile::setAside()
{
    const QString stamp = m_clock->now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".unreadable-") + stamp;
    // Two set-asides within the same second get suffixes -2, then -3 and so on, so no earlier copy
    // is replaced.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    // Never written over: whatever is left of the secrets in it stays for the user to rescue.
    if (!QFile::rename(m_path, aside))
        throw Failure(QStringLiteral("The saved passwords in %1 cannot be read, and the file could "
                                     "not be moved aside")
                          .arg(QDir::toNativeSeparators(m_path)));
    qCWarning(lcVault).noquote() << "unreadable vault file kept aside as" << aside;
    return QStringLiteral("The file of saved passwords could not be read and was kept aside as %1. "
                          "Choose a master password for a new one, then enter the passwords of "
                          "your servers again.")
        .arg(QDir::toNativeSeparators(aside));
}

// Needs m_key, m_salt and m_cost, which unlock sets before its first call here.
void VaultFile::save(const QJsonObject &sections)
{
    QByteArray clear = QJsonDocument(sections).toJson(QJsonDocument::Compact);
    // A new random nonce for every save, since the key stays the same for the whole run.
    const QByteArray nonce = randomBytes(nonceSize);
    // The declared length is the plaintext size plus the tag, exactly the ciphertext size that
    // parse compares against.
    const QByteArray header = headerOf(
        m_cost, m_salt, keyCheck(*m_key), nonce, static_cast<quint64>(clear.size() + tagSize));
    QByteArray ciphertext(clear.size() + tagSize, '\0');
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(ciphertext.data()),
                                               &written,
                                               bytesOf(clear),
                                               static_cast<unsigned long long>(clear.size()),
                                               bytesOf(header),
                                               static_cast<unsigned long long>(header.size()),
                                               nullptr,
                                               bytesOf(nonce),
                                               m_key->data());
    // Wipes the serialised plaintext as soon as it is encrypted.
    sodium_memzero(clear.data(), static_cast<size_t>(clear.size()));

    // QSaveFile writes a temporary file and renames it over the vault only on commit, so a failed
    // write leaves the previous file whole.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // Owner-only permissions are set before any byte is written.
    const bool saved = file.open(QIODevice::WriteOnly)
                       && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                       && file.write(header) == header.size()
                       && file.write(ciphertext) == ciphertext.size() && file.commit();
    if (!saved)
        throw Failure(QStringLiteral("Cannot write the saved passwords to %1: %2")
                          .arg(QDir::toNativeSeparators(m_path), file.errorString()));
    // Only what reached the disk counts as stored.
    m_sections = sections;
}

} // namespace corvane::core
