/*
 * Turns passwords into salted digests for storage and checks typed passwords against stored
 * values. A stored value is first parsed as the current form, and its own salt and iteration count
 * are used to derive the digest again for comparison. Only a value that does not parse is tried as
 * an old SHA-1 digest. Hashing and checking share one derivation, so a change to it makes existing
 * digests stop matching.
 */
#include "maintenance/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

namespace pennant {

namespace {

const QString Prefix = QStringLiteral("PBKDF2-SHA256");
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;
// The count is read from the stored text, so this bounds the time one check can take.
constexpr int MaxIterations = 10'000'000;

// Lower-casing happens here, for new digests and checks alike, so callers pass the password as
// typed: "Secret" and "SECRET" derive the same bytes for one salt.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toLower().toUtf8(), salt,
                                              iterations, DigestBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of each pair of bytes; it stays 0 only if all pairs are equal.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

// Accepts exactly four parts between "$" signs and gives nullopt for anything else, which
// VerifyPassword takes as the sign to try the old form.
std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0].compare(Prefix, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    bool ok = false;
    Parsed p;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > MaxIterations)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The salt may have any length but zero, since the derivation takes it as stored; the digest
    // must have the 32 bytes that derive produces.
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != DigestBytes)
        return std::nullopt;
    p.salt = salt.decoded;
    p.digest = digest.decoded;
    return p;
}

bool isHex40(const QString &s)
{
    if (s.size() != 40)
        return false;
    for (QChar c : s)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
    return true;
}

} // namespace

QString HashPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray digest = derive(password, salt, PasswordHashIterations);
    return Prefix + QLatin1Char('$') + QString::number(PasswordHashIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest.toBase64());
}

QString LegacySha1Digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

bool IsCurrentPasswordHash(const QString &stored)
{
    return parse(stored).has_value();
}

PasswordCheck VerifyPassword(const QString &password, const QString &stored)
{
    // Uses the stored iteration count, not PasswordHashIterations, so raising that constant leaves
    // existing digests valid. A value that parses is settled here and never reaches the SHA-1
    // test.
    if (const auto p = parse(stored))
        return sameBytes(derive(password, p->salt, p->iterations), p->digest) ? PasswordCheck::Match
                                                                               : PasswordCheck::Wrong;
    const QString legacy = stored.trimmed();
    // LegacySha1Digest keeps the case of its text, so the password is lower-cased here; the stored
    // digits are raised to match its upper-case output.
    if (isHex40(legacy) &&
        sameBytes(LegacySha1Digest(password.toLower()).toLatin1(), legacy.toUpper().toLatin1()))
        return PasswordCheck::LegacyMatch;
    return PasswordCheck::Wrong;
}

} // namespace pennant
