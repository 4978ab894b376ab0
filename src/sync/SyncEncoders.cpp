/*
 * Turns text into the forms the online exchanges expect: percent-encoded bytes, an upper-case
 * digest and round codes translated through one table. The two round functions search the same
 * pairs from opposite sides, so a pair added to the table works in both directions. Nothing is
 * kept between calls.
 */
#include "sync/SyncEncoders.h"

#include <QCryptographicHash>

#include <array>
#include <utility>

namespace pennant::sync {

namespace {

bool keptAsIs(unsigned char byte)
{
    if (byte < 32 || byte >= 128)
        return false;
    switch (byte) {
    case ' ':
    case '#':
    case '%':
    case '&':
    case '*':
    case '+':
    case '/':
    case ';':
    case '=':
        return false;
    default:
        return true;
    }
}

// Association code, federation code.
constexpr std::array<std::pair<const char *, const char *>, 6> RoundCodes{{
    {"R256", "L256"},
    {"R128", "L128"},
    {"R64", "L64"},
    {"R32", "L32"},
    {"R16", "L16"},
    {"QF", "L8"},
}};

} // namespace

QString UrlEncode(const QByteArray &bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Room for the worst case, in which every byte grows to three characters.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // In UTF-8 "é" is the two bytes C3 and A9 and so becomes "%C3%A9". The cast to unsigned
        // keeps such bytes from being negative, which would spoil the shift used as an index
        // below.
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            out.append(c);
        } else {
            out.append('%');
            out.append(Hex[byte >> 4]);
            out.append(Hex[byte & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

QString UrlEncode(const QString &text)
{
    return UrlEncode(text.toUtf8());
}

QString MD5Text(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString TavrixRoundCode(const QString &code)
{
    const QString upper = code.toUpper();
    for (const auto &[local, federation] : RoundCodes)
        if (upper == QLatin1String(local))
            return QString::fromLatin1(federation);
    return upper;
}

QString LocalRoundCode(const QString &code)
{
    const QString upper = code.toUpper();
    for (const auto &[local, federation] : RoundCodes)
        if (upper == QLatin1String(federation))
            return QString::fromLatin1(local);
    return upper;
}

} // namespace pennant::sync
