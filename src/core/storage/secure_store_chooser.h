#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::core {

// Decides once per run where secrets are kept: in the desktop's keyring when one answers, in
// Corvane's own vault file otherwise. The decision is remembered in a small file next to the
// vault ("keyring" or "vault"), so that a keyring that is only slow one day never sends the
// user to a new, empty vault: the secrets, the sign-in token among them, stay where they are.
class SecureStoreChooser final
{
public:
    enum class Choice {
        keychain,
        vaultFile,
        // The secrets are in the keyring, but it did not answer, not even on a second try.
        keychainNotAnswering,
    };

    // `vaultPath` is where the vault file is or would be; `service` is the keychain service the
    // probe reads from. `storePath` is the local store, which tells an installation from before
    // the remembered choice that kept its secrets in the keyring.
    explicit SecureStoreChooser(QString vaultPath,
                                QString service = QStringLiteral("Corvane settings"),
                                std::chrono::milliseconds probeTimeout = std::chrono::seconds(10),
                                QString storePath = {});

    // An existing vault file is kept: the secrets saved in it would be lost to the user if a
    // keyring that appeared since were used instead (moving them is the user's choice, see
    // SecretsMover). A remembered keyring outranks a vault file left from before the choice was
    // remembered. Once the keyring held the secrets, no answer from it never leads to the vault:
    // it is asked again, then reported.
    QCoro::Task<Choice> choose() const;

    // Reads an entry that is never written: an answer, found or not, means the keyring is there.
    QCoro::Task<bool> keychainAnswers() const;

    // The remembered choice, if any.
    std::optional<Choice> rememberedChoice() const;
    QString markerPath() const;
    // Writes the choice down; also how a move of the secrets to the other store switches over.
    // False when the marker cannot be written.
    bool remember(Choice choice) const;

    // Whether the user chose to keep the vault file when offered to move it to the keyring.
    bool keyringOfferDeclined() const;
    // Remembers the vault with that decision.
    bool declineKeyringOffer() const;

    // Whether the user asked to move the secrets from the keyring to the vault file at the
    // next start.
    bool vaultMovePending() const;
    // Remembers that request; only while the keyring holds the secrets. False otherwise or when
    // the marker cannot be written.
    bool requestVaultMove() const;
    // Forgets the request, the keyring staying in use.
    bool clearVaultMove() const;

private:
    QList<QByteArray> markerLines() const;
    bool writeMarker(const QByteArray &text) const;
    bool storeHasKeyringSecrets() const;

    QString m_vaultPath;
    QString m_service;
    std::chrono::milliseconds m_probeTimeout;
    QString m_storePath;
};

} // namespace corvane::core
