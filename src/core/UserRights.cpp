/*
 * Turns a level's rights text into one flag per area and a mask of write kinds, from which
 * HasRight answers. LoadFromLevel looks up the text by Level, so the level must be set first;
 * changing it later has no effect on the flags until the next load. A load replaces the earlier
 * flags and kinds.
 */
#include "core/UserRights.h"

#include "core/EPYCException.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant {

namespace {
// LevelStr position of each area 0..44 (0: no position; numbers 0 to 3 are
// no area).
constexpr std::array<int, RightAreaCount> Positions = {
    0, 0, 0, 0, 4, 5, 8, 9, 7, 14,       // 0..9
    11, 22, 12, 13, 17, 10, 16, 18, 15, 19, // 10..19
    20, 6, 21, 23, 24, 25, 26, 27, 28, 29,  // 20..29
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, // 30..39
    40, 42, 41, 43, 44,                     // 40..44
};
} // namespace

int RightPosition(int area)
{
    // NoArea (-1) ends here too, before it could index the table.
    if (area < 0 || area >= RightAreaCount)
        return 0;
    return Positions[static_cast<size_t>(area)];
}

int RightPosition(TWriteKind kind)
{
    switch (kind) {
    case wkAdd: return 1;
    case wkEdit: return 2;
    case wkDelete: return 3;
    default: return 0;
    }
}

namespace {
// Expects upper-case text and a position counted from 1. With "TF", position 1 is granted, 2
// refused by its letter and 3 because the text ends.
bool Grants(const QString &levelStr, int position)
{
    return position > 0 && position <= levelStr.size()
           && (levelStr.at(position - 1) == QLatin1Char('T') || levelStr.at(position - 1) == QLatin1Char('Y'));
}
} // namespace

void TUserRights::LoadFromLevelStr(const QString &levelStr)
{
    const QString s = levelStr.left(LevelStrLength).toUpper();
    for (int area = 0; area < RightAreaCount; ++area)
        flags_[static_cast<size_t>(area)] = Grants(s, RightPosition(area));
    kinds_ = wkNone;
    for (const TWriteKind kind : {wkAdd, wkEdit, wkDelete})
        if (Grants(s, RightPosition(kind)))
            kinds_ |= kind;
}

bool TUserRights::LoadFromLevel(db::Connection &connection)
{
    // Refusing first means that a return without a row leaves no rights of an earlier level.
    flags_.fill(false);
    kinds_ = wkNone;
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
        kinds_ = wkNone;
        return false;
    }
}

void TUserRights::Clear()
{
    flags_.fill(false);
    kinds_ = wkNone;
    UserID.clear();
    Password.clear();
    Level = 0;
}

bool TUserRights::HasRight(TRightArea area) const
{
    // Keeps NoArea from being used as an index into flags_.
    if (RightPosition(area) == 0)
        return false;
    return flags_[static_cast<size_t>(area)];
}

// Every asked bit must be set: with add and edit granted (3), wkAll (7) is refused. wkNone is true
// for any level.
bool TUserRights::HasRight(TWriteKind kind) const { return (kinds_ & kind) == kind; }

TUserRights &UserRights()
{
    static TUserRights rights;
    return rights;
}

} // namespace pennant
