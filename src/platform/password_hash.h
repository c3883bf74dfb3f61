#pragma once
// Passwords the program keeps are stored as salted PBKDF2-HMAC-SHA256
// hashes: "$pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". Values
// written by older versions or by hand are plain text; VerifyPassword
// accepts those too, so that a caller can replace them by a hash.
#include <QString>

namespace lx {

// A new hash of password with a random salt.
QString HashPassword(const QString &password);
// True when stored has the hash form above (and parses).
bool IsPasswordHash(const QString &stored);
// True when typed is the password that stored holds: as a hash, or plain
// (compared in constant time either way).
bool VerifyPassword(const QString &typed, const QString &stored);
// Constant-time equality of two texts (for hashes compared as a whole).
bool SameSecret(const QString &a, const QString &b);

} // namespace lx
