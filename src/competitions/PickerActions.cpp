/*
 * Turns a fixture mode of the competition picker into a guided action: RunPickerFixtureAction
 * checks the rights for the mode, the chosen action puts its questions, and the answers go to a
 * draw, undo or round routine. The compStyle of the row picks the path: 1 works on the competition
 * as a whole with group -1, while 3 works on one pool and so needs its group number. The row is a
 * snapshot taken before the action, which is why generating, undoing and deleting end by calling
 * the optional reopen callback.
 */
#include "competitions/PickerActions.h"

#include "competitions/CompetitionOuterWindows.h"
#include "core/ChooseOption.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "fixtures/DrawDriver.h"
#include "fixtures/DrawReset.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/GameTexts.h"
#include "fixtures/RoundDates.h"
#include "fixtures/CompetitionDialogs.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

namespace pennant::competitions {

namespace {

QString tr(const QString &text) { return ui::applyTerminology(text); }

// One of the two choices of a round deletion; 0 when cancelled.
int roundDeletionChoice(const QString &prompt, const QStringList &options)
{
    QString choice = prompt;
    return ChooseOption(QStringLiteral("Round Deletion"), choice, options, 1);
}

// Gives 1 to leave the round numbers alone and 2 to close the gap; the callers take anything else
// as a cancel. The last round has nothing above it to move, so the question is skipped: round 10
// of 10 gives 1 at once, while round 4 of 10 asks.
int moveChoice(int roundNo, int roundsOfGroup)
{
    if (roundNo >= roundsOfGroup)
        return 1;
    return roundDeletionChoice(QStringLiteral("Your options for deleting this round are"),
                               {QStringLiteral("Leave round numbers as they are"),
                                QStringLiteral("Move rounds above round %1 down by one").arg(roundNo),
                                QStringLiteral("Cancel deleting a round")});
}

// Answers are numbered as in moveChoice: 1 keeps the dates, 2 takes those of the previous round,
// and the callers stop on any other value.
int dateChoice()
{
    return roundDeletionChoice(QStringLiteral("Fixture Date Handling"),
                               {QStringLiteral("Keep existing match dates"), QStringLiteral("Use dates for previous round"),
                                QStringLiteral("Cancel deleting a round")});
}

} // namespace

// Builds the numbers for the number picker from the row for style 1 and from the database for
// style 3. Any other style gives an empty list, and forDeletion has no effect on a pool.
QList<int> PickerRoundNumbers(db::Connection &conn, const TPickerRow &row, int groupNo, bool forDeletion)
{
    QList<int> out;
    if (row.compStyle == 1) {
        // A played round is never offered for deletion: only those after the last played one.
        const int first = forDeletion ? row.lastRoundPlayed + 1 : row.lastRoundPlayed;
        // With round 3 played last out of 6, adding offers 3, 4, 5, 6 and deleting offers 4, 5, 6.
        // With nothing played, adding would start at 0, which is skipped, so both offer 1 to 6. If
        // the last round is played, deleting offers nothing.
        for (int r = first; r <= row.numRounds; ++r)
            if (r != 0)
                out << r;
        return out;
    }
    if (row.compStyle == 3) {
        db::readOnly(conn, [&](db::Transaction &t) {
            db::Query q(t, QStringLiteral("Select LastRoundPlayed,NumRounds from CompGroups where GroupNo=? and "
                                          "CompID=?"));
            q.setParams({groupNo, row.compId});
            q.open();
            // A group without a CompGroups row leaves the list empty instead of reading columns
            // that are not there.
            if (q.eof())
                return;
            // Round 0 stays in the list for a pool, so a new round can be placed before its first
            // one.
            for (int r = q.asInt(0); r <= q.asInt(1); ++r)
                out << r;
        });
    }
    return out;
}

QList<int> PickerPoolNumbers(db::Connection &conn, int compId)
{
    QList<int> out;
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<int> {
        db::Query q(t, QStringLiteral("Select GroupNo from CompGroups where Status='I' and CompID=? and Started='T' "
                                      "order by GroupNo"));
        q.setParams({compId});
        for (q.open(); !q.eof(); q.next())
            out << q.asInt(0);
        return out;
    });
}

QString DeletablePoolRoundsSql()
{
    // A round qualifies only when none of its current matches is played.
    return QStringLiteral(
        "Select Distinct m.GroupNo,g.groupname,m.RoundNo from Matches m join comp c on m.Comp_ID=c.Comp_ID and "
        "c.CompStyle=3 and c.Comp_ID=? join CompGroups g on m.groupno=g.groupno and m.comp_id=g.compid where "
        "m.GroupNo<>1001 and m.RecStatus=1 and not Exists (Select m2.Match_ID from Matches m2 where "
        "m2.Comp_ID=m.Comp_ID and m2.GroupNo=m.GroupNo and m2.RoundNo=m.RoundNo and m2.RecStatus=1 and "
        "m2.Played='T')");
}

// Style 1 is drawn through windows.draw, while styles 2 and 3 are handed to the competition form.
// Declining to edit the team list leaves at once; every other path reaches the refresh at the end,
// even when no draw was made.
void PickerGenerateFixture(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen,
                           const PickerCompetitionForm &competitionForm, const PickerWindows &windows)
{
    if (row.compStyle == 1) {
        TPickerRow current = row;
        const int drawMode = row.started ? 1 : 0;
        // Only a first draw asks for missing teams: with 8 required and 6 registered the question
        // appears, but a competition already started goes straight on to be redrawn.
        if (drawMode == 0 && row.numTeams > row.teamsRegistered) {
            if (!ui::dialogs().confirm(QStringLiteral("This competition doesn't have the required number of teams "
                                                      "registered yet, would you like to edit the team list now?")))
                return;
            competitionForm(row.compId, row.compStyle);
            // The form may have changed the teams, so the counts must be read again before they
            // are compared; the old row would still say 6 of 8. The plain read stands in when no
            // reopen callback was given.
            current = reopen ? reopen(row.compId) : ReadPickerRow(conn, row.compId);
        }
        // A first draw needs the exact number of teams and a competition that has not been started
        // in the meantime, for instance from within the form.
        const bool goAhead = drawMode == 1 || (!current.started && current.numTeams == current.teamsRegistered);
        if (goAhead && windows.draw(row.compId, -1, drawMode, row.competitorType) == 1) {
            if (ui::dialogs().confirm(tr(QStringLiteral("Would you like to check for venue clashes now?"))))
                CompetitionWindows().resolveClashes();
        }
    } else if (row.compStyle == 2 || row.compStyle == 3) {
        competitionForm(row.compId, row.compStyle);
    }
    if (reopen)
        reopen(row.compId);
}

// Passes draw mode 1, the one PickerGenerateFixture uses for a started competition. Any result
// other than 1 means no new draw, and nothing is said.
void PickerRedrawFixture(db::Connection &, const TPickerRow &row, const PickerWindows &windows)
{
    if (windows.draw(row.compId, -1, 1, row.competitorType) == 1)
        ui::dialogs().message(tr(QStringLiteral("Fixture has been re-drawn")));
}

// Undoes one stage at a time. Once the finals are drawn up only they are removed ('F'), and a
// further call on a fresh row, with finalsDrawnUp cleared, can then undo the main fixture ('N').
void PickerUndoFixture(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen)
{
    if (!row.finalsDrawnUp) {
        // A main fixture with a played round is left alone without a message.
        if (row.lastRoundPlayed != 0)
            return;
        if (fixtures::UndoDraw(conn, row.compId, QLatin1Char('N'), -1)) {
            ui::dialogs().message(tr(QStringLiteral("Fixture has been undone.")));
            if (reopen)
                reopen(row.compId);
        } else {
            ui::dialogs().message(tr(QStringLiteral("Undoing Fixture has been cancelled")));
        }
        return;
    }
    // Checked before the question, so the user is not asked to confirm a removal that would be
    // refused. It looks in the database because the row holds no count of played finals matches.
    if (fixtures::FinalsHavePlayedMatches(conn, row.compId))
        throw EPYCException(
            tr(QStringLiteral("Finals matches have been played, please undo all results before undoing the fixture")));
    if (!ui::dialogs().confirm(QStringLiteral("This will remove the finals series, do you wish to proceed?"),
                               ui::Icon::Warning))
        return;
    if (fixtures::UndoDraw(conn, row.compId, QLatin1Char('F'), -1)) {
        ui::dialogs().message(tr(QStringLiteral("Finals fixture has been undone")));
        if (reopen)
            reopen(row.compId);
    } else {
        ui::dialogs().message(tr(QStringLiteral("Undoing Fixture has been cancelled")));
    }
}

// Collects the pool, for style 3, and the round to insert after, then leaves the insertion to the
// addRound window. Cancelling either picker ends the action before that window opens.
void PickerAddRound(db::Connection &conn, const TPickerRow &row, const PickerWindows &windows)
{
    int groupNo = -1;
    if (row.compStyle == 3) {
        const QList<int> pools = PickerPoolNumbers(conn, row.compId);
        if (pools.isEmpty()) {
            ui::dialogs().message(tr(QStringLiteral("There are no available pools to add a round to.")));
            return;
        }
        const TPickNumberResult pool = windows.pickNumber(
            {pools, QStringLiteral("Which Pool do you wish to add a round to"), QStringLiteral("Adding a Round"), {}});
        if (!pool.Ok)
            return;
        groupNo = pool.Tag;
    }
    int after = 0;
    // Without a started fixture there is no existing round to choose, so after stays 0 and the new
    // round becomes round 1.
    if (row.started) {
        const TPickNumberResult round = windows.pickNumber(
            {PickerRoundNumbers(conn, row, groupNo, false),
             QStringLiteral("After which existing round do you wish to place your new round?"),
             QStringLiteral("Adding a Round"), {}});
        if (!round.Ok)
            return;
        after = round.Tag;
    }
    // The title shows the number the new round will get: placed after round 4 it reads "Adding
    // Round 5".
    CompetitionWindows().addRound(row.compId, after, groupNo,
                                  QStringLiteral("Adding Round %1 to %2").arg(after + 1).arg(row.name));
}

// Finds the round first, then confirms, asks about renumbering and dates, and deletes last, so
// stopping at any question leaves the rounds untouched. groupNo stays -1 for a competition without
// pools and later decides which of the two endings runs.
void PickerDeleteRound(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen,
                       const PickerWindows &windows)
{
    int roundNo = 0;
    int groupNo = -1;
    QString poolName;
    if (row.compStyle == 1) {
        const QList<int> rounds = PickerRoundNumbers(conn, row, -1, true);
        if (rounds.isEmpty())
            return;
        const TPickNumberResult r = windows.pickNumber(
            {rounds, tr(QStringLiteral("Deleting a round")), QStringLiteral("Deleting a round"), {}});
        // A cancelled picker becomes round 0, which the check below the branches turns into a
        // plain return.
        roundNo = r.Ok ? r.Tag : 0;
    } else if (row.compStyle == 3) {
        TPickListRequest request;
        request.Sql = DeletablePoolRoundsSql();
        request.Params = {row.compId};
        request.SortColumn = QStringLiteral("1,3");
        request.ColumnCaptions = {QStringLiteral("Pool Number"), QStringLiteral("Pool Name"), QStringLiteral("Round")};
        request.Caption = QStringLiteral("Select the pool and round to be deleted.");
        request.WholeRow = true;
        const TPickListResult picked = windows.pickFromList(request);
        // The cells are read by position, so they depend on the column order in
        // DeletablePoolRoundsSql: group, pool name, round. A short row or a group number that does
        // not convert to a positive integer leaves roundNo at 0 and ends the action.
        if (picked.Ok && picked.Row.size() >= 3 && picked.Row.at(0).toInt() > 0) {
            groupNo = picked.Row.at(0).toInt();
            poolName = picked.Row.at(1).toString();
            roundNo = picked.Row.at(2).toInt();
        }
    }
    // Catches a cancelled choice from either branch as well as a competition of another style, for
    // which no round was ever asked.
    if (roundNo < 1)
        return;

    if (groupNo == -1) {
        if (!ui::dialogs().confirm(
                tr(QStringLiteral("Are you sure you wish to delete round %1 from %2?").arg(roundNo).arg(row.name))))
            return;
        const int move = moveChoice(roundNo, row.numRounds);
        if (move != 1 && move != 2)
            return;
        const int dates = dateChoice();
        if (dates != 1 && dates != 2)
            return;
        fixtures::DeleteRound(conn, roundNo, row.compId, -1, move == 2, dates == 2);
        if (reopen)
            reopen(row.compId);
        // Opened after the deletion and the refresh, so the match picker is built from the
        // remaining rounds. The pool ending does not open it.
        fixtures::OuterWindows().showMatchPicker(fixtures::PickMatchCall(conn, row.compId, true));
        return;
    }
    // Giving both names to one arg call fills them in a single pass, so a pool name that itself
    // contains a marker such as %3 is not replaced by the competition name.
    if (!ui::dialogs().confirm(tr(QStringLiteral("Are you sure you wish to delete round %1 from %2 of %3?")
                                      .arg(roundNo)
                                      .arg(poolName, row.name))))
        return;
    // The pool's own number of rounds is needed here, because it decides whether the chosen round
    // is the last one and the renumbering question can be skipped.
    const int poolRounds = db::scalarInt(
        conn, QStringLiteral("Select NumRounds from CompGroups where CompID=? and GroupNo=?"), {row.compId, groupNo});
    const int move = moveChoice(roundNo, poolRounds);
    if (move != 1 && move != 2)
        return;
    const int dates = dateChoice();
    if (dates != 1 && dates != 2)
        return;
    fixtures::DeleteRound(conn, roundNo, row.compId, groupNo, move == 2, dates == 2);
    if (reopen)
        reopen(row.compId);
}

// Works in two passes over the mode: the first only checks rights, the second runs the action. A
// refusal leaves as an exception from the first pass, so no question has been put and no window
// opened by then.
bool RunPickerFixtureAction(db::Connection &conn, int mode, const TPickerRow &row, const PickerReopen &reopen,
                            const PickerCompetitionForm &competitionForm, const PickerWindows &windows)
{
    // The fixtures area lets the picker open; what an action writes needs the
    // level's add, edit or delete right as well (a refusal, raised for the
    // window, writes nothing).
    switch (mode) {
    // For style 3 the add right is enough even when started, since generating only opens the
    // competition form there.
    case 1:
        // Generating on a drawn competition of rounds redraws it: it deletes as well.
        CheckWrite(NoArea, row.compStyle == 1 && row.started ? wkAdd | wkDelete : wkAdd);
        break;
    case 2:
        CheckWrite(NoArea, wkAdd | wkDelete);
        break;
    case 10:
    case 16:
        CheckWrite(NoArea, wkDelete);
        break;
    case 11:
        CheckWrite(NoArea, wkAdd);
        break;
    // An unknown mode needs no right because the second switch does nothing for it and returns
    // false.
    default:
        break;
    }
    switch (mode) {
    case 1:
        PickerGenerateFixture(conn, row, reopen, competitionForm, windows);
        return true;
    case 2:
        PickerRedrawFixture(conn, row, windows);
        return true;
    case 10:
        PickerUndoFixture(conn, row, reopen);
        return true;
    case 11:
        PickerAddRound(conn, row, windows);
        return true;
    case 16:
        PickerDeleteRound(conn, row, reopen, windows);
        return true;
    default:
        return false;
    }
}

} // namespace pennant::competitions
