#pragma once
// The letters of a security level (LEVELS.LevelStr) for a test: the areas and
// kinds of write it grants or refuses, each at its position.

#include "core/UserRights.h"

#include <QList>
#include <QString>

namespace pennant::test {

namespace detail {
inline QString levelLetters(QChar others, QChar given, const QList<TRightArea> &areas, unsigned kinds)
{
    QString s(LevelStrLength, others);
    for (TRightArea area : areas)
        s[RightPosition(area) - 1] = given;
    for (TWriteKind kind : {wkAdd, wkEdit, wkDelete})
        if (kinds & kind)
            s[RightPosition(kind) - 1] = given;
    return s;
}
} // namespace detail

// Every position refused but the areas and kinds given.
inline QString LevelGranting(const QList<TRightArea> &areas, unsigned kinds = wkNone)
{
    return detail::levelLetters(QLatin1Char('F'), QLatin1Char('T'), areas, kinds);
}

// Every position granted but the areas and kinds given.
inline QString LevelRefusing(const QList<TRightArea> &areas, unsigned kinds = wkNone)
{
    return detail::levelLetters(QLatin1Char('T'), QLatin1Char('F'), areas, kinds);
}

// Every position granted but the one of Area, or of Kind.
inline QString LevelWithout(TRightArea area) { return LevelRefusing({area}); }
inline QString LevelWithout(TWriteKind kind) { return LevelRefusing({}, kind); }

// The rights a level of those letters gives.
inline TUserRights RightsOf(const QString &levelStr)
{
    TUserRights rights;
    rights.LoadFromLevelStr(levelStr);
    return rights;
}

} // namespace pennant::test
