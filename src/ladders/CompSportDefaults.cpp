/*
 * Fills an existing Comp row with a sport's defaults by gathering column names and values in two
 * parallel lists and writing them with a single update. Lookups in Comp, Sports, StatProfile,
 * Fixtures, LadderSports and IDCtrl run first, because their results feed the lists. After the
 * update the statistics profile is applied and the main group is added if absent, all in the same
 * transaction. The connection overloads wrap that one routine, so the rules live in the
 * transaction version alone.
 */
#include "ladders/CompSportDefaults.h"

#include "ladders/StatValues.h"

#include "core/GlobalState.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace pennant {

namespace {

// UsePlayerPosn 'T' for these sports.
bool usesPlayerPositions(int sport)
{
    // A sport id that is not listed gives 'F'; that includes 3, the id handled as bowls further
    // down.
    static const int sports[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 18, 20};
    return std::find(std::begin(sports), std::end(sports), sport) != std::end(sports);
}

// The pair written to SetsPerMatch and WinningScore; a sport without a case of its own gets one
// set and a winning score of 1.
struct SetsDefault
{
    int sets, winningScore;
};

SetsDefault setsDefault(int sport)
{
    switch (sport) {
    case 11: return {3, 25};  // volleyball
    case 13: return {5, 11};  // table tennis
    case 15: return {3, 6};   // tennis
    case 16:                  // badminton
    case 17: return {3, 15};  // squash
    case 21: return {3, 21};  // beach volleyball
    default: return {1, 1};
    }
}

// Flag columns hold the text 'T' or 'F', so a bool has to pass through here before it goes into
// the value list.
QString tf(bool v)
{
    return v ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

// Overwrites the listed columns whatever they held before, so values a user has already edited are
// lost if it is run again on the same competition. Num_Teams and Start_Date are read but not
// written here.
bool InitCompFromSport(db::Transaction &tr, int compId, int sportId)
{
    int numTeams = 0;
    QDate startDate;
    {
        db::Query q(tr, QStringLiteral("Select Num_Teams,Start_Date from Comp where Comp_ID=:C"));
        q.setParam(0, compId);
        q.open();
        // Leaving here, before anything is written, is what makes false mean that the database is
        // unchanged.
        if (q.eof())
            return false;
        numTeams = q.asInt(0);
        startDate = q.asDate(1);
    }
    const int s = sportId;

    // The weekday flags: the start date's day, Saturday without one.
    static const char *const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // QDate counts Monday as 1, hence the d - 1 index into days below. A start date on a Wednesday
    // gives day 3, so Wednesday becomes 'T' and the other six flags 'F'.
    const int day = startDate.isValid() ? startDate.dayOfWeek() : 6;  // 1 Monday .. 7 Sunday

    // The lowest id stands for the first profile, template and ladder. An ungrouped Min gives one
    // row even when nothing matches. The template must fit the team count exactly: 8 teams look
    // for CompetitorNumber 8, not for a larger template with byes.
    const int profile =
        db::scalarInt(tr, QStringLiteral("Select Min(ProfileID) from StatProfile where SportID=:S"), {s});
    const int fixture = db::scalarInt(
        tr, QStringLiteral("Select Min(FixtureID) from Fixtures where CompetitorNumber=:CN and CompStyle=1"), {numTeams});
    const int ladder =
        db::scalarInt(tr, QStringLiteral("Select Min(LadderID) from LadderSports where SportID=:DF"), {s});
    // This tests the default sport stored in the database, not sportId, so the value is the same
    // whichever sport the competition is given.
    const bool cricketDefault =
        db::scalarInt(tr, QStringLiteral("Select First 1 Default_Sport from IDCtrl")) == 7;
    const SetsDefault sets = setsDefault(s);
    // In a single round robin each team meets every other once: 8 teams need 7 rounds. The same
    // number goes to the Comp row and to a newly added main group.
    const int numRounds = numTeams - 1;

    QStringList assignments;
    QVariantList values;
    // Adds a column and its value together, which keeps the n-th question mark matched to the n-th
    // value. Adding to one list alone would shift the values after it into the wrong columns.
    // Column names go straight into the SQL text, so they must be fixed literals as here.
    auto set = [&](const char *column, const QVariant &value) {
        assignments << QStringLiteral("%1=?").arg(QLatin1String(column));
        values << value;
    };
    set("DisplayOrder", compId);
    set("Sport_ID", s);
    {
        db::Query q(tr, QStringLiteral("Select Win_Pts,Loss_Pts,Draw_Pts,Bye_Pts,Forfeit_Pts,Forfeit_Pts_Ag,"
                                       "Forfeit_Win_For,Forfeit_Win_Agst from Sports where ID=:S"));
        q.setParam(0, s);
        q.open();
        // These names must stay in the order of the select above, since the loop uses one index
        // for both.
        static const char *const pts[] = {"Win_Pts", "Loss_Pts", "Draw_Pts", "Bye_Pts", "Forfeit_Pts",
                                          "Forfeit_Pts_Ag", "Forfeit_Win_For", "Forfeit_Win_Agst"};
        // The end-of-data test comes first so that no field is read from an absent row. A sport
        // without a Sports row gets 0.0 in all eight columns, and a null field becomes 0.0 by
        // itself.
        for (int i = 0; i < 8; ++i)
            set(pts[i], q.eof() || q.isNull(i) ? 0.0 : q.asDouble(i));
    }
    set("UsePlayerPosn", tf(usesPlayerPositions(s)));
    set("UsePlayNo", tf(false));
    for (int d = 1; d <= 7; ++d)
        set(days[d - 1], tf(d == day));
    set("Is_ladder_printed", tf(true));
    set("Batch_Results_printed", tf(true));
    set("Off_Season", tf(false));
    set("Score_for_bye", 0);
    set("Score_ag_bye", 0);
    set("Batting_bonus_pts", 0.1);
    set("Bowling_bonus_pts", 0.2);
    set("Bowling_pts_wkts", 1);
    set("Batting_pts_runs", 10);
    set("Bonus_pts_innings_sep", tf(cricketDefault));
    set("Bonus_pts_second_innings", tf(true));
    set("Result_type_number", 1);
    set("Forfeit_loss_for", 0);
    set("Forfeit_loss_agst", 0);
    set("Percentage_Dec_pts", 0);
    set("StreakType", QStringLiteral("N"));
    for (const char *c : {"Byes_to_Played", "FWinstoWins", "FWinstoPlayed"})
        set(c, tf(true));
    for (const char *c : {"FLossestoLosses", "FLossestoPlayed", "AutoAddPlayers", "AutoRebuild"})
        set(c, tf(false));
    set("CompStyle", 1);
    set("CompetitorType", 1);
    set("TeamStatsinLadder", tf(true));
    set("HasResults", tf(true));
    set("Started", tf(false));
    set("Finals_drawn_up", tf(false));
    set("Last_Round_Played", 0);
    set("UseRoundDates", tf(false));
    set("UmpiresRequired", 1);
    set("MatchDuration", 60);
    set("NeedsRedraw", tf(false));
    set("MatchFixtureID", 0);
    set("IntermediateLevels", 0);
    set("RoundRobinByes", tf(true));
    set("UseGateTaking", tf(false));
    set("UseCourtwise", tf(false));
    set("StatProfileID", profile);
    set("Archived", tf(false));
    set("SinglesorDoubles", QStringLiteral("S"));
    set("SetsPerMatch", sets.sets);
    set("WinningScore", sets.winningScore);
    set("PoolFixtureStyle", QStringLiteral("S"));
    set("FinalsCompType", 2);
    set("VoteAfterGame", tf(true));
    set("SponsorVoteAfterGame", tf(false));
    set("UploadToWeb", tf(true));
    for (const char *c : {"Max_Age_Compulsory", "Min_Age_Compulsory", "UseSeeds"})
        set(c, tf(false));
    set("NumSeeds", 0);
    set("SeedID", 0);
    set("ProfileID", 1);
    set("IgnoreClashes", tf(false));
    set("Def_Start_Time", QTime(14, 0));
    set("ScoreStyle", QStringLiteral("W"));
    set("Num_Rounds", numRounds);
    set("Fixture_ID", fixture);
    set("Ladder_ID", ladder);
    // The select runs before the update, so it sees the competition's own row as it was stored,
    // and includes it if that row already had sport 3.
    if (s == 3) {
        // Bowls: each rink setting at least its floor and the largest of the bowls competitions.
        db::Query q(tr, QStringLiteral("Select Max(Num_Rinks),Max(Rink_Win_Pts),Max(Rink_Loss_Pts),Max(Rink_Tie_Pts) "
                                       "from Comp where Sport_ID=3"));
        q.open();
        // A maximum over no rows, or over nulls alone, is null, and then the floor is used. With a
        // floor of 4 rinks, a largest value of 6 gives 6, while 3 or null gives 4.
        auto atLeast = [&](int i, double floor) { return q.isNull(i) ? floor : std::max(floor, q.asDouble(i)); };
        set("Num_Rinks", int(atLeast(0, 4)));
        set("Rink_Win_pts", atLeast(1, 2));
        set("Rink_Loss_pts", atLeast(2, 0));
        set("Rink_Tie_Pts", atLeast(3, 1));
    }
    // The id belongs to the question mark in the where clause, the last in the statement, so it
    // must be added after every set call.
    values << compId;
    db::Query update(tr, QStringLiteral("Update Comp set ") + assignments.join(QLatin1Char(',')) +
                             QStringLiteral(" where Comp_ID=?"));
    update.setParams(values);
    update.execute();

    // Applied after the update, so the profile works on a row that already holds the sport's
    // defaults; swapping the two would let the update overwrite any of its columns the profile had
    // set. Without a profile id above 0 the step is skipped.
    if (profile > 0)
        ApplyStatProfileToComp(tr, profile, compId, Globals().ClientID);

    // The count keeps a repeated run from adding a second main group. An existing one is left as
    // it is, including its template and number of rounds.
    if (db::scalarInt(tr, QStringLiteral("Select Count(*) from CompGroups where CompID=:C and GroupNo=-1"), {compId}) ==
        0)
        db::exec(tr,
                 QStringLiteral("Insert into CompGroups (CompID,GroupNo,GroupName,Status,FixtureID,Started,"
                                "LastRoundPlayed,NumRounds) Values(:C,:GNo,:GName,:S,:FID,:St,:LRP,:NR)"),
                 {compId, -1, QStringLiteral("Normal Season"), QStringLiteral("N"), fixture, QStringLiteral("F"), 0,
                  numRounds});
    return true;
}

// Opens the transaction for callers that have none and hands back the result of the run inside it.
bool InitCompFromSport(db::Connection &conn, int compId, int sportId)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return InitCompFromSport(tr, compId, sportId); });
}

bool InitCompFromSport(db::Connection &conn, int compId)
{
    return InitCompFromSport(conn, compId, Globals().DefaultSport);
}

} // namespace pennant
