/*
 * Hashes and verifies passwords through libsodium's crypto_pwhash string functions at the
 * interactive limits.
 */
#include "core/auth/PasswordHash.h"

#include <sodium.h>

namespace lanshi {

namespace {
bool ensureSodium()
{
    // sodium_init runs only on the first call; a failed start is remembered, and every later call
    // then returns empty or false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString HashPassword(const QString& password)
{
    if (!ensureSodium())
        return {};
    const QByteArray utf8 = password.toUtf8();
    // Receives the NUL-terminated hash string, read back through fromLatin1.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    if (!ensureSodium() || storedHash.isEmpty())
        return false;
    const QByteArray hash = storedHash.toLatin1();
    // A text this long cannot fit the NUL-terminated form the verify call reads, so it is rejected
    // before the call.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace lanshi
