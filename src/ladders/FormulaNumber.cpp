/*
 * Converts between doubles and the number texts of the formula language, without using the locale.
 * parse checks the syntax itself before it lets the standard library convert, and toText writes at
 * most twelve decimals. normaliseFraction gives the value that writing with toText and reading
 * with parse would give, by arithmetic where that is provably the same and through the text
 * otherwise. There is no shared state.
 */
#include "ladders/FormulaNumber.h"

#include <charconv>
#include <string>
#include <system_error>

namespace pennant {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal exponent of the leading significant digit of a syntactically valid
// number ("0.001" -> -3, "12e5" -> 6); only its sign matters to the caller.
long long leadingExponent(const std::string &s)
{
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const size_t intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    const size_t intEnd = i;
    long long exponent = 0;
    bool found = false;
    // The first digit other than 0 decides: in "12" the 1 stands one place above the units, giving
    // 1, and an exponent of 5 makes that 6.
    for (size_t k = intStart; k < intEnd && !found; ++k) {
        if (s[k] != '0') {
            exponent = static_cast<long long>(intEnd - k) - 1;
            found = true;
        }
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (long long position = -1; i < s.size() && isDigit(s[i]); ++i, --position) {
            if (!found && s[i] != '0') {
                exponent = position;
                found = true;
            }
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negative = s[i++] == '-';
        long long written = 0;
        for (; i < s.size(); ++i) {
            // The written exponent stops growing once it has reached a thousand million, so a long
            // row of digits cannot overflow it, while its sign still tells large from small.
            if (written < 1'000'000'000)
                written = written * 10 + (s[i] - '0');
        }
        exponent += negative ? -written : written;
    }
    return exponent;
}

} // namespace

std::optional<double> FormulaNumber::parse(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    if (begin == end)
        return std::nullopt;

    std::string s;
    s.reserve(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        // Refused before the narrowing to char, which could otherwise turn a foreign character
        // into a digit or a sign.
        if (c > 127)
            return std::nullopt;
        s.push_back(c == ',' ? '.' : char(c));
    }

    // sign, digits, optional "." and digits, optional exponent
    size_t i = 0;
    // The syntax is checked by hand because from_chars is more lenient: it would take ".5", "5."
    // and "inf", and would stop quietly at trailing text.
    if (s[i] == '+' || s[i] == '-')
        ++i;
    const size_t intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i == intStart)
        return std::nullopt;
    if (i < s.size() && s[i] == '.') {
        const size_t fracStart = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == fracStart)
            return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == expStart)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    // from_chars accepts a leading "-" but not a "+", so a plus is stepped over.
    const char *first = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The library reports too large and too small alike. "1e-400" has a negative leading
        // exponent and reads as zero; "1e400" gives nothing.
        if (leadingExponent(s) < 0)
            return s[0] == '-' ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

QString FormulaNumber::integerText(long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString FormulaNumber::toText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    char buffer[64];
    // From here on the long long route and the 64-character buffer with twelve decimals are not
    // used.
    if (std::fabs(value) >= 1e15) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    if (value == std::trunc(value))
        return integerText(static_cast<long long>(value));

    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    char *end = result.ptr;
    // trailing zeros go while at least one decimal remains, then a final ".0"
    while (end - buffer > 2 && end[-1] == '0' && end[-2] != '.')
        --end;
    if (end - buffer >= 2 && end[-1] == '0' && end[-2] == '.')
        end -= 2;
    // A tiny negative value such as -1e-13 is written as "-0.000000000000" and trimmed to "-0", so
    // the sign goes too.
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, end - buffer);
}

double FormulaNumber::normaliseFraction(double value, QString *text)
{
    // Below 2048 a double carries more than twelve decimals, so rounding the
    // exact value to twelve decimals and dividing back is what writing and
    // reading the text gives; exact halves are left to the text route.
    if (std::fabs(value) < 2048) {
        const double scaled = value * 1e12;
        const double nearest = std::nearbyint(scaled);
        // The fused multiply-add gives the exact error of the product above, so fraction is the
        // true distance to the nearest whole number, not one blurred by rounding.
        const double error = std::fma(value, 1e12, -scaled);
        const double fraction = (scaled - nearest) + error;
        if (std::fabs(fraction) < 0.4999) {
            // Below 2048 the whole number stays under 2^53 and is exact, as is 1e12, so this
            // single division rounds just as reading the decimal text would.
            const double result = nearest / 1e12;
            return result == 0 ? 0.0 : result;
        }
    }
    QString written = toText(value);
    const double result = parse(written).value_or(0.0);
    // For larger values twelve decimals can say more than toText writes for the number read back;
    // the caller then gets the text that was first written.
    if (toText(result) != written && text)
        *text = std::move(written);
    return result == 0 ? 0.0 : result;
}

} // namespace pennant
