#pragma once

#include <QString>

namespace lanshi {

/// An Argon2id hash of a password in libsodium's text form (salt and limits included).
/// Empty when hashing failed (out of memory).
QString HashPassword(const QString& password);

/// True when the password matches the stored hash; letter case counts.
bool VerifyPassword(const QString& storedHash, const QString& password);

} // namespace lanshi
