/*
 * Changes the Competitors rows of a competition and keeps Comp.Teams_Registered in step within the
 * same transaction. Pool rows and the unplaced row (GroupNo -1) share one table, so stage and
 * group decide which rows an operation touches. Recstatus 1 marks a current row and -1 a removed
 * one, which a later add can bring back. The add functions do not call CheckCanAddCompetitors, so
 * a caller that wants its refusals runs it first.
 */
#include "competitions/Competitors.h"

#include "competitions/CompGroups.h"

#include <core/EPYCException.h>
#include <core/Terminology.h>
#include <fixtures/FixtureQueries.h>
#include <fixtures/CompetitorNumbers.h>
#include <platform/db/Statements.h>

#include <mutex>

namespace pennant::competitions {

namespace {

std::mutex movesMutex;
TRegistrationMoves installedMoves;

// Returns a copy, so the moves run without movesMutex held and a later SetRegistrationMoves does
// not affect an action already under way.
TRegistrationMoves currentMoves()
{
    std::lock_guard lock(movesMutex);
    return installedMoves;
}

// The condition on the rows of the stage a Teams-tab add or remove works in.
QString stageGroups(QChar stage)
{
    return stage.toUpper() == QLatin1Char('I') ? QStringLiteral(" and GroupNo<=100") : QStringLiteral(" and GroupNo=-1");
}

} // namespace

TRegistrationMoves SetRegistrationMoves(TRegistrationMoves moves)
{
    std::lock_guard lock(movesMutex);
    std::swap(installedMoves, moves);
    return moves;
}

TAddResult AddCompetitor(db::Connection &conn, int compId, int competitorId, int number, QChar stage)
{
    return db::inAction(conn,
                        [&](db::Transaction &tr) { return AddCompetitor(tr, compId, competitorId, number, stage); });
}

TAddResult AddCompetitor(db::Transaction &tr, int compId, int competitorId, int number, QChar stage)
{
    const TRegistrationMoves moves = currentMoves();
    {
        const TCompSettings s = ReadCompSettings(tr, compId);
        // A current row in any group of the stage ends the call here, before the count is touched,
        // so a repeated add leaves Teams_Registered as it was.
        if (db::scalarInt(tr,
                          QStringLiteral("Select count(CompetitorID) from Competitors where CompetitorID=:CID and "
                                         "CompID=:CompID and Recstatus=1") +
                              stageGroups(stage),
                          {competitorId, compId}) > 0)
            return TAddResult::AlreadyListed;
        const bool teams = s.competitorType == 1;
        // The removed row of this stage to bring back: a pool row before the unplaced one.
        const QVariant removedGroup = db::scalar(
            tr,
            QStringLiteral("Select max(GroupNo) from Competitors where CompetitorID=:CID and CompID=:CompID and "
                           "Recstatus=-1") +
                stageGroups(stage),
            {competitorId, compId});
        TAddResult result;
        if (removedGroup.isValid()) {
            db::exec(tr,
                     QStringLiteral("Update Competitors Set Recstatus=1 where CompID=:CompID and CompetitorID=:TID and "
                                    "GroupNo=:G"),
                     {compId, competitorId, removedGroup.toInt()});
            // Its old number may have gone to another competitor meanwhile.
            fixtures::SettleCompetitorNumber(tr, compId, competitorId, removedGroup.toInt());
            db::exec(tr, QStringLiteral("Update Regplay Set Recstatus=1 where Comp_ID=:CompID and Team_ID=:TID"),
                     {compId, competitorId});
            result = TAddResult::Revived;
        } else {
            db::exec(tr,
                     QStringLiteral("Insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, "
                                    "GroupCompetitorNo, Recstatus) values (:C, :ID, -1, :N, -1, 1)"),
                     {compId, competitorId, number});
            // Needs both functions: the first finds the source, the second copies from it. A
            // previous id of 0 means there is none, and an id equal to compId is skipped so that a
            // competition is not copied onto itself.
            if (teams && moves.findTeamCompetition && moves.copyRegisteredPlayers) {
                const int previous = moves.findTeamCompetition(tr, competitorId);
                if (previous > 0 && previous != compId)
                    moves.copyRegisteredPlayers(tr, competitorId, previous, compId, false);
            }
            result = TAddResult::Added;
        }
        // Reached by a revived and by a new row alike, as removal took the revived one off the
        // count. Coalesce turns a null count into 0, so the first add gives 1.
        db::exec(tr, QStringLiteral("Update Comp Set Teams_Registered=Coalesce(Teams_Registered,0)+1 where Comp_ID=:C"),
                     {compId});
        return result;
    }
}

void AddCompetitorToPool(db::Connection &conn, int compId, int teamId, int pool)
{
    const bool underWay = fixtures::IsGroupStarted(conn, compId, pool);
    db::inAction(conn, [&](db::Transaction &tr) {
        const TCompSettings s = ReadCompSettings(tr, compId);
        // A competition of 8 with 8 registered is refused; with 7 the add goes on and the count
        // becomes 8.
        if (s.teamsRegistered >= s.numTeams)
            throw EPYCException(ApplyTerminology(
                QStringLiteral("Competition is full. You must add a new pool before adding more teams.")));
        const int number = fixtures::FirstFreeCompetitorNo(tr, compId, s.numTeams, QLatin1Char('I'), 0);
        // The value in number belongs to the whole competition, slot to this pool alone. Matches
        // refer to the slot, so the updates below search by it.
        const int slot = fixtures::NextFreeCompetitorNo(tr, compId, pool);
        db::exec(
            tr,
            QStringLiteral("Insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, GroupCompetitorNo, "
                           "Recstatus) values (:C, :ID, :G, :N, :GN, 1)"),
            {compId, teamId, pool, number, slot});
        // With slot 4 in pool 2, matches of group 2 whose Team_1_Number or Team_2_Number is 4 get
        // teamId on that side. Both updates are needed because the slot may stand first in one
        // match and second in another.
        if (underWay) {
            db::exec(tr,
                     QStringLiteral("Update Matches m Set m.Team_1=:T where m.Comp_ID=:C and m.Team_1_Number=:N and "
                                    "m.GroupNo=:G"),
                     {teamId, compId, slot, pool});
            db::exec(tr,
                     QStringLiteral("Update Matches m Set m.Team_2=:T where m.Comp_ID=:C and m.Team_2_Number=:N and "
                                    "m.GroupNo=:G"),
                     {teamId, compId, slot, pool});
        }
        db::exec(tr, QStringLiteral("Update Comp Set Teams_Registered=Coalesce(Teams_Registered,0)+1 where Comp_ID=:C"),
                     {compId});
    });
}

void CheckCanAddCompetitors(db::Connection &conn, int compId, QChar stage, bool knockoutTab)
{
    const TCompSettings s = ReadCompSettings(conn, compId);
    const QChar st = stage.toUpper();
    if (knockoutTab) {
        if (st == QLatin1Char('N') && s.started)
            throw EPYCException(ApplyTerminology(QStringLiteral(
                "This competition is already fixtured, you must undo the fixture before more competitors can be added.")));
        if (st == QLatin1Char('F') && s.finalsDrawnUp)
            throw EPYCException(ApplyTerminology(QStringLiteral(
                "The competition already has finals drawn up. You must undo the fixture before any competitors can be "
                "added.")));
        // Style 1 skips this size test. For the other styles, 16 registered against 16 required is
        // refused, 15 is not.
        if (s.style != 1 && s.teamsRegistered >= RequiredCompetitorCount(conn, compId, stage, 0))
            throw EPYCException(
                ApplyTerminology(QStringLiteral("The competition already has the required number of teams.")));
        return;
    }
    if (st == QLatin1Char('I') && s.started)
        throw EPYCException(ApplyTerminology(QStringLiteral(
            "The fixture has already been drawn up. You may not add competitors to the competition at this stage.")));
    if (st == QLatin1Char('N') && s.started)
        throw EPYCException(ApplyTerminology(QStringLiteral(
            "The fixture has already been drawn up. You may not add competitors to the competition at this stage.")));
    if (st == QLatin1Char('F') && s.finalsDrawnUp)
        throw EPYCException(ApplyTerminology(QStringLiteral(
            "The finals fixture has already been drawn. You may not add competitors to the competition at this stage.")));
}

void RemoveCompetitor(db::Connection &conn, int compId, int competitorId, int groupNo, QChar stage)
{
    const QChar st = stage.toUpper();
    const TCompSettings s = ReadCompSettings(conn, compId);
    // For F and P the row goes for good and Teams_Registered stays unchanged. The test looks at
    // this one group, while the other stages below test the started flag of the whole competition.
    if (st == QLatin1Char('F') || st == QLatin1Char('P')) {
        if (fixtures::IsGroupStarted(conn, compId, groupNo))
            throw EPYCException(
                ApplyTerminology(QStringLiteral("This competition has a fixture drawn up, you cannot delete a team.")));
        db::inAction(conn, [&](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Delete from Competitors where CompID=:C and CompetitorID=:ID and GroupNo=:G"),
                     {compId, competitorId, groupNo});
        });
        return;
    }
    if (s.started)
        throw EPYCException(ApplyTerminology(QStringLiteral(
            "This competition has a fixture drawn up, you cannot delete a team. Use the regrade procedure to remove "
            "the team.")));
    const TRegistrationMoves moves = currentMoves();
    db::inAction(conn, [&](db::Transaction &tr) {
        // The players are released before the row is marked, within the same transaction, so a
        // failure in either undoes both.
        if (s.competitorType == 1 && moves.releaseTeamPlayersFromComp)
            moves.releaseTeamPlayersFromComp(tr, competitorId, compId);
        // Recstatus=1 in the condition makes a second removal match no row; n is then 0 and the
        // count is not lowered twice.
        const qint64 n =
            db::exec(tr,
                     QStringLiteral("Update Competitors Set Recstatus=-1 where CompID=:C and CompetitorID=:ID and "
                                    "GroupNo=:G and Recstatus=1"),
                     {compId, competitorId, groupNo});
        if (n > 0)
            db::exec(tr,
                     QStringLiteral("Update Comp Set Teams_Registered=Coalesce(Teams_Registered,0)-1 where Comp_ID=:C"),
                     {compId});
    });
}

int SyncRegisteredCount(db::Connection &conn, int compId, QChar stage)
{
    return db::inAction(conn, [&](db::Transaction &tr) {
        const int listed = int(StageCompetitors(tr, compId, stage, 0).size());
        // With 10 listed, a Num_Teams of 8 is raised to 10 and one of 12 stays 12. A null
        // Num_Teams counts as 0.
        db::exec(tr,
                 QStringLiteral("Update Comp Set Teams_Registered=:N, Num_Teams=maxvalue(Coalesce(Num_Teams,0), :N2) "
                                "where Comp_ID=:C"),
                 {listed, listed, compId});
        return listed;
    });
}

} // namespace pennant::competitions
