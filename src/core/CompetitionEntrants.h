#pragma once
// What a competition enters: teams or members.
//
// Every competition enters teams - a club's teams, or in a competition of
// players the player-teams of one, two or three members (one team row
// each) - except a knockout of single players (competitor type 2, style 2,
// "S"), which enters the members themselves. The view TEAMENTRANTCOMPS of
// the schema lists the competitions of the same rule for SQL (the report
// templates read it too); an empty style or competitor type counts 1, as
// the competition settings read them.

#include <QString>

namespace pennant {

inline bool EntrantsAreTeams(int compStyle, int competitorType, const QString &singlesOrDoubles)
{
    return !(compStyle == 2 && competitorType == 2 &&
             singlesOrDoubles.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
}

// The SQL condition that the competition whose id is CompIdColumn (e.g.
// "c.Comp_ID") enters teams.
inline QString EntrantsAreTeamsSql(const QString &compIdColumn)
{
    return compIdColumn + QStringLiteral(" in (Select Comp_ID from TeamEntrantComps)");
}

} // namespace pennant
