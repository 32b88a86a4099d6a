/*
 * Validates PINs and hashes and checks them with libsodium's crypto_pwhash string functions. Each
 * hash runs on a QtConcurrent thread that the coroutine awaits. makeVerifier throws a Failure when
 * hashing fails, whereas matches reports any failure as false.
 */
#include "core/settings/pin_verifier.h"

#include "core/app/failure.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

#include <algorithm>

namespace corvane::core {

bool PinVerifier::isValidPin(const QString &pin)
{
    // size() counts UTF-16 units. Example: "123" and "12a4" fail, while "0042" passes.
    return pin.size() >= 4 && pin.size() <= 6 && std::all_of(pin.cbegin(), pin.cend(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

QCoro::Task<QString> PinVerifier::makeVerifier(QString pin)
{
    auto hashing = QtConcurrent::run([pin = pin.toUtf8()] {
        // sodium_init may be called on every run. It returns 1 when already initialized and a
        // negative value only on failure.
        if (sodium_init() < 0)
            return QString();
        // Zero-filled so the encoded result is NUL-terminated.
        char encoded[crypto_pwhash_STRBYTES] = {};
        if (crypto_pwhash_str(encoded,
                              pin.constData(),
                              static_cast<unsigned long long>(pin.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0)
            return QString();
        // The encoded verifier is plain ASCII, so Latin-1 decoding keeps it intact.
        return QString::fromLatin1(encoded);
    });
    QString verifier = co_await hashing;
    // An empty result stands for either failure inside the thread.
    if (verifier.isEmpty())
        throw Failure(QStringLiteral("Not enough memory to protect the PIN"));
    co_return verifier;
}

QCoro::Task<bool> PinVerifier::matches(QString pin, QString verifier)
{
    if (verifier.isEmpty())
        co_return false;
    // The verifier is turned back into bytes with Latin-1, mirroring how makeVerifier decoded it.
    auto checking = QtConcurrent::run([pin = pin.toUtf8(), verifier = verifier.toLatin1()] {
        if (sodium_init() < 0)
            return false;
        // The verify call compares in constant time; it needs the verifier NUL-terminated,
        // which QByteArray's data is.
        return crypto_pwhash_str_verify(verifier.constData(),
                                        pin.constData(),
                                        static_cast<unsigned long long>(pin.size()))
               == 0;
    });
    const bool ok = co_await checking;
    co_return ok;
}

} // namespace corvane::core
