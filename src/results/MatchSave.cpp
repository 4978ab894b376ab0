/*
 * Writes a match result with all that depends on it, takes a result back again, and asks the
 * user's questions before a save. The overloads taking a connection supply the transaction and
 * hand over to those taking a transaction, which leave the commit to their caller. A save lets the
 * caller write its rows, updates Matches, then runs FollowMatchResult, which must come last
 * because it works from the rows just written. An undo goes the other way: it reads what the match
 * gave before clearing it, then brings rounds, statistics and ladders into line with what is left.
 */
#include "results/MatchSave.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/KnockoutProgression.h"
#include "fixtures/RoundDates.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/OwedStatRebuilds.h"
#include "ladders/StatsModule.h"
#include "members/GamePayments.h"
#include "results/Lineups.h"
#include "results/ResultBookkeeping.h"
#include "results/ResultOuterWindows.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/TransactionHold.h>
#include <platform/dialogs/Dialogs.h>

#include <stdexcept>

namespace pennant::results {

namespace {

// Only the first letter counts, after trimming and upper-casing: "T", "true" and " yes" are true.
// "F", an empty text and NULL, whose text is empty, are false.
bool IsTrueText(const QVariant &v)
{
    const QString t = v.toString().trimmed().toUpper();
    return t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y'));
}

// What the follow-up steps need of the match and its competition.
struct MatchFacts
{
    int compId = 0, groupNo = 0, sportId = 0, team1 = 0, team2 = 0, compStyle = 0, roundNo = 0;
    bool played = false, autoRebuild = false, playerStats = false;
};

MatchFacts ReadFacts(db::Transaction &tr, int matchId)
{
    db::Query q(tr, "Select m.Comp_ID, m.GroupNo, c.Sport_ID, m.Team_1, m.Team_2, c.CompStyle, m.Played,"
                    " c.AutoRebuild, m.Include_Player_Stats, m.RoundNo from Matches m join Comp c on"
                    " c.Comp_ID=m.Comp_ID where m.Match_ID=?");
    q.setParams({matchId});
    q.open();
    // The inner join on Comp means that a match whose competition row is absent gives no row
    // either, and ends in this same exception.
    if (q.eof())
        throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
    MatchFacts f;
    f.compId = q.asInt(0);
    f.groupNo = q.asInt(1);
    f.sportId = q.asInt(2);
    f.team1 = q.asInt(3);
    f.team2 = q.asInt(4);
    f.compStyle = q.asInt(5);
    f.played = IsTrueText(q.asVariant(6));
    f.autoRebuild = IsTrueText(q.asVariant(7));
    // NULL counts as included here, whereas a NULL in Played or AutoRebuild reads as false.
    f.playerStats = q.isNull(8) || IsTrueText(q.asVariant(8));
    f.roundNo = q.asInt(9);
    return f;
}

// Column names the save may write to MATCHES: plain identifiers only.
bool IsColumnName(const QString &name)
{
    // A column name cannot be bound as a parameter and is joined into the statement text, so it is
    // checked character by character. "Team_1_Score" passes; an empty name, "1Score" and
    // "Winner=1" do not.
    if (name.isEmpty() || name.size() > 63 || !name.at(0).isLetter())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

} // namespace

std::function<void(db::Transaction &tr, int matchId)> &GamePaymentsOfSave()
{
    // Built on the first call and returned by reference, so assigning to it replaces the step for
    // the whole process until the earlier function is put back.
    static std::function<void(db::Transaction &, int)> payments = [](db::Transaction &tr, int matchId) {
        (void)UpdateGamePayments(tr, matchId, -1, -1);
    };
    return payments;
}

void RunGamePaymentsUpdater(db::Transaction &tr, int matchId) { GamePaymentsOfSave()(tr, matchId); }

void RunFederationGameCheck(int matchId, QString &problems1, QString &problems2)
{
    // Cleared first, so that texts from an earlier check do not survive when no outer windows are
    // installed.
    problems1.clear();
    problems2.clear();
    if (ResultOuterWindows *outer = InstalledOuterWindows())
        outer->checkFederationGame(matchId, problems1, problems2);
}

bool IsMatchTimeSet(const QVariant &matchTime)
{
    if (matchTime.isNull() || !matchTime.isValid())
        return false;
    // A date-time value counts by its time part alone, so 00:00 on any day is unset and 00:01 is
    // set. A value that converts to no valid time is unset too.
    const QTime t = matchTime.typeId() == QMetaType::QDateTime ? matchTime.toDateTime().time() : matchTime.toTime();
    return t.isValid() && t != QTime(0, 0);
}

TSaveQuestions AskSaveQuestions(const QDate &matchDate, const QVariant &groundId, const QVariant &matchTime,
                                const QDate &today, const std::function<bool()> &between)
{
    TSaveQuestions r;
    // The dialog comes up only when the date is valid and later than today: a match played today,
    // or one without a date, passes without a question.
    if (matchDate.isValid() && matchDate > today &&
        !ui::dialogs().confirm(QStringLiteral("This match appears to be in the future, so results will not appear on "
                                              "the website until the match date. Are you sure that you wish to "
                                              "continue to save it?"),
                               ui::Icon::Warning)) {
        r.outcome = SaveQuestionOutcome::Stop;
        return r;
    }
    if (between && !between()) {
        r.outcome = SaveQuestionOutcome::Stop;
        return r;
    }
    // Null, 0, a negative number and a text that is not a number all mean no venue.
    const bool hasVenue = !groundId.isNull() && groundId.toInt() >= 1;
    if (!hasVenue && ui::dialogs().confirm(QStringLiteral("This game does not appear to have a venue assigned. Do you "
                                                          "wish to assign it before saving the details?"),
                                           ui::Icon::Warning)) {
        r.outcome = SaveQuestionOutcome::ChooseVenue;
        return r;
    }
    // Reached also when the user declined to choose a venue, so both questions can appear in one
    // save.
    const bool hasTime = IsMatchTimeSet(matchTime);
    if (!hasTime && ui::dialogs().confirm(QStringLiteral("This game does not appear to have a valid game time "
                                                         "assigned. Do you wish to assign it before saving the "
                                                         "details?"),
                                          ui::Icon::Warning)) {
        r.outcome = SaveQuestionOutcome::ChooseTime;
        return r;
    }
    // Declining both offers still proceeds, but allocated then stays false. It is true only when
    // the venue and the time were both there already.
    r.allocated = hasVenue && hasTime;
    return r;
}

void FollowMatchResult(db::Transaction &tr, int matchId)
{
    // Read after the caller has written the match row, so the teams and the group are those of the
    // saved result.
    const MatchFacts f = ReadFacts(tr, matchId);
    // The round is worked out in the same transaction, so it takes the new result into account
    // before that is committed.
    db::exec(tr, "Update CompGroups c Set c.LastRoundPlayed=? where c.CompID=? and c.GroupNo=?",
             {fixtures::GetGroupLastPlayedRound(tr, f.compId, f.groupNo), f.compId, f.groupNo});
    TStatsModule &stats = StatsModule();
    stats.UpdateResultDescriptions(tr, matchId);
    fixtures::AdvanceKnockoutTeams(tr, matchId);
    fixtures::SetTournamentFinishPositions(tr, matchId);
    stats.UpdateMatchHighlights(tr, matchId, f.sportId);
    RunGamePaymentsUpdater(tr, matchId);
    stats.UpdateTeamSeasonStats(tr, f.team1, f.compId);
    stats.UpdateTeamSeasonStats(tr, f.team2, f.compId);
    RecalcMatchLadderPoints(tr, matchId);
    MarkSidesSeasonStatsForRebuild(tr, matchId);
}

bool &MatchResultChanged()
{
    // One flag for the whole process, handed out by reference so that callers both set and reset
    // it through the same function.
    static bool changed = false;
    return changed;
}

TMatchSaveResult SaveMatchResult(db::Connection &conn, int matchId, const QVariantMap &columns,
                                 const std::function<void(db::Transaction &)> &writeRows)
{
    // Hand-built: a save that failed is told, not thrown, and is not committed.
    db::Transaction tr(conn);
    db::TransactionGuard guard(tr);
    TMatchSaveResult result = SaveMatchResult(tr, matchId, columns, writeRows);
    // Committed only on success. The commit is also the moment from which an owed statistics
    // rebuild, registered by the inner call, may run.
    if (result.ok) {
        try {
            guard.commit();
        } catch (const db::DbError &e) {
            // The commit itself can fail after every step has succeeded, so ok is taken back and
            // the caller sees an ordinary failed save.
            result.ok = false;
            result.error = ErrorMessageText(e.message(), QStringLiteral("updating game data"));
        }
    }
    return result;
}

TMatchSaveResult SaveMatchResult(db::Transaction &tr, int matchId, const QVariantMap &columns,
                                 const std::function<void(db::Transaction &)> &writeRows)
{
    TMatchSaveResult result;
    // Names the phase for the error text. It changes to "updating game data" once the match row is
    // written, so a failure in writeRows or in the column update is told as "updating match data".
    QString step = QStringLiteral("updating match data");
    MatchFacts facts;
    bool rebuildOwed = false;
    // A failure leaves the caller's transaction to the caller, who keeps
    // nothing of it: a failed statement does not undo the ones before it.
    const auto fail = [&result](const QString &error) {
        result.error = error;
        return result;
    };
    try {
        tr.ensureStarted();
        // The caller's rows go first, so a value in columns wins over one that writeRows put in
        // the same field of the match.
        if (writeRows)
            writeRows(tr);
        if (!columns.isEmpty()) {
            QStringList sets;
            QVariantList params;
            // Names and values are collected in the same pass, so the placeholders and parameters
            // stay in step. Played and Team_1_Score give "Played=?, Team_1_Score=?" with two
            // values, and the match id comes last for the where clause.
            for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
                if (!IsColumnName(it.key()))
                    throw EPYCException(QStringLiteral("%1 is not a column of the match.").arg(it.key()));
                sets << it.key() + QStringLiteral("=?");
                params << it.value();
            }
            params << matchId;
            db::exec(tr, QStringLiteral("Update Matches set ") + sets.join(QStringLiteral(", ")) +
                             QStringLiteral(" where Match_ID=?"),
                     params);
        }
        step = QStringLiteral("updating game data");
        FollowMatchResult(tr, matchId);
        // Read after the writes, because Played may have been set by this very save.
        facts = ReadFacts(tr, matchId);
        // A played match with player statistics in a competition that
        // rebuilds them after each result: the rebuild is owed once the
        // result has committed.
        rebuildOwed = facts.autoRebuild && facts.played && facts.playerStats &&
                      db::scalarInt(tr, "Select count(PlayerID) from GamePlayers where MatchID=?", {matchId}) > 0;
        if (rebuildOwed)
            MarkStatsRebuildPending(tr, matchId);
    } catch (const db::DbError &e) {
        return fail(ErrorMessageText(e.message(), step));
    } catch (const EPYCException &e) {
        // These texts are already meant for the user and are passed on unchanged, while database
        // and other runtime errors are worded together with the step.
        return fail(e.message());
    } catch (const std::runtime_error &e) {
        return fail(ErrorMessageText(QString::fromUtf8(e.what()), step));
    }
    result.ok = true;

    if (rebuildOwed) {
        // The player statistics are rebuilt from the committed line-ups once
        // the caller's action has committed: the rows of every member of
        // both sides, whose team games the match moves on. The rebuild is
        // owed from that commit on (noted with the result above), so that
        // one cut off is finished when the database is next opened.
        db::Connection &conn = *tr.connection();
        // The callback runs after this function has returned, so it holds the match id by value.
        // The connection is held by reference and must still exist when the caller commits.
        db::AfterCommit(tr, [&conn, matchId] { RebuildOwedMatchStats(conn, StatsModule(), matchId); });
    }
    return result;
}

void UndoMatchResult(db::Transaction &tr, int matchId, int competitorKind)
{
    // Throws for an unknown match before anything is deleted. The fields used further down (teams,
    // round, style, sport) are not among those the undo clears.
    const MatchFacts f = ReadFacts(tr, matchId);
    // The tournament places this match gave.
    {
        // Must run before Winner and the places can change. The case expression gives the losing
        // side: with teams 14 and 22 and winner 22, the sides are 22 and 14. A winner that is
        // neither team gives 0, and no winner gives null.
        db::Query q(tr, "Select TournWinnerPos, TournLoserPos, Winner, case when Winner is null then null"
                        " when Winner=Team_1 then Team_2 when Winner=Team_2 then Team_1 else 0 end from Matches"
                        " where Match_ID=?");
        q.setParams({matchId});
        q.open();
        const int pos[2] = {q.asInt(0), q.asInt(1)};
        const QVariant side[2] = {q.asVariant(2), q.asVariant(3)};
        q.close();
        // The first place belongs to the winner and the second to the loser. The last condition
        // clears a place only while the competitor still holds the one this match gave: if the
        // match gave 1 and the competitor now has 3, the 3 stays.
        for (int i = 0; i < 2; ++i)
            if (pos[i] != 0 && !side[i].isNull())
                db::exec(tr, "Update Competitors Set TournFinPos=0 where CompetitorID=? and CompID=? and GroupNo=?"
                             " and TournFinPos=?",
                         {side[i], f.compId, f.groupNo, pos[i]});
    }
    db::exec(tr, "Delete from GameOfficials where MatchID=?", {matchId});
    // Done while the GamePlayers rows still tell who played; they are deleted just below.
    MarkSidesSeasonStatsForRebuild(tr, matchId);
    db::exec(tr, "Delete from GamePlayerRoles where MatchID=?", {matchId});
    db::exec(tr, "Delete from GamePlayers where MatchID=?", {matchId});
    db::exec(tr, "Delete from TeamStat where MatchID=?", {matchId});
    db::exec(tr, "Delete from Votes where Match_ID=?", {matchId});
    if (f.sportId == 3)
        db::exec(tr, "Delete from TeamStatBowls where Match_ID=?", {matchId});
    // Locked goes back to 'F' with the rest, but Ladder_Pts_Locked is left alone because the next
    // update tests it. "Is distinct from" also holds for NULL, so points whose lock was never set
    // are cleared.
    db::exec(tr,
             "Update Matches set Batted=null, Winner=null, Match_Notes=null, MatchReport1=null, MatchReport2=null,"
             " Team1_Batting_Pts=null, Team2_Batting_Pts=null, Innings=null, Innings_2=null,"
             " Team1_OversPenalties=null, Team2_OversPenalties=null, Team_1_Score=null, Team_2_Score=null,"
             " Played='F', Forfeit='F', Washout='F', Imported='F', Locked='F', Imported2='F',"
             " ResultDesc1='Unplayed', ResultDesc2='Unplayed' where Match_ID=?",
             {matchId});
    // The ladder points the save gave (unless set by hand).
    db::exec(tr,
             "Update Matches set Team_1_Ladder_Pts=null, Team_2_Ladder_Pts=null where Match_ID=?"
             " and Ladder_Pts_Locked is distinct from 'T'",
             {matchId});
    fixtures::UndoKnockoutLinks(tr, matchId, competitorKind);
    db::exec(tr, "Delete from MatchScores Where MatchID=?", {matchId});
    // What followed the result follows its removal, in the same action: the
    // group's and the competition's last played rounds and both teams'
    // season statistics.
    FollowLastRoundsPlayed(tr, matchId);
    // Runs after the match and its scores are cleared, so the season figures are worked out
    // without this result.
    TStatsModule &stats = StatsModule();
    stats.UpdateTeamSeasonStats(tr, f.team1, f.compId);
    // One call is enough when both sides hold the same team number.
    if (f.team2 != f.team1)
        stats.UpdateTeamSeasonStats(tr, f.team2, f.compId);
    // Knockouts (style 2) are left out. The last played round has to be brought up to date first,
    // as above, since the deletion is measured from it: if it falls from 6 to 5, the group's
    // ladder rows of round 6 go.
    if (f.compStyle != 2) {
        fixtures::DeleteLaddersAfterLastPlayedRound(tr, f.compId, f.groupNo);
        FollowStoredLadders(tr, stats, f.compId, f.roundNo, f.groupNo);
    }
}

QString UndoMatchResult(db::Connection &conn, int matchId, int competitorKind)
{
    // Undoing a result changes an existing match back to unplayed: the edit right.
    CheckWrite(NoArea, wkEdit);
    // Only database errors become the returned text. An EPYCException, from the rights check or
    // for an unknown match, passes to the caller.
    try {
        db::inAction(conn, [&](db::Transaction &tr) { UndoMatchResult(tr, matchId, competitorKind); });
    } catch (const db::DbError &e) {
        return ErrorMessageText(e.message(), QStringLiteral("updating game data"));
    }
    return {};
}

TWashoutSettings ReadWashoutSettings(db::Connection &conn)
{
    // With no IDCtrl row the defaults stand: result 2 and two null scores.
    TWashoutSettings s;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, "Select Washout_Result, Home_Team_Score, Away_Team_Score from IDCtrl");
        q.open();
        if (q.eof())
            return s;
        // NULL is tested separately because 0 is itself a valid choice. The scores stay variants
        // so that an unset score can be told from a score of 0.
        s.result = q.isNull(0) ? 2 : q.asInt(0);
        s.homeScore = q.asVariant(1);
        s.awayScore = q.asVariant(2);
        return s;
    });
}

} // namespace pennant::results
