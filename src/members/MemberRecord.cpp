/*
 * Works out a member's roles, age flags and record status, and keeps the season record up to date.
 * Role flags flow from the current MemberSeasons rows into Playraw, where they can be read back
 * singly; the junior rule is read first and then applied to a birth date without touching the
 * database. Functions given a transaction leave the commit to its owner.
 */
#include "members/MemberRecord.h"

#include "core/DateHelpers.h"
#include "core/SqlHelpers.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant {

JuniorRule ReadJuniorRule(db::Transaction &tr)
{
    db::Query q(tr, QStringLiteral("Select JuniorAge, JuniorDate from IDCTRL"));
    q.open();
    JuniorRule rule;
    if (q.eof())
        return rule;
    // A null age stays unset rather than becoming 0, which lets the flags below tell "no rule"
    // from a real limit.
    if (!q.isNull(0))
        rule.JuniorAge = q.asInt(0);
    if (!q.isNull(1))
        rule.JuniorDate = q.asDate(1);
    return rule;
}

AgeLevelFlags NewPlayerDetailsAgeFlags(const QDate &dateOfBirth, const JuniorRule &rule)
{
    AgeLevelFlags flags;
    // Without a valid birth date neither flag is assigned; both keep their defaults.
    if (!dateOfBirth.isValid())
        return flags;
    // With no junior age configured, a member with a valid birth date is flagged senior.
    const bool junior =
        rule.JuniorAge.has_value() && IsJuniorByBirthDate(dateOfBirth, *rule.JuniorAge, rule.JuniorDate);
    flags.Junior = BoolToTF(junior);
    flags.Senior = BoolToTF(!junior);
    return flags;
}

MemberSeasonRoles RolesFromCurrentSeasons(db::Transaction &tr, int playerId)
{
    // One pass over the member's rows instead of one count per role.
    db::Query q(tr, QStringLiteral("Select"
                                   " Count(case when Player='T' then 1 end),"
                                   " Count(case when Coach='T' then 1 end),"
                                   " Count(case when Umpire='T' then 1 end)"
                                   " from MemberSeasons where Recstatus=1 and Player_ID=:PID"));
    q.setParam(QStringLiteral("PID"), playerId);
    q.open();
    MemberSeasonRoles roles;
    // An aggregate without grouping returns a row even when nothing matches, so no eof check is
    // needed. Two rows, both with Coach 'T' and one with Player 'T', count as 1, 2, 0: player and
    // coach, not umpire.
    roles.Player = q.asInt(0) > 0;
    roles.Coach = q.asInt(1) > 0;
    roles.Umpire = q.asInt(2) > 0;
    q.close();
    return roles;
}

MemberSeasonRoles MemberOwnRoles(db::Transaction &tr, int playerId)
{
    db::Query q(tr, QStringLiteral("select Player, Coach, Umpire from Playraw where Player_ID = ?"));
    q.setParams({playerId});
    q.open();
    MemberSeasonRoles roles;
    if (q.eof())
        return roles;
    // Spaces and case are ignored here, so "t " holds the role, and a null or other text does not.
    auto held = [&q](int column) {
        return q.asString(column).trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    };
    roles.Player = held(0);
    roles.Coach = held(1);
    roles.Umpire = held(2);
    return roles;
}

OtherRoleSettings ReadOtherRoleSettings(db::Transaction &tr)
{
    db::Query q(tr, QStringLiteral("select UseOther1, coalesce(Other1Name, 'Other 1'), UseOther2, "
                                   "coalesce(Other2Name, 'Other 2') from IDCtrl"));
    q.open();
    OtherRoleSettings settings;
    if (q.eof())
        return settings;
    // Columns come in pairs of flag and name: n=0 reads 0 and 1, n=1 reads 2 and 3. The default
    // names replace only null, so an empty name stays empty.
    for (int n = 0; n < 2; ++n) {
        settings.Use[n] = q.asVariant(2 * n).toString().trimmed().toUpper() == QLatin1String("T");
        settings.Name[n] = q.asVariant(2 * n + 1).toString();
    }
    return settings;
}

MemberSeasonRoles UpdateRolesFromSeasons(db::Transaction &tr, int playerId)
{
    // All three flags are overwritten, not merged: a member without current season rows ends with
    // none of the roles.
    const MemberSeasonRoles roles = RolesFromCurrentSeasons(tr, playerId);
    db::Query q(tr, QStringLiteral("Update Playraw Set Player=:P, Coach=:C, Umpire=:U where Player_ID=:PID"));
    q.setParam(QStringLiteral("P"), BoolToTF(roles.Player));
    q.setParam(QStringLiteral("C"), BoolToTF(roles.Coach));
    q.setParam(QStringLiteral("U"), BoolToTF(roles.Umpire));
    q.setParam(QStringLiteral("PID"), playerId);
    q.execute();
    return roles;
}

int RecStatusAfterPost(const QVariant &oldIsActive, const QVariant &newIsActive, int oldRecStatus, int newRecStatus)
{
    const auto isLetter = [](const QVariant &v, QChar c) {
        const QString s = v.toString().trimmed();
        return !v.isNull() && s.size() == 1 && s.at(0).toUpper() == c;
    };
    // Only a change from F to T on a record whose old status was 0 forces 1, whatever the new
    // status says. With an old status of -1 the new status is returned unchanged. A null flag
    // matches neither letter.
    if (isLetter(oldIsActive, QLatin1Char('F')) && isLetter(newIsActive, QLatin1Char('T')) && oldRecStatus == 0)
        return 1;
    return newRecStatus;
}

MemberSeasonResult UpdateMemberSeasonRecord(db::Transaction &tr, int playerId, int clubId, int seasonId)
{
    db::Query q(tr, QStringLiteral("EXECUTE PROCEDURE UPDATEMEMBERSEASONRECORD (:PLAYERID, :CLUBID, :SEASONID)"));
    q.setParam(QStringLiteral("PLAYERID"), playerId);
    q.setParam(QStringLiteral("CLUBID"), clubId);
    q.setParam(QStringLiteral("SEASONID"), seasonId);
    q.execute();
    MemberSeasonResult result;
    // The procedure's output row is read by column name before the query closes; without a row the
    // result keeps its defaults.
    if (!q.eof()) {
        result.MemberSeasonIDClub = q.asInt(QStringLiteral("MEMBERSEASONIDCLUB"));
        result.ClubAlreadyExists = q.asString(QStringLiteral("CLUBALREADYEXISTS")) == QLatin1String("T");
        result.MemberSeasonIDLeague = q.asInt(QStringLiteral("MEMBERSEASONIDLEAGUE"));
        result.LeagueAlreadyExists = q.asString(QStringLiteral("LEAGUEALREADYEXISTS")) == QLatin1String("T");
    }
    q.close();
    return result;
}

MemberSeasonResult UpdateMemberSeasonRecord(db::Connection &conn, int playerId, int clubId, int seasonId)
{
    // Runs the overload above as an action of its own; a caller already in a transaction should
    // use that one to keep the work together.
    return db::inAction(conn, [&](db::Transaction &tr) { return UpdateMemberSeasonRecord(tr, playerId, clubId, seasonId); });
}

} // namespace pennant
