/*
 * Turns a team's figures into the text of a ladder percentage. The divisors of the sport's formula
 * are tested first, so no division by 0 is reached; then the ratio is taken in long double and
 * handed to the formatter. Success clears the failed flag that an earlier refusal set.
 */
#include "ladders/PercCalc.h"

#include <cmath>

namespace pennant {

QString FormatPercentage(long double value, int decPts)
{
    if (decPts < 0)
        decPts = 0;
    const long double scale = std::pow(10.0L, decPts);
    // nearbyint rounds half to even in the default rounding mode.
    const long double rounded = std::nearbyint(value * scale) / scale;
    // General format with up to 15 significant digits, then padded to DecPts decimals.
    QString text = QString::number(static_cast<double>(rounded), 'g', 15);
    // The general format turns to exponents for very small or very large values: 0.00001 at 5
    // places comes out as "1e-05" and is written again as "0.00001".
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))
        text = QString::number(static_cast<double>(rounded), 'f', decPts);
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const int have = text.size() - dot - 1;
        // General format drops trailing zeros, so 72.5 at 2 places has one decimal and gets one
        // "0": "72.50".
        if (have < decPts)
            text += QString(decPts - have, QLatin1Char('0'));
    } else if (decPts > 0) {
        text += QLatin1Char('.') + QString(decPts, QLatin1Char('0'));
    }
    return text;
}

bool TCustomPercCalc::Calculate()
{
    bool refused = false;
    switch (Sport) {
    case 2: refused = (static_cast<long long>(ForPts) + AgstPts) == 0; break;
    case 4: refused = InnFor == 0 || InnAgst == 0; break;
    case 7: refused = InnFor == 0 || InnAgst == 0 || AgstPts == 0; break;
    default: refused = AgstPts == 0; break;
    }
    if (refused) {
        failed_ = true;
        return false;
    }
    long double v = 0;
    switch (Sport) {
    case 2:
        v = static_cast<long double>(ForPts) / (static_cast<long double>(ForPts) + AgstPts);
        break;
    case 4:
        v = static_cast<long double>(ForPts) / InnFor - static_cast<long double>(AgstPts) / InnAgst;
        break;
    case 7:
        v = (static_cast<long double>(ForPts) / InnFor) / (static_cast<long double>(AgstPts) / InnAgst);
        break;
    default:
        // Multiplied in 64 bits, as For x 100 would overflow an int above 21474836. 150 against
        // 100 gives 15000 / 100 = 150.
        v = static_cast<long double>(static_cast<long long>(ForPts) * 100) / AgstPts;
        break;
    }
    Percentage = FormatPercentage(v, DecPts);
    failed_ = false;
    return true;
}

} // namespace pennant
