/*
 * Builds the statements for a competition's officials and cricket result types, and carries out
 * the two commands that write: ending an official and applying a statistics profile. The
 * statements keep their named parameters open for the caller to bind. Activation runs from checks
 * and questions, through one transaction that applies the profile and marks season rows, to an
 * optional rebuild that starts after the write is done.
 */
#include "competitions/CompOfficialsStats.h"
#include "core/Rights.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/UserRights.h>
#include <ladders/StatValues.h>
#include <organisation/Officials.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::competitions {

QString CompOfficialsSql(const QString &language)
{
    // The language suffix is part of a column name, which a bound parameter cannot supply, so it
    // goes into the text. Coalesce falls back to the plain Name where the translation is null.
    // Both joins are inner: an official without a player row or a matching code is not listed.
    return QStringLiteral("Select O.*,p.First_Name ||' '|| p.Surname as Official_Name,Coalesce(c.Name_%1,c.Name) as "
                          "Official_Position\n"
                          "From Officials O\n"
                          "join Playraw p on (O.PlayerID=P.Player_ID)\n"
                          "join codes c on (O.TypeID=c.UniqueID) and (c.Codetype=-14) and (c.SportID=-1)\n"
                          "Where O.EntityID = :CompID\n"
                          "and O.EntityType=4 and O.RecStatus=1")
        .arg(language);
}

bool RemoveCompOfficial(db::Connection &conn, int officialId, const QString &name, const QString &position)
{
    return NamingFailures(QStringLiteral("deleting an official"),
                          [&] { return organisation::AskAndEndOfficial(conn, officialId, name, position); });
}

QString ResultTypeNamesSql() { return QStringLiteral("Select * from ResultTypes"); }

QString CricketResultTypesSql()
{
    // ResultTemplates supplies no column; its join only drops rows whose template does not exist.
    return QStringLiteral("Select d3.*,d1.Name\n"
                          "from resultctrl d3\n"
                          "join resultTypes d1 on (d3.result_type_id=d1.result_type_id) \n"
                          "join ResultTemplates d2 on (d3.result_id=d2.result_id)\n"
                          "where d3.result_id=:ResultID\n"
                          "order by d3.result_type_id");
}

bool ActivateStatProfile(db::Connection &conn, int compId, int sportId, int profileId,
                         const TStatProfileServices &services)
{
    // A profile id of 0 or less ends here, before any question is shown.
    if (profileId <= 0)
        return false;
    if (!ui::dialogs().confirm(QStringLiteral("This will activate all statistics in this profile for the "
                                              "competition,do you wish to proceed?"),
                               ui::Icon::Question))
        return false;
    // An empty function counts as nothing to commit. A false result stops before the profile
    // touches the database.
    if (services.commitRecord && !services.commitRecord())
        return false;
    // Declared outside the action because the steps after it decide by this count.
    int seasonRows = 0;
    NamedAction(QStringLiteral("applying a statistics profile"), conn, [&](db::Transaction &tr) {
        ApplyStatProfileToComp(tr, profileId, compId, services.clientId);
        seasonRows =
            db::scalarInt(tr, QStringLiteral("Select Count(PlayerID) from SeasonStats where CompID=:C"), {compId});
        // Marked in the same transaction as the profile, so a failure leaves neither half behind.
        if (seasonRows > 0)
            db::exec(tr, QStringLiteral("Update SeasonStats Set NeedsRebuild='T' where CompID=:C"), {compId});
    });
    ui::dialogs().message(QStringLiteral("Stats Profile has been applied to this competition."), ui::Icon::Information);
    // The profile is applied by now, so every exit from here on returns true, even when the
    // rebuild is declined, not permitted or unsuccessful.
    if (seasonRows <= 0)
        return true;
    if (!ui::dialogs().confirm(QStringLiteral("Statistics may need to be rebuilt for this competition if this profile "
                                              "has altered active competition statistics, would you like to do this "
                                              "now?"),
                               ui::Icon::Warning))
        return true;
    if (!MayWrite(raPlayerStats, wkAdd | wkDelete)) {
        ui::dialogs().message(QStringLiteral("You do not have access rights to this area. Please contact your system "
                                             "administrator for more information."),
                              ui::Icon::Warning);
        return true;
    }
    // Sport 22 still goes on to the rebuild, sport 23 and above do not.
    if (sportId >= 23)
        return true;
    if (services.rebuildPlayerStats && services.rebuildPlayerStats(sportId, compId))
        ui::dialogs().message(QStringLiteral("Player stats rebuilt"), ui::Icon::Information);
    return true;
}

} // namespace pennant::competitions
