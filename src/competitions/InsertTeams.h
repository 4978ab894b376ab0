#pragma once
// Entering existing teams into a competition in bulk ("Select Teams to
// Insert"): the list of candidate teams and the insert routine.
//
// The insert of all the chosen teams is one action: their competitor rows,
// numbers, the competition's counts and the registered players they bring
// are committed together at the end, or on a database failure rolled back
// whole and thrown, named "adding competitors" for the window's box.

#include <platform/db/Connection.h>

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace pennant::competitions {

enum class TTeamStatusFilter { Current, Historical, All };

struct TTeamList
{
    QString sql;
    QVariantList params;
};

// The candidate teams of CompID: real teams (not player-teams, ids above 0)
// that are not current competitors of the competition, of the chosen record
// status, by name; with their club, status text ("Current"/"Historical" as
// given), team competitions and team level in Language.
TTeamList InsertTeamListSql(int compId, TTeamStatusFilter filter, const QString &language,
                            const QString &currentText = QStringLiteral("Current"),
                            const QString &historicalText = QStringLiteral("Historical"));

// How many teams the competition has entered and how many it is for; none
// when the competition does not exist.
struct TTeamsRequired
{
    int registered = 0;
    int required = 0;
};
std::optional<TTeamsRequired> TeamsRequired(db::Connection &conn, int compId);

struct [[nodiscard]] TInsertTeamsResult
{
    QList<int> inserted;     // new competitor rows
    QList<int> reactivated;  // earlier rows brought back
    QList<int> skipped;      // the user said No, or there was no room
};

// Enters Teams into the competition's main group. For each team: when it is
// a current competitor of another team competition the user is asked
// ("%s is already in %s. ..."); the competition is prepared for it (drawn
// fixture and vacancy questions, counts, the team's number); an earlier row
// of the team in group -1 is made current again (with its registrations only
// when the team plays in no other competition), else a new row is added and,
// with IncludePlayers, the team's registrations are copied in (those of the
// other competition and those outside any competition). A team the user
// declines, or whose full competition is not expanded, is left out.
TInsertTeamsResult InsertTeams(db::Connection &conn, int compId, const QList<int> &teams, bool includePlayers);

} // namespace pennant::competitions
