#pragma once
// The percentage of a ladder row: the ratio between what a team scored and
// what was scored against it, by the sport's own formula.
//
//   sport 2 (baseball)  For / (For + Against), a fraction between 0 and 1
//   sport 4 (softball)  For / InnFor - Against / InnAgst (runs per innings)
//   sport 7 (cricket)   (For / InnFor) / (Against / InnAgst) (runs per wicket)
//   any other number    For x 100 / Against
//
// Calculate() refuses (returns false, Percentage keeps its text) when the
// formula's divisor is 0. The result is rounded to DecPts places, half to
// even, and written with "." as the decimal separator and exactly DecPts
// decimals ("150.00000").
#include <QString>

#include <cstdint>

namespace pennant {

class TCustomPercCalc
{
public:
    TCustomPercCalc() = default;

    QString Percentage = QStringLiteral("0.00");
    int Sport = 1;
    std::uint16_t DecPts = 2;
    int ForPts = 0;
    int AgstPts = 0;
    int InnFor = 0;
    int InnAgst = 0;

    bool Calculate();
    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Rounds Value to DecPts places, an exact half going to the even neighbour,
// and writes it with "." and exactly DecPts decimals.
QString FormatPercentage(long double value, int decPts);

} // namespace pennant
