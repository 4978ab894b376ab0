/*
 * Decides for a whole text at once between two encodings: one malformed sequence anywhere makes
 * DecodeTextUtf8 read every byte as Windows-1252. IsValidUtf8 is that test, and AppendUtf8 writes
 * the converted characters.
 */
#include "platform/text/TextDecodingUtf8.h"

#include <cstdint>

namespace pennant {

namespace {

// Windows-1252 characters 0x80 to 0x9F; unassigned ones keep their own value.
constexpr std::uint16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Covers code points up to U+FFFF, enough for the table above and the Latin-1 range. 0x20AC goes
// out as E2 82 AC.
void AppendUtf8(std::string &out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80
            // to BF cannot start a character; all of these end in the last branch.
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > n)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (cc & 0x3F);
        }
        // The first byte alone cannot rule these out: E0 80 80 decodes to 0, an overlong form, and
        // ED A0 80 to the surrogate D800.
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string DecodeTextUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes)) {
        constexpr std::string_view Bom = "\xEF\xBB\xBF";
        if (bytes.substr(0, Bom.size()) == Bom)
            bytes.remove_prefix(Bom.size());
        return std::string(bytes);
    }
    std::string out;
    // Only a first estimate; the string grows when many characters need two or three bytes.
    out.reserve(bytes.size() + bytes.size() / 2);
    // One byte is one character here. From A0 up the byte equals its code point, so E9 goes out as
    // C3 A9.
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, Cp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

} // namespace pennant
