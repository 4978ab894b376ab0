/*
 * Moves teams between competitions and pools: it lists both sides and the unallocated teams,
 * checks a move, turns a withdrawn team's unplayed matches into byes and puts an entering team in
 * the place of a bye. The Check functions raise a refusal and must be called by the caller before
 * a move, as the moves do not call them. MoveTeam withdraws and enters in one transaction, and
 * between the two steps the players' registrations wait under Comp_ID 0. Throughout, group -1 is
 * the main stage and bye n is the team with id -n. The Offer functions take the results once the
 * move is committed.
 */
#include "organisation/TeamMovement.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/KnockoutProgression.h"
#include "fixtures/MatchRounds.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/CompetitorNumbers.h"
#include "ladders/PlayerTeams.h"
#include "ladders/StatsModule.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/WholeNumber.h>
#include <platform/dialogs/Dialogs.h>

#include <QTime>
#include <QVariant>

#include <algorithm>

namespace pennant::organisation {

namespace {

using ui::dialogs;

// A database failure of the regrading, in the words the window shows it in.
NamedFailure regradingFailure(const QString &message)
{
    return NamedFailure(QString(), QStringLiteral("An error has occurred. The message is ") + message);
}

// Runs one action in one transaction, committed once; a database failure is
// rolled back and raised in the regrading's words.
template <class Fn>
void runAction(db::Connection &conn, Fn &&fn)
{
    // Only a DbError is put into other words; any other exception passes through as it is.
    try {
        db::inAction(conn, fn);
    } catch (const db::DbError &e) {
        throw regradingFailure(e.message());
    }
}

// The common start of the unallocated lists. It names c3 and c4 without joining them, so each
// select built on it has to add the joins to Clubs and Comp under these aliases.
const QString kUnallocatedColumns = QStringLiteral(
    "Select t.Name,c3.Name as Club,t.Team_ID,t.Sex,t.Comp_ID,c4.Name as PreviousComp,t.TeamisPlayer,t.PlayerID,"
    "t.Player2ID from Teams t ");

// Only current competitions with Competitortype 1 count, so a team entered solely in a historical
// competition or in one of another type still passes as unallocated.
const QString kNotCompetitorOfCurrentComp = QStringLiteral(
    "not Exists (Select c.CompID from Competitors c where c.CompetitorID=t.Team_ID and c.Recstatus=1 and c.CompID in "
    "(Select c2.Comp_ID from Comp c2 where c2.Competitortype=1 and c2.Recstatus =1)) ");

// Null or empty is read as singles, which also keeps at(0) away from an empty string. Of a longer
// value only the first letter counts, so "Doubles" gives D.
QChar singlesOrDoubles(const QVariant &v)
{
    const QString s = v.toString();
    return s.isEmpty() ? QLatin1Char('S') : s.at(0);
}

// The group's rounds of a pool (CompGroups.NumRounds); 0 when none.
int poolRounds(db::Transaction &tr, int compId, int groupNo)
{
    return db::scalarInt(tr, QStringLiteral("Select NumRounds from CompGroups where CompID=:C and GroupNo=:G"),
                         {compId, groupNo});
}

int poolLastRound(db::Transaction &tr, int compId, int groupNo)
{
    return db::scalarInt(tr, QStringLiteral("Select LastRoundPlayed from CompGroups where CompID=:C and GroupNo=:G"),
                         {compId, groupNo});
}

// A competition that does not exist is raised as a DbError, so runAction rolls back and reports it
// in the same words as a failure of the database.
TMoveComp requireComp(db::Transaction &tr, int compId)
{
    const auto comp = ReadMoveComp(tr, compId);
    if (!comp)
        throw db::DbError(QStringLiteral("The competition %1 does not exist.").arg(compId));
    return *comp;
}

// Uses the same four keys by which CarryLadderRecord reads the row, so a true here means that
// there is a row to carry.
bool hasLadderRow(db::Transaction &tr, int compId, int groupNo, int teamId, int roundNo)
{
    return db::scalarInt(tr,
                         QStringLiteral("Select Count(*) from Ladders2 where CompID=:C and TeamID=:T and GroupNo=:G "
                                        "and RoundNo=:R"),
                         {compId, teamId, groupNo, roundNo}) > 0;
}

} // namespace

// --- The lists -------------------------------------------------------------

QString CompetitionListSql(TCompetitionView view)
{
    QString status;
    switch (view) {
    case TCompetitionView::Current: status = QStringLiteral(" and c.RecStatus=1"); break;
    case TCompetitionView::Historical: status = QStringLiteral(" and c.RecStatus=0"); break;
    case TCompetitionView::Both: status = QStringLiteral(" and c.RecStatus in (0,1)"); break;
    }
    // Gives one row for each CompGroups row of a round robin or pool competition, leaving out
    // group 1001. The group's name is added only when the group is not -1: "10 - Open" for the
    // main stage, "10 - Open Pool A" for a pool. Within one display order the groups follow their
    // number, which is the third column.
    return QStringLiteral("select c.Comp_ID,c.Name,Coalesce(g.GroupNo,-1) GrpNo,Case Coalesce(g.GroupNo,-1) "
                          "when -1 then c.DisplayOrder||' - '||c.Name else c.DisplayOrder||' - '||c.Name||' '||"
                          "g.GroupName end CompDesc from Comp c join compgroups g on (c.Comp_ID=g.compid) and "
                          "(g.GroupNo<>1001) where (c.CompStyle=1 or c.CompStyle=3)") +
           status + QStringLiteral(" order by c.DisplayOrder,3");
}

// The columns are taken by position: 0 is the competition, 2 the group and 3 the description.
// Changing the select list of CompetitionListSql means changing these numbers too.
QList<TCompGroupEntry> LoadCompetitionLists(db::Connection &conn, TCompetitionView view)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        QList<TCompGroupEntry> list;
        db::Query q(tr, CompetitionListSql(view));
        for (q.open(); !q.eof(); q.next())
            list.append({q.asInt(0), q.asInt(2), q.asVariant(3).toString()});
        return list;
    });
}

// TeamNo is the number within the side shown: the competition's number on the main stage, the
// pool's number in a pool. EnterTeam writes both columns, with -1 as the pool number on the main
// stage.
QString SideCompetitorsSql()
{
    return QStringLiteral("Select c.*,t.Name,Iif(c.GroupNo=-1,c.CompetitorNo,c.GroupCompetitorNo) as TeamNo "
                          "from Competitors c join teams t on c.CompetitorID=t.Team_ID and "
                          "t.Recstatus in (0,1) where c.CompID=:CompID and c.GroupNo=:GroupNo and c.Recstatus=1 "
                          "order by c.CompetitorNo");
}

// For pools the choice is ignored, and teams that already have an entry elsewhere are listed too;
// only the kind of team matters there. For other styles the choice decides and entered teams are
// left out. Team_ID>0 keeps out the bye teams, which EnsureByeTeam stores under negative ids.
QString UnallocatedTeamsSql(const TCompKind &kind, TUnallocatedChoice choice)
{
    if (kind.CompStyle == 3) {
        const QString joins = QStringLiteral("left outer join Clubs c3 on t.Club_ID=c3.Club_ID and c3.Recstatus in "
                                             "(0,1) left outer join Comp c4 on t.Comp_ID=c4.Comp_ID ");
        if (kind.CompetitorType == 2 && kind.SinglesOrDoubles == QLatin1Char('S'))
            return kUnallocatedColumns + joins +
                   QStringLiteral("where t.TeamisPlayer='T' and t.PlayerID>0 and t.Player2ID=0 and t.Team_ID>0");
        // Any letter other than S is treated as doubles, so a team here must have a second member.
        if (kind.CompetitorType == 2)
            return kUnallocatedColumns + joins +
                   QStringLiteral("where t.RecStatus in (0,1) and t.TeamisPlayer='T' and t.PlayerID>0 and "
                                  "t.Player2ID<>0 and t.Team_ID>0");
        return kUnallocatedColumns + joins +
               QStringLiteral("where t.RecStatus in (0,1) and t.TeamisPlayer='F' and t.Team_ID>0");
    }
    // The wide choice: current and historical teams without a current entry, whether or not they
    // have ever played.
    if (choice == TUnallocatedChoice::AllUnallocated)
        return kUnallocatedColumns +
               QStringLiteral("left outer join Clubs c3 on t.Club_ID=c3.Club_ID and c3.Recstatus in (0,1) "
                              "left outer join Comp c4 on t.Comp_ID=c4.Comp_ID and c4.Recstatus in (0,1) where ") +
               kNotCompetitorOfCurrentComp + QStringLiteral("and t.RecStatus in (0,1) and t.Team_ID>0");
    // The narrow choice: only current teams that stand on either side of a current match. The
    // union gathers both sides, so one match on one side is enough.
    return kUnallocatedColumns +
           QStringLiteral("left outer join Clubs c3 on t.Club_ID=c3.Club_ID and c3.Recstatus=1 "
                          "left outer join Comp c4 on t.Comp_ID=c4.Comp_ID and c4.Recstatus in (0,1) "
                          "where t.Team_ID in (Select Distinct Team_1 From Matches where Recstatus=1 union "
                          "Select Distinct Team_2 from Matches where Recstatus=1) and t.RecStatus=1 and "
                          "t.Team_ID>0 and ") +
           kNotCompetitorOfCurrentComp;
}

// --- The competition of a side ---------------------------------------------

std::optional<TMoveComp> ReadMoveComp(db::Transaction &tr, int compId)
{
    // The columns are read by position below, so the select list and the numbers 0 to 11 have to
    // change together.
    db::Query q(tr, QStringLiteral("Select Name,CompStyle,CompetitorType,SinglesorDoubles,Sex,Started,"
                                   "Finals_Drawn_Up,Num_Rounds,Last_Round_Played,Num_Byes,Num_Teams,"
                                   "Teams_Registered from Comp where Comp_ID=:C"));
    q.setParam(0, compId);
    q.open();
    if (q.eof())
        return std::nullopt;
    TMoveComp c;
    c.CompID = compId;
    c.Name = q.asVariant(0).toString();
    // Null is read as 1 for the style and the competitor type. The counts further down have no
    // such default and turn null into 0.
    c.CompStyle = q.asVariant(1).isNull() ? 1 : q.asInt(1);
    c.CompetitorType = q.asVariant(2).isNull() ? 1 : q.asInt(2);
    c.SinglesOrDoubles = singlesOrDoubles(q.asVariant(3));
    c.Sex = q.asVariant(4).toString();
    c.Started = q.asVariant(5).toString() == QLatin1String("T");
    c.FinalsDrawnUp = q.asVariant(6).toString() == QLatin1String("T");
    c.NumRounds = q.asVariant(7).toInt();
    c.LastRoundPlayed = q.asVariant(8).toInt();
    c.NumByes = q.asVariant(9).toInt();
    c.NumTeams = q.asVariant(10).toInt();
    c.TeamsRegistered = q.asVariant(11).toInt();
    return c;
}

std::optional<TMoveComp> ReadMoveComp(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return ReadMoveComp(tr, compId); });
}

// The main stage answers from the competition already read, without a query; a pool's rounds come
// from its CompGroups row.
TSideRounds SideRounds(db::Connection &conn, const TMoveComp &comp, int groupNo)
{
    if (groupNo == -1)
        return {comp.NumRounds, comp.LastRoundPlayed};
    return db::readOnly(conn, [&](db::Transaction &tr) {
        return TSideRounds{poolRounds(tr, comp.CompID, groupNo), poolLastRound(tr, comp.CompID, groupNo)};
    });
}

// --- Checks ----------------------------------------------------------------

QString TeamKindRefusal(const TCompKind &comp, bool teamIsPlayer, int playerId, int player2Id)
{
    // Only type 2 asks for players as teams. In any other competition each team is accepted here,
    // a player-team included.
    if (comp.CompetitorType != 2)
        return {};
    if (!teamIsPlayer)
        return QStringLiteral("You must add a player as team rather than a regular team to this competition.");
    // An empty result means accepted. Singles refuses a team with players 7 and 9; doubles refuses
    // one with player 7 and no second member.
    if (comp.SinglesOrDoubles == QLatin1Char('S')) {
        if (playerId > 0 && player2Id > 0)
            return QStringLiteral("This is a singles event and you have selected a doubles team, please try again.");
    } else if (playerId > 0 && player2Id <= 0) {
        return QStringLiteral("This is a doubles event and you have selected a singles competitor, please try again.");
    }
    return {};
}

void CheckTeamKind(db::Connection &conn, const TCompKind &comp, int teamId)
{
    const QString refusal = db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select TeamisPlayer,PlayerID,Player2ID from Teams where Team_ID=:T"));
        q.setParam(0, teamId);
        q.open();
        // A team without a row is judged as a regular team: refused in a competition of type 2,
        // accepted in any other.
        if (q.eof())
            return TeamKindRefusal(comp, false, 0, 0);
        return TeamKindRefusal(comp, q.asVariant(0).toString() == QLatin1String("T"), q.asVariant(1).toInt(),
                               q.asVariant(2).toInt());
    });
    // The refusal is raised only here, after the read-only transaction has ended.
    if (!refusal.isEmpty())
        throw EPYCException(refusal);
}

namespace {

// Finals drawn up do not block by themselves; FinalsTeamsUnset must also give false. The flag is
// tested first, so that further call is made only when finals exist.
bool finalsBlock(db::Connection &conn, const TMoveComp &comp)
{
    return comp.FinalsDrawnUp && !fixtures::FinalsTeamsUnset(conn, comp.CompID);
}

} // namespace

void CheckEntryFinals(db::Connection &conn, int compId)
{
    const auto comp = ReadMoveComp(conn, compId);
    // An unknown competition is not refused here; EnterTeam raises that itself through
    // requireComp.
    if (comp && finalsBlock(conn, *comp))
        throw EPYCException(QStringLiteral("You cannot move a team into a competition when finals have been drawn up."));
}

// The checks run in a fixed order and the first that fails is the message the user sees. The
// comparison of the two sides comes first because it needs no read.
void CheckGroupMove(db::Connection &conn, const TSideChoice &source, const TSideChoice &target, int teamId,
                    bool movingRight)
{
    // Two different pools of one competition pass this test, so a team can go from pool 1 to pool
    // 2. The wording about pools is used only for a move to the right.
    if (source.CompID == target.CompID && source.GroupNo == target.GroupNo) {
        if (movingRight && source.GroupNo != -1)
            throw EPYCException(QStringLiteral("You have selected the same pool in the same competition."));
        throw EPYCException(QStringLiteral("Both competitions are the same"));
    }
    const auto from = ReadMoveComp(conn, source.CompID);
    const auto to = ReadMoveComp(conn, target.CompID);
    if (!from || !to)
        throw EPYCException(QStringLiteral("Please select a competition on both sides."));
    if (finalsBlock(conn, *to))
        throw EPYCException(QStringLiteral("You cannot move a team into a competition when finals have been drawn up."));
    if (finalsBlock(conn, *from))
        throw EPYCException(QStringLiteral("You cannot move a team out of a competition when finals have been drawn up."));
    if (from->CompetitorType != to->CompetitorType)
        throw EPYCException(QStringLiteral(
            "Competitions are of different types, one is player and one is team, please select again"));
    // The letter is compared only for type 2; for competitions of other types it has no influence
    // on the move.
    if (from->CompetitorType == 2 && from->SinglesOrDoubles != to->SinglesOrDoubles)
        throw EPYCException(QStringLiteral("You cannot regrade between a singles and a doubles competition."));
    // This looks at the list the caller filled for the target side, not at the database, so the
    // caller has to keep that list up to date.
    if (target.Competitors.contains(teamId))
        throw EPYCException(QStringLiteral("This team is already in the competition you are trying to move it to."));
}

// --- Withdrawal ------------------------------------------------------------

TRoundRange WithdrawalRounds(db::Connection &conn, int compId, int groupNo)
{
    // The range starts after the last played round: with 5 of 14 rounds played it is 6 to 14. When
    // all 14 are played it is 15 to 14, so First is then above Last.
    if (groupNo == -1) {
        const auto comp = ReadMoveComp(conn, compId);
        return comp ? TRoundRange{comp->LastRoundPlayed + 1, comp->NumRounds} : TRoundRange{};
    }
    // A pool takes its last played round from GetLastPlayedRound and not from the LastRoundPlayed
    // column that SideRounds shows; only the end of the range comes from CompGroups.
    const int last = fixtures::GetLastPlayedRound(conn, compId, groupNo);
    return {last + 1, db::readOnly(conn, [&](db::Transaction &tr) { return poolRounds(tr, compId, groupNo); })};
}

TPickNumberRequest WithdrawalRoundRequest(db::Connection &conn, int compId, int groupNo)
{
    const TRoundRange range = WithdrawalRounds(conn, compId, groupNo);
    return fixtures::NumberRangeRequest(
        range.First, range.Last, QStringLiteral("Please select the round at which\nyou wish to withdraw this team"));
}

// Bye 3 is stored as team -3. The row is made before matches refer to it, so that a join to Teams
// finds a name for the bye. A number below 1 or a bye that exists already changes nothing, so the
// call can be repeated.
void EnsureByeTeam(db::Transaction &tr, int byeNumber)
{
    if (byeNumber < 1 ||
        db::scalarInt(tr, QStringLiteral("Select Count(*) from Teams where Team_ID=:T"), {-byeNumber}) > 0)
        return;
    db::exec(tr,
             QStringLiteral("Insert into Teams (Team_ID,Name,Ladder_Name,NickName,Club_ID,Comp_ID,RecStatus) "
                            "values (:T,'Bye','Bye','Bye',-1,0,1)"),
             {-byeNumber});
}

// Marks the entry as removed, lowers the counts, turns the team's unplayed matches into byes and
// keeps its registrations outside any competition. Everything runs in tr, so an exception from any
// step undoes the earlier ones when the caller rolls back. The names and counts returned are what
// OfferWithdrawalRedraw puts in its question.
TWithdrawal WithdrawTeam(db::Transaction &tr, int compId, int groupNo, int teamId, int round)
{
    const TMoveComp comp = requireComp(tr, compId);
    TWithdrawal w;
    w.CompName = comp.Name;
    w.Round = round;
    w.Started = comp.Started;
    w.TeamName = db::scalar(tr, QStringLiteral("Select Name from Teams where Team_ID=:T"), {teamId}).toString();

    // Only the entry in this group is marked; rows of the same team in other groups stay. The row
    // is kept, so EnterTeam can bring it back if the team returns.
    db::exec(tr,
             QStringLiteral("Update Competitors set RecStatus=-1 where CompID=:C and CompetitorID=:T and GroupNo=:G"),
             {compId, teamId, groupNo});

    // Counts: a full competition shrinks with the team.
    const int registered = comp.TeamsRegistered - 1;
    // With 8 of 8 places taken, both counts become 7. With 6 registered for 8 places, the places
    // stay at 8 and 5 teams remain.
    const int numTeams = comp.NumTeams == registered + 1 ? registered : comp.NumTeams;
    db::exec(tr, QStringLiteral("Update Comp set Teams_Registered=:R,Num_Teams=:N where Comp_ID=:C"),
             {registered, numTeams, compId});

    if (comp.Started) {
        // The team is replaced by a bye of its own, numbered after the highest one in the group:
        // where there is one bye already, the new one is number 2. An existing bye is not reused,
        // so two byes of the same round stay distinct.
        w.ByeNumber = fixtures::GetMaxByeNumber(tr, compId, 1, groupNo) + 1;
        db::exec(tr, QStringLiteral("Update Comp set Num_Byes=:B where Comp_ID=:C"), {w.ByeNumber, compId});
        EnsureByeTeam(tr, w.ByeNumber);
        QList<std::pair<int, int>> matches;  // match, side
        {
            // The chosen round is included and played matches are left out, so results stay with
            // the team. An unplayed match of an earlier round also keeps the team.
            db::Query q(tr, QStringLiteral("Select m.Match_ID,m.Team_1 from matches m where m.roundNo>= :LastRound "
                                           "and m.Comp_ID=:CompID and m.GroupNo=:GroupNo and (m.Team_1=:TeamID or "
                                           "m.Team_2=:TeamID) and m.Played='F'"));
            q.setParam(QStringLiteral("LastRound"), round);
            q.setParam(QStringLiteral("CompID"), compId);
            q.setParam(QStringLiteral("GroupNo"), groupNo);
            q.setParam(QStringLiteral("TeamID"), teamId);
            // The matches are collected first and changed afterwards, because the updates alter
            // the very columns this select filters on.
            for (q.open(); !q.eof(); q.next())
                matches.append({q.asInt(0), q.asInt(1) == teamId ? 1 : 2});
        }
        const int bye = -w.ByeNumber;
        for (const auto &[matchId, side] : matches) {
            // The number of a bye side is its team id plus one: bye 3 has team -3 and number 1 - 3
            // = -2. RenumberPlaceholderSides keeps to the same rule.
            db::exec(tr,
                     side == 1 ? QStringLiteral("Update Matches set Team_1=:B,Team_1_Number=:N where Match_ID=:M")
                               : QStringLiteral("Update Matches set Team_2=:B,Team_2_Number=:N where Match_ID=:M"),
                     {bye, 1 - w.ByeNumber, matchId});
            // The umpires are taken off before the recount, so the count is made from what
            // remains.
            fixtures::DeleteMatchUmpires(tr, matchId);
            RecountMatchUmpires(tr, matchId);
        }
        w.MatchesChanged = int(matches.size());
    }

    // The team's players are kept with the team outside any competition.
    struct Reg
    {
        int player;
        QVariantList values;  // PlayNo, PlayPos, Finals, FinalsQual, Is_Active, RecStatus, Status
    };
    QList<Reg> regs;
    {
        // The rows are read into a list first because the loop below writes to the same table.
        // Registrations of each status are taken, and the copy keeps the status; the rows under
        // the old competition are not changed.
        db::Query q(tr, QStringLiteral("Select Player_ID,PlayNo,PlayPos,Finals,FinalsQual,Is_Active,RecStatus,Status "
                                       "from RegPlay r where r.Comp_ID=:CompID and r.Team_ID=:TeamID"));
        q.setParams({compId, teamId});
        for (q.open(); !q.eof(); q.next())
            regs.append({q.asInt(0), {q.asVariant(1), q.asVariant(2), q.asVariant(3), q.asVariant(4), q.asVariant(5),
                                      q.asVariant(6), q.asVariant(7)}});
    }
    for (const Reg &r : regs) {
        // The values stand in the order of the set list, followed by the player and the team for
        // the where clause. The insert names its columns in the same order, so one list serves
        // both statements.
        QVariantList params = r.values;
        params << r.player << teamId;
        // The update is tried first because a row under Comp_ID 0 may be left from an earlier
        // time; inserting at once would give the player two such rows.
        const qint64 updated =
            db::exec(tr,
                     QStringLiteral("Update RegPlay set PlayNo=:PN,PlayPos=:PP,Finals=:F,FinalsQual=:FQ,Is_Active=:A,"
                                    "RecStatus=:RS,Status=:S where Player_ID=:P and Team_ID=:T and Comp_ID=0"),
                     params);
        if (updated == 0) {
            // The insert needs only the new key in addition, and it goes in front because
            // RegPlay_ID is the first column named.
            params.prepend(db::nextGeneratorValue(tr, QStringLiteral("GEN_REGPLAY_ID")));
            db::exec(tr,
                     QStringLiteral("Insert into RegPlay (RegPlay_ID,PlayNo,PlayPos,Finals,FinalsQual,Is_Active,"
                                    "RecStatus,Status,Player_ID,Team_ID,Comp_ID) values "
                                    "(:ID,:PN,:PP,:F,:FQ,:A,:RS,:S,:P,:T,0)"),
                     params);
        }
    }
    return w;
}

// The result always holds a value; a failure leaves through the exception of runAction instead.
std::optional<TWithdrawal> WithdrawTeam(db::Connection &conn, int compId, int groupNo, int teamId, int round)
{
    TWithdrawal w;
    runAction(conn, [&](db::Transaction &tr) { w = WithdrawTeam(tr, compId, groupNo, teamId, round); });
    return w;
}

// --- Entry -----------------------------------------------------------------

void ReclaimRegistrations(db::Transaction &tr, int teamId, int targetCompId)
{
    // The rows are moved, not copied. A player who already has a row in the target competition, of
    // whatever status, keeps that one, and the row under Comp_ID 0 stays where it is, so nobody is
    // registered there twice.
    db::exec(tr,
             QStringLiteral("Update RegPlay r set r.Comp_ID=:C where r.Team_ID=:T and r.Comp_ID=0 and not exists "
                            "(Select 1 from RegPlay r2 where r2.Team_ID=r.Team_ID and r2.Player_ID=r.Player_ID and "
                            "r2.Comp_ID=:C)"),
             {targetCompId, teamId});
}

// Copies the team's ladder row for the last played round of the source into an adjustment of the
// target group, so that the team starts there with its earlier results. Without such a row it
// gives false and writes nothing.
bool CarryLadderRecord(db::Transaction &tr, int sourceCompId, int sourceGroupNo, int targetCompId, int targetGroupNo,
                       int teamId)
{
    const int round = MaxPlayedRound(tr, sourceCompId, -1);
    db::Query q(tr, QStringLiteral("Select Played,Won,Lost,Drawn,Byes,Washouts,Forfeits,Forfeitwins,For_,Against,"
                                   "BonusPoints,For2,Against2,PenaltyPoints,InningsFor,InningsAgst,WDLRecord,Points "
                                   "from ladders2 where compid=:compid and teamid=:teamid and GroupNo=:GroupNo and "
                                   "RoundNo=:RoundNo"));
    q.setParams({sourceCompId, teamId, sourceGroupNo, round});
    q.open();
    if (q.eof())
        return false;
    // Null becomes 0, so the numeric columns of the adjustment are filled even where the ladder
    // has gaps.
    auto num = [&](int i) { return q.isNull(i) ? QVariant(0) : q.asVariant(i); };
    // The ladder's For_, Against, InningsFor and InningsAgst may hold a
    // fraction (bowls' match points, baseball's innings); the adjustment
    // keeps whole numbers there, rounded as the engine rounds.
    auto whole = [&](int i) { return db::wholeNumber(num(i)); };
    // Bonus and penalty points travel in columns of their own, so Points is brought back to what
    // it was without them. A total of 30 with 4 bonus and 2 penalty points gives 30 - 4 + 2 = 28;
    // leaving it at 30 would carry them twice.
    const double points = q.asVariant(17).toDouble() - q.asVariant(10).toDouble() + q.asVariant(13).toDouble();
    // Played .. Against2, Penalty_Points, Innings_For, Innings_Agst, WDLRecord, Points, RoundNo
    QVariantList values;
    // Positions 8 and 9 are For_ and Against, the two in this range that must be whole numbers;
    // the others are passed on as they were read.
    for (int i = 0; i <= 12; ++i)
        values << (i == 8 || i == 9 ? whole(i) : num(i));
    // The adjustment belongs to the round after the last one played in the target: with 5 rounds
    // played there, it is stored for round 6.
    values << num(13) << whole(14) << whole(15) << q.asVariant(16).toString() << points
           << MaxPlayedRound(tr, targetCompId, -1) + 1;
    // All columns must have been read by this point, because num and whole fetch their values from
    // this query.
    q.close();
    // The keys come last, since the update has them in its where clause. The insert lists its
    // columns in the same order and can use the same values.
    values << teamId << targetCompId << targetGroupNo;
    // An adjustment the team already has in this group is overwritten, not added to.
    const qint64 updated =
        db::exec(tr,
                 QStringLiteral("Update LaddAdj set Played=:P,Won=:W,Lost=:L,Drawn=:D,Byes=:B,Washouts=:WO,Forfeits=:F,"
                                "Forfeitwins=:FW,For_=:FO,Against=:AG,BonusPoints=:BP,For2=:F2,Against2=:A2,"
                                "Penalty_Points=:PP,Innings_For=:IF,Innings_Agst=:IA,WDLRecord=:WDL,Points=:PTS,"
                                "RoundNo=:R where Team_ID=:T and Comp_ID=:C and GroupNo=:G"),
                 values);
    if (updated == 0)
        db::exec(tr,
                 QStringLiteral("Insert into LaddAdj (Played,Won,Lost,Drawn,Byes,Washouts,Forfeits,Forfeitwins,For_,"
                                "Against,BonusPoints,For2,Against2,Penalty_Points,Innings_For,Innings_Agst,WDLRecord,"
                                "Points,RoundNo,Team_ID,Comp_ID,GroupNo) values (:P,:W,:L,:D,:B,:WO,:F,:FW,:FO,:AG,:BP,"
                                ":F2,:A2,:PP,:IF,:IA,:WDL,:PTS,:R,:T,:C,:G)"),
                 values);
    return true;
}

// Runs before the move's own transaction, since it puts questions to the user and may rebuild a
// ladder. That rebuild is committed in an action of its own and therefore remains even when the
// move fails afterwards.
bool AskCarryLadderRecord(db::Connection &conn, int sourceCompId, int sourceGroupNo, int teamId)
{
    // Source 0 means that the team comes from no competition; there is nothing to carry and
    // nothing is asked.
    if (sourceCompId == 0 ||
        !dialogs().confirm(
            QStringLiteral("Do you want this team to transfer in with any records from its previous competition?")))
        return false;
    int round = 0;
    const bool found = db::readOnly(conn, [&](db::Transaction &tr) {
        round = MaxPlayedRound(tr, sourceCompId, -1);
        return hasLadderRow(tr, sourceCompId, sourceGroupNo, teamId, round);
    });
    if (found)
        return true;
    if (!dialogs().confirm(QStringLiteral("This team does not appear to have a ladder record for the last round "
                                          "played(%1). Do you wish to rebuild the ladder for this round?")
                               .arg(round)))
        return false;
    // Unlike runAction, this also catches errors that do not come from the database and shows them
    // in the same words; for those the text comes from what().
    try {
        db::inAction(conn, [&](db::Transaction &tr) {
            StatsModule().RebuildLadder(tr, sourceCompId, round, sourceGroupNo, false);
        });
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        throw regradingFailure(dbError ? dbError->message() : QString::fromStdString(e.what()));
    }
    // The rebuild need not produce a row for this team, so the ladder is looked at again. If there
    // is still none, the user is told and the entry goes on without a record.
    if (db::readOnly(conn,
                     [&](db::Transaction &tr) { return hasLadderRow(tr, sourceCompId, sourceGroupNo, teamId, round); }))
        return true;
    dialogs().message(QStringLiteral("No ladder adjustment has been created. You will have to create it manually if "
                                     "this team will take any points into the new competition."));
    return false;
}

// Puts the team in the place of one bye in the group's unplayed matches from fromRound on, and
// gives the number of matches filled. On side 1 the match can also take the team's ground and
// start time.
int FillByeSlots(db::Transaction &tr, int compId, int groupNo, int fromRound, int byeNumber, int teamId,
                 int teamNumber)
{
    struct Slot
    {
        int match, side;
        // Remembers whether the match had a time, so that the team's preferred time fills a gap
        // but does not replace a time already set.
        bool hasTime;
    };
    QList<Slot> byeSlots;
    {
        db::Query q(tr, QStringLiteral("Select m.Match_ID,m.Team_1,m.Match_Time from matches m where "
                                       "m.roundNo>= :LastRound and m.Comp_ID=:CompID and m.GroupNo=:GroupNo and "
                                       "(m.Team_1=:TeamID or m.Team_2=:TeamID) and m.Played='F'"));
        q.setParam(QStringLiteral("LastRound"), fromRound);
        q.setParam(QStringLiteral("CompID"), compId);
        q.setParam(QStringLiteral("GroupNo"), groupNo);
        q.setParam(QStringLiteral("TeamID"), -byeNumber);
        for (q.open(); !q.eof(); q.next())
            byeSlots.append({q.asInt(0), q.asInt(1) == -byeNumber ? 1 : 2, !q.isNull(2)});
    }
    if (byeSlots.isEmpty())
        return 0;
    // With the flag off only the team and its number are written, so the ground and time of each
    // match stay as the fixture has them.
    const bool homeGrounds =
        db::scalar(tr, QStringLiteral("Select Home_Ground_Flag from IDCtrl")).toString() == QLatin1String("T");
    int ground = 0;
    QVariant start;
    if (homeGrounds) {
        ground =
            db::scalarInt(tr, QStringLiteral("Select Coalesce(Ground_ID,0) from Teams where Team_ID=:TID"), {teamId});
        start = db::scalar(tr, QStringLiteral("Select Start_Pref from Teams where Team_ID=:TID"), {teamId});
    }
    for (const Slot &s : byeSlots) {
        // Only side 1 brings its own ground and start time; on side 2 the match keeps those of its
        // opponent or of the fixture.
        if (s.side == 2) {
            db::exec(tr, QStringLiteral("Update Matches set Team_2=:T,Team_2_Number=:N where Match_ID=:M"),
                     {teamId, teamNumber, s.match});
            continue;
        }
        db::exec(tr, QStringLiteral("Update Matches set Team_1=:T,Team_1_Number=:N where Match_ID=:M"),
                     {teamId, teamNumber, s.match});
        if (!homeGrounds)
            continue;
        if (ground != 0)
            db::exec(tr, QStringLiteral("Update Matches set Ground_ID=:G where Match_ID=:M"), {ground, s.match});
        // A preferred time of 00:00 is treated like none, the same as null.
        if (!s.hasTime && !start.isNull() && start.toTime() != QTime(0, 0))
            db::exec(tr, QStringLiteral("Update Matches set Match_Time=:T where Match_ID=:M"), {start, s.match});
    }
    return int(byeSlots.size());
}

// All numbers and counts are worked out before the team's own row is written, because that row
// would change the answers. After that come the registrations, the ladder record, the entry, the
// matches and last the competition's counts. In a move this must follow WithdrawTeam in the same
// transaction.
TEntry EnterTeam(db::Transaction &tr, const TEntryRequest &r)
{
    const TMoveComp comp = requireComp(tr, r.TargetCompID);
    const bool pool = r.TargetGroupNo != -1;
    TEntry e;
    e.CompName = comp.Name;
    e.Started = comp.Started;

    // One more round when every round is played.
    if (pool && poolRounds(tr, r.TargetCompID, r.TargetGroupNo) == poolLastRound(tr, r.TargetCompID, r.TargetGroupNo))
        db::exec(tr, QStringLiteral("Update CompGroups set NumRounds=:N where CompID=:C and GroupNo=:G"),
                 {comp.NumRounds + 1, r.TargetCompID, r.TargetGroupNo});
    // With 14 of 14 rounds played a fifteenth is added, so the new team has a round to play in;
    // with 5 of 14 played the number stays 14.
    const int numRounds = comp.NumRounds == comp.LastRoundPlayed ? comp.NumRounds + 1 : comp.NumRounds;

    // The highest bye of the group's unplayed rounds is the team's place.
    const int fromRound = pool ? poolLastRound(tr, r.TargetCompID, r.TargetGroupNo) : comp.LastRoundPlayed;
    // The search begins at the last played round itself. FillByeSlots uses the same start but
    // takes only matches with Played 'F', so finished matches are not touched.
    e.ByeNumber = fixtures::GetMaxByeNumber(tr, r.TargetCompID, fromRound, r.TargetGroupNo);

    // The team gets a number in the competition as a whole and, in a pool, a second one within the
    // pool. On the main stage the second is stored as -1.
    e.CompetitorNo = fixtures::NextFreeCompetitorNo(tr, r.TargetCompID, -1);
    e.GroupCompetitorNo = pool ? fixtures::NextFreeCompetitorNo(tr, r.TargetCompID, r.TargetGroupNo) : -1;

    // The teams are counted afresh instead of adding to the stored count; the 1 is for this team,
    // whose entry is not written yet. With 8 places and 8 teams both counts become 9; with 6 teams
    // there are 7 registered and the 8 places stay.
    const int registered = fixtures::CountGroupCompetitors(tr, r.TargetCompID, -1) + 1;
    const int numTeams = std::max(comp.NumTeams, registered);

    // In a move the registrations are under Comp_ID 0 only once WithdrawTeam has put them there.
    ReclaimRegistrations(tr, r.TeamID, r.TargetCompID);
    // CarryLadder is the answer given earlier, while LadderCarried says whether a row was really
    // found and copied.
    if (r.CarryLadder)
        e.LadderCarried =
            CarryLadderRecord(tr, r.SourceCompID, r.SourceGroupNo, r.TargetCompID, r.TargetGroupNo, r.TeamID);

    // A row withdrawn earlier comes back with the new numbers.
    const qint64 revived = db::exec(tr,
                                    QStringLiteral("Update Competitors set RecStatus=1,CompetitorNo=:N,"
                                                   "GroupCompetitorNo=:GN where CompID=:C and CompetitorID=:T and "
                                                   "GroupNo=:G"),
                                    {e.CompetitorNo, e.GroupCompetitorNo, r.TargetCompID, r.TeamID, r.TargetGroupNo});
    if (revived == 0)
        db::exec(tr,
                 QStringLiteral("Insert into Competitors (CompetitorNo,GroupCompetitorNo,CompID,CompetitorID,GroupNo,"
                                "RecStatus) values (:N,:GN,:C,:T,:G,1)"),
                 {e.CompetitorNo, e.GroupCompetitorNo, r.TargetCompID, r.TeamID, r.TargetGroupNo});

    // Before the competition has started there are no matches to fill, and the number of byes is
    // written back unchanged.
    QVariant numByes = comp.NumByes;
    if (comp.Started) {
        if (e.ByeNumber > 0) {
            // Matches of a pool carry the number within the pool, those of the main stage the
            // number in the competition.
            FillByeSlots(tr, r.TargetCompID, r.TargetGroupNo, fromRound, e.ByeNumber, r.TeamID,
                         pool ? e.GroupCompetitorNo : e.CompetitorNo);
            // The team took the bye with the highest number, so the rest stay numbered without a
            // gap: after bye 3 is filled, byes 1 and 2 remain.
            numByes = e.ByeNumber - 1;
        } else {
            numByes = 1;  // a redraw follows
        }
    }
    db::exec(tr,
             QStringLiteral("Update Comp set Num_Rounds=:R,Teams_Registered=:TR,Num_Teams=:NT,Num_Byes=:B "
                            "where Comp_ID=:C"),
             {numRounds, registered, numTeams, numByes, r.TargetCompID});
    return e;
}

// The request is taken by value because the user's answer replaces its CarryLadder, whatever the
// caller had set. The question comes before the transaction opens.
std::optional<TEntry> EnterTeam(db::Connection &conn, TEntryRequest request)
{
    request.CarryLadder = AskCarryLadderRecord(conn, request.SourceCompID, request.SourceGroupNo, request.TeamID);
    TEntry e;
    runAction(conn, [&](db::Transaction &tr) { e = EnterTeam(tr, request); });
    return e;
}

// --- A move between groups ---------------------------------------------------

std::optional<TMove> MoveTeam(db::Connection &conn, int sourceCompId, int sourceGroupNo, int targetCompId,
                              int targetGroupNo, int teamId, int round)
{
    TEntryRequest request{sourceCompId, sourceGroupNo, targetCompId, targetGroupNo, teamId, false};
    // The question comes before the withdrawal, so an error while rebuilding the ladder stops the
    // move with the team still in its old competition.
    request.CarryLadder = AskCarryLadderRecord(conn, sourceCompId, sourceGroupNo, teamId);
    TMove move;
    // Both steps share one transaction, so a failed entry also undoes the withdrawal. The order
    // matters: the withdrawal leaves the registrations under Comp_ID 0, where the entry picks them
    // up.
    runAction(conn, [&](db::Transaction &tr) {
        move.Withdrawal = WithdrawTeam(tr, sourceCompId, sourceGroupNo, teamId, round);
        move.Entry = EnterTeam(tr, request);
    });
    return move;
}

// --- After the commit -------------------------------------------------------

TFixtureFollowUp OfferWithdrawalRedraw(const TWithdrawal &w)
{
    // In a competition that has not started no match was turned into a bye, so there is nothing to
    // ask.
    if (!w.Started)
        return TFixtureFollowUp::None;
    const QString text =
        QStringLiteral("%1 has been transferred out of %2\nand %3 matches involving this team from round %4 have been "
                       "made into byes.\nYou now appear to have %5 bye(s) in this competition.\nYou may keep the "
                       "fixture as it is or re-draw it to allow for less teams.\nDo you wish to proceed with a "
                       "re-draw now?.")
            .arg(w.TeamName, w.CompName)
            .arg(w.MatchesChanged)
            .arg(w.Round)
            .arg(w.ByeNumber);
    // A No leads to editing the fixture, not to nothing, because its matches have changed either
    // way.
    return dialogs().confirm(text) ? TFixtureFollowUp::Redraw : TFixtureFollowUp::EditFixture;
}

TFixtureFollowUp OfferEntryRedraw(const TEntry &e)
{
    // A bye number above 0 means that there was a bye for the team to take. With 3 byes the text
    // says that they went from 3 to 2 and that the team went into bye number 3.
    if (e.ByeNumber > 0) {
        const QString text =
            QStringLiteral("The number of byes in %1 has been reduced\nfrom %2 to %3 and the team has been attempted "
                           "to be slotted into bye number %4.\nThis may not give the result you require and the "
                           "fixture may need to be redrawn.\nDo you wish to redraw this fixture now?")
                .arg(e.CompName)
                .arg(e.ByeNumber)
                .arg(e.ByeNumber - 1)
                .arg(e.ByeNumber);
        return dialogs().confirm(text) ? TFixtureFollowUp::Redraw : TFixtureFollowUp::EditFixture;
    }
    // In a started competition without a bye the team has found no match, so the redraw is
    // returned without a question.
    return e.Started ? TFixtureFollowUp::Redraw : TFixtureFollowUp::None;
}

int SetFixtureTemplate(db::Transaction &tr, int compId, int groupNo)
{
    // The main stage goes by the places of the competition, which may be more than the teams
    // entered; a pool goes by its current entries.
    const int teams =
        groupNo == -1
            ? db::scalarInt(tr, QStringLiteral("Select Num_Teams from Comp where Comp_ID=:C"), {compId})
            : db::scalarInt(tr,
                            QStringLiteral("Select Count(*) from Competitors where Recstatus=1 and CompID=:C and "
                                           "GroupNo=:G"),
                            {compId, groupNo});
    // Pools are looked up among the templates of style 1 as well. When no template fits the number
    // of teams, the result is 0, and that is stored too.
    const int fixture = db::scalarInt(
        tr, QStringLiteral("Select First 1 FixtureID from Fixtures where CompetitorNumber=:N and CompStyle=1"), {teams});
    if (groupNo == -1)
        db::exec(tr, QStringLiteral("Update Comp set Fixture_ID=:F where Comp_ID=:C"), {fixture, compId});
    else
        db::exec(tr, QStringLiteral("Update CompGroups set FixtureID=:F where CompID=:C and GroupNo=:G"),
                 {fixture, compId, groupNo});
    return fixture;
}

int SetFixtureTemplate(db::Connection &conn, int compId, int groupNo)
{
    int fixture = 0;
    runAction(conn, [&](db::Transaction &tr) { fixture = SetFixtureTemplate(tr, compId, groupNo); });
    return fixture;
}

// Sets the number of each side with a negative team to the team id plus one: -3 gives -2, and -1
// gives 0. A match corrected on both sides counts twice in the result.
int RenumberPlaceholderSides(db::Connection &conn)
{
    qint64 changed = 0;
    runAction(conn, [&](db::Transaction &tr) {
        // "Is distinct from" treats null as a different value, so a side without a number is
        // filled in, while sides that are right are neither written nor counted.
        changed = db::exec(tr, QStringLiteral("Update Matches m Set m.Team_1_Number=Cast((m.Team_1+1) as SmallInt) "
                                              "where m.Team_1<0 and m.Team_1_Number is distinct from m.Team_1+1"));
        changed += db::exec(tr, QStringLiteral("Update Matches m Set m.Team_2_Number=Cast((m.Team_2+1) as SmallInt) "
                                               "where m.Team_2<0 and m.Team_2_Number is distinct from m.Team_2+1"));
    });
    return int(changed);
}

// --- New player-teams --------------------------------------------------------

QString CompetitionPlayersSql(const QString &compSex, bool doubles)
{
    QString sql = QStringLiteral("Select p.Player_ID,p.Surname,p.First_Name,p.Date_of_Birth,p.Sex,c.Name as Club "
                                 "from Playraw p ");
    // For doubles the inner join leaves out players without a current club membership; for singles
    // they stay in the list with an empty club. A player with several memberships gives a row for
    // each.
    sql += doubles ? QStringLiteral("join Memberclubs m on p.Player_ID=m.Player_ID and m.Recstatus=1 ")
                   : QStringLiteral("left outer join memberclubs m on p.Player_ID=m.Player_ID ");
    // A player is left out when either place of a team entered in this competition holds that
    // player, so nobody can be chosen for a second team there.
    sql += QStringLiteral("left outer join clubs c on m.Club_ID=c.Club_ID where p.Recstatus in (0,1) and not exists "
                          "(Select 1 from Teams t join Competitors k on k.CompetitorID=t.Team_ID where "
                          "k.CompID=:CompID and k.Recstatus=1 and (t.PlayerID=p.Player_ID or "
                          "t.Player2ID=p.Player_ID))");
    // The case of the letters does not matter. Any value other than MEN or WOMEN, an empty one
    // included, sets no limit and lists both sexes.
    const QString sex = compSex.toUpper();
    if (sex == QLatin1String("MEN"))
        sql += QStringLiteral(" and p.Sex='M'");
    else if (sex == QLatin1String("WOMEN"))
        sql += QStringLiteral(" and p.Sex='F'");
    return sql;
}

QString CompetitionPlayersCaptions()
{
    // One caption for each column of CompetitionPlayersSql, in the same order and separated by
    // line breaks; a column added there needs its caption here.
    return QStringLiteral("Player ID\nSurname\nFirst Name\nDate of Birth\nSex\nClub Name");
}

} // namespace pennant::organisation
