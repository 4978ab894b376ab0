#pragma once

#include <QString>
#include <QStringView>

#include <cmath>
#include <optional>

namespace pennant {

// Number <-> text conversions of the formula language.
//
// A formula computes as if every intermediate number were written as text and
// read back: a result is fixed notation with twelve decimals. These routines
// reproduce that exactly without going through text on the common paths, and
// never consult the workstation's locale ("." is always the decimal point).
class FormulaNumber
{
public:
    // Reads a decimal number: surrounding blanks and control characters are
    // ignored, every "," counts as ".", then an optional sign, digits, an
    // optional "." followed by digits and an optional exponent ("e"/"E", an
    // optional sign, digits). Anything else, the empty text included, and
    // values beyond the range of a double give nothing. Values too small to
    // represent read as zero.
    static std::optional<double> parse(QStringView text);

    // Writes a number: fixed notation with twelve decimals, trailing zeros
    // dropped while a decimal remains, then a final ".0" dropped (3 -> "3",
    // 2.5 -> "2.5", 1/3 -> "0.333333333333"). Magnitudes from 1e15 on are
    // written in the shortest exponent form that reads back exactly.
    static QString toText(double value);

    // The number that toText(value) reads back as. When the value's text is
    // not toText() of that result, the text is stored in *text (which is left
    // null otherwise), so that a caller can keep both.
    static double normalise(double value, QString *text = nullptr)
    {
        // Integers below 1e15 and everything from there on read back unchanged.
        const double magnitude = std::fabs(value);
        if (!(magnitude < 1e15) || isWholeMagnitude(magnitude))
            return value + 0.0; // a negative zero becomes zero, every other value stays

        return normaliseFraction(value, text);
    }

    // True for a whole number below 1e15 in size.
    static bool isWhole(double value)
    {
        const double magnitude = std::fabs(value);
        return magnitude < 1e15 && isWholeMagnitude(magnitude);
    }

    // Integers are written with their decimal digits.
    static QString integerText(long long value);

private:
    // For 0 <= magnitude < 2^52: adding 2^52 rounds to a whole number and
    // taking it off again is exact, so the magnitude comes back unchanged only
    // when it is whole (cheaper than a round trip through an integer).
    static bool isWholeMagnitude(double magnitude) { return (magnitude + 0x1p52) - 0x1p52 == magnitude; }

    static double normaliseFraction(double value, QString *text);
};

} // namespace pennant
