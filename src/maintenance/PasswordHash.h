#pragma once
// Program users' passwords as table USERS keeps them (column Password_).
//
// Passwords match without regard to case: the password is lower-cased before
// it is hashed or checked. What is stored is a salted PBKDF2-SHA256 digest:
//
//     "PBKDF2-SHA256$" iterations "$" salt "$" digest
//
// with the salt (16 random bytes) and the digest (32 bytes) in base64; about
// 95 characters in all. Older databases hold the SHA-1 digest of the
// lower-cased password as 40 hexadecimal digits; such a value is still
// accepted (VerifyPassword reports it as legacy) and the caller replaces it by
// the new form at the next successful sign-in.

#include <QString>

namespace pennant {

// The longest user id and password a person can type.
inline constexpr int MaxUserIdLength = 8;
inline constexpr int MaxPasswordLength = 16;

// The PBKDF2 work factor of new digests.
inline constexpr int PasswordHashIterations = 60000;

// The stored form of Password (lower-cased first), with a new random salt.
QString HashPassword(const QString &password);

enum class PasswordCheck {
    Wrong,       // does not match (or the stored value is no digest at all)
    Match,       // matches a digest of the current form
    LegacyMatch, // matches an old SHA-1 digest: store HashPassword(password) now
};

// Checks Password (lower-cased first) against a stored value of either form.
PasswordCheck VerifyPassword(const QString &password, const QString &stored);

// The old digest: SHA-1 of the text's UTF-8 bytes as 40 upper-case
// hexadecimal digits (no lower-casing here).
QString LegacySha1Digest(const QString &text);

// True when Stored is of the current form (whatever its work factor).
bool IsCurrentPasswordHash(const QString &stored);

} // namespace pennant
