#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace corvane::core {

// The app PIN is kept only as a salted Argon2id verifier: whoever reads the store learns
// neither the PIN nor anything about the key that scrambles server passwords. Hashing costs a
// fraction of a second and tens of megabytes, so both operations run off the UI thread.
class PinVerifier final
{
public:
    PinVerifier() = delete;

    // Four to six ASCII digits; other digits (Arabic-Indic, full-width ...) are refused, as
    // nobody could type them again on another keyboard.
    static bool isValidPin(const QString &pin);

    // The encoded verifier ("$argon2id$..."), with its own random salt and cost. Fails when
    // the machine cannot give the memory.
    static QCoro::Task<QString> makeVerifier(QString pin);

    // Whether the PIN matches the verifier, compared in constant time. An empty or damaged
    // verifier matches nothing.
    static QCoro::Task<bool> matches(QString pin, QString verifier);
};

} // namespace corvane::core
