#include "core/UserRights.h"

#include "core/EPYCException.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant {

namespace {
// LevelStr position of each area 0..44 (0: no position).
constexpr std::array<int, RightAreaCount> Positions = {
    1, 2, 0, 3, 4, 5, 8, 9, 7, 14,       // 0..9
    11, 22, 12, 13, 17, 10, 16, 18, 15, 19, // 10..19
    20, 6, 21, 23, 24, 25, 26, 27, 28, 29,  // 20..29
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, // 30..39
    40, 42, 41, 43, 44,                     // 40..44
};
} // namespace

int RightPosition(int area)
{
    if (area < 0 || area >= RightAreaCount)
        return 0;
    return Positions[static_cast<size_t>(area)];
}

void TUserRights::LoadFromLevelStr(const QString &levelStr)
{
    const QString s = levelStr.left(LevelStrLength).toUpper();
    for (int area = 0; area < RightAreaCount; ++area) {
        const int pos = RightPosition(area);
        flags_[static_cast<size_t>(area)] =
            pos > 0 && pos <= s.size() && (s.at(pos - 1) == QLatin1Char('T') || s.at(pos - 1) == QLatin1Char('Y'));
    }
}

bool TUserRights::LoadFromLevel(db::Connection &connection)
{
    flags_.fill(false);
    try {
        const QVariant level =
            db::scalar(connection, QStringLiteral("Select LevelStr from Levels where Level_=:Level"), {Level});
        if (!level.isValid())
            return false;
        const QString s = level.toString();
        LoadFromLevelStr(s);
        return !s.trimmed().isEmpty();
    } catch (const std::exception &) {
        flags_.fill(false);
        return false;
    }
}

void TUserRights::Clear()
{
    flags_.fill(false);
    UserID.clear();
    Password.clear();
    Level = 0;
}

bool TUserRights::HasRight(TRightArea area) const
{
    if (area < 0 || area >= RightAreaCount || area == raUnused2)
        return false;
    return flags_[static_cast<size_t>(area)];
}

TUserRights &UserRights()
{
    static TUserRights rights;
    return rights;
}

} // namespace pennant
