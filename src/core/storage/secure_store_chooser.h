#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace corvane::core {

// Decides once per run where secrets are kept: in the desktop's keyring when one answers, in
// Corvane's own vault file otherwise.
class SecureStoreChooser final
{
public:
    enum class Choice { keychain, vaultFile };

    // `vaultPath` is where the vault file is or would be; `service` is the keychain service the
    // probe reads from.
    explicit SecureStoreChooser(QString vaultPath,
                                QString service = QStringLiteral("Corvane settings"),
                                std::chrono::milliseconds probeTimeout = std::chrono::seconds(10));

    // An existing vault file is kept: the secrets saved in it would be lost to the user if a
    // keyring that appeared since were used instead.
    QCoro::Task<Choice> choose() const;

    // Reads an entry that is never written: an answer, found or not, means the keyring is there.
    QCoro::Task<bool> keychainAnswers() const;

private:
    QString m_vaultPath;
    QString m_service;
    std::chrono::milliseconds m_probeTimeout;
};

} // namespace corvane::core
