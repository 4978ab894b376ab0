/*
 * Loads, saves and undoes the result of a match between two sides with up to two innings each, and
 * maintains its player rows. PrepareCricketMatch creates missing innings rows, ReadCricketMatch
 * fills a TCricketMatch together with a snapshot of the stored columns, and SaveCricketMatch
 * compares that snapshot under a lock before it writes and refreshes the statistics. The prepare,
 * save, undo and player-row functions have a Connection form that starts its own transaction and a
 * Transaction form that works in the caller's. The functions at the end only return SQL for the
 * caller to bind and run.
 */
#include "results/CricketMatch.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "fixtures/KnockoutProgression.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/OwedStatRebuilds.h"
#include "ladders/StatsModule.h"
#include "results/Lineups.h"
#include "results/ResultBookkeeping.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/db/TransactionHold.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::results {

namespace {

// Only the first letter counts, after trimming and in either case: "T", "true" and " yes" are
// true, while empty text, and so a null value, is false.
bool IsTrueText(const QVariant &v)
{
    const QString t = v.toString().trimmed().toUpper();
    return t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y'));
}

// Null stays "no value" instead of turning into 0, so that a side without points can be told from
// a side with 0 points when the winner is decided.
std::optional<double> OptionalReal(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// A column missing from the select raises an error here, so a renamed column is noticed at once
// instead of being read as an empty value.
QVariant Value(db::Query &q, const char *name)
{
    return q.asVariant(q.fieldIndexOrThrow(QString::fromLatin1(name)));
}

// The way back from OptionalReal when saving: no value becomes an empty QVariant and not 0, so a
// missing figure survives a read and a save.
QVariant OptionalValue(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// Only the first row of IDCtrl is looked at, and an empty table counts as no.
bool DoCareer(db::Connection &conn)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, "Select DoCareer from IDCtrl");
        q.open();
        return !q.eof() && IsTrueText(q.asVariant(0));
    });
}

} // namespace

// This one list drives the details that ReadCricketMatch loads, the columns that SaveCricketMatch
// adds to its update, and the snapshot in StoredState. A name added here reaches all three, but it
// has to be a column of Matches. The names go straight into SQL text, so the list must stay fixed
// and never take in user input.
const QStringList &CricketDetailColumns()
{
    static const QStringList columns{
        "TOSS", "BATTED_FIRST", "NUMBER_OF_DAYS", "MATCH_DATE", "DATE2", "DATE3", "DATE4", "MATCH_TIME",
        "GROUND_ID", "INCLUDE_IN_STATS", "LOCKED", "IMPORTED", "MATCH_NOTES", "MATCHREPORT1", "MATCHREPORT2",
        "WEATHER", "GATETAKING", "ATTENDANCE"};
    return columns;
}

namespace {

// The columns of the match row and its innings rows that a save writes, as
// they are stored now.
QStringList StoredState(db::Transaction &tr, int matchId)
{
    // The list holds one text per row, the match row first and the innings rows after it, so an
    // added or removed innings row shows up as a difference as well as a changed cell. A column
    // that the save starts to write has to be added here too, or another user's change to it would
    // go unnoticed.
    QStringList state;
    const auto add = [&state](const db::Query &q) {
        QStringList cells;
        // Null gets a text of its own because toString() would turn both null and an empty string
        // into the same empty cell.
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("(null)") : q.asVariant(i).toString());
        state << cells.join(QLatin1Char('|'));
    };
    db::Query m(tr, QStringLiteral("Select Played, Winner, Washout, Forfeit, Team1_Points, Team2_Points,"
                                   " Team1_Batting_Pts, Team2_Batting_Pts, Team1_Bowling_Pts, Team2_Bowling_Pts,"
                                   " Team1_OversPenalties, Team2_OversPenalties, Team1_Total_Pts, Team2_Total_Pts,"
                                   " Team1_Result_Type, Team2_Result_Type, ") +
                        CricketDetailColumns().join(QStringLiteral(", ")) +
                        QStringLiteral(" from Matches where Match_ID=?"));
    m.setParams({matchId});
    for (m.open(); !m.eof(); m.next())
        add(m);
    // The fixed order is what makes two snapshots comparable: the same rows returned in another
    // order would look like a change.
    db::Query i(tr, "Select Team_ID, Innings_Num, Score, Wkts, Finalisation_Code, Extras, Byes, Leg_Byes, Wides,"
                    " No_Balls, Penalties, Overs, Minutes, Highlights from TeamInnings where Match_ID=?"
                    " order by Team_ID, Innings_Num");
    i.setParams({matchId});
    for (i.open(); !i.eof(); i.next())
        add(i);
    return state;
}

} // namespace

bool PrepareCricketMatch(db::Connection &conn, int matchId)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return PrepareCricketMatch(tr, matchId); });
}

// Gives each side a row for innings 1 and for innings 2 and leaves existing rows as they are, so a
// second call changes nothing and returns false. Call it before ReadCricketMatch: rows inserted
// after the read are not in the snapshot, and the save would then refuse the match as changed.
bool PrepareCricketMatch(db::Transaction &tr, int matchId)
{
    int team[2] = {0, 0};
    {
        db::Query q(tr, "Select Team_1, Team_2 from Matches where Match_ID=?");
        q.setParams({matchId});
        q.open();
        if (q.eof())
            throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
        team[0] = q.asInt(0);
        team[1] = q.asInt(1);
    }
    bool created = false;
    for (int t = 0; t < 2; ++t)
        for (int innings = 1; innings <= 2; ++innings) {
            if (db::scalarInt(tr, "Select count(*) from TeamInnings where Match_ID=? and Team_ID=? and Innings_Num=?",
                              {matchId, team[t], innings}) > 0)
                continue;
            // The reset belongs to the first side's first innings only, so it runs at most once
            // per call. When just a second-innings row is missing, the points already stored for
            // the match are kept.
            if (t == 0 && innings == 1)  // a match never entered before
                db::exec(tr,
                         "Update Matches set Team1_OversPenalties=0, Team2_OversPenalties=0, Team1_Points=0,"
                         " Team2_Points=0, Team1_Result_Type=0, Team2_Result_Type=0 where Match_ID=?",
                         {matchId});
            db::exec(tr,
                     "Insert into TeamInnings (Match_ID, Team_ID, Innings_Num, Score, Wkts, Finalisation_Code,"
                     " Highlights, Extras, Byes, Leg_Byes, Wides, No_Balls, Overs, Minutes, Penalties)"
                     " values (?, ?, ?, 0, 0, 'N/I', '', 0, 0, 0, 0, 0, 0.0, 0, 0)",
                     {matchId, team[t], innings});
            created = true;
        }
    return created;
}

TBonusSettings ReadBonusSettings(db::Transaction &tr, int compId)
{
    TBonusSettings s;
    db::Query q(tr,
                "Select Batting_Bonus_Pts, Bowling_Bonus_Pts, Batting_Pts_Runs, Penalty_Points, Bowling_Pts_Wkts,"
                " Bonus_pts_innings_sep, Bonus_pts_second_innings from Comp where Comp_ID=?");
    q.setParams({compId});
    q.open();
    // An unknown competition is no error: the caller gets the settings as TBonusSettings
    // initialises them.
    if (q.eof())
        return s;
    s.battingBonus = q.asVariant(0).toDouble();
    s.bowlingBonus = q.asVariant(1).toDouble();
    s.runsPerBlock = q.asVariant(2).toInt();
    s.penaltyPoints = q.asVariant(3).toDouble();
    s.wicketsPerBlock = q.asVariant(4).toInt();
    // Only the exact letter T, in either case, switches these two on. IsTrueText is wider and
    // would also accept "Yes" or "True".
    s.inningsSeparately = q.asString(5).trimmed().toUpper() == QLatin1String("T");
    s.secondInningsCounts = q.asString(6).trimmed().toUpper() == QLatin1String("T");
    return s;
}

// The name comes from resulttypes, the points and otherteam from the template's own control rows,
// so the same result type can carry different points under another template. A template without
// control rows gives an empty list.
QList<TResultType> ReadResultTypes(db::Connection &conn, int resultTemplate)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr,
                    "Select d.result_type_id, d.name, d1.points, d1.otherteam from resulttypes d"
                    " join resultctrl d1 on d1.result_type_id=d.result_type_id"
                    " join resulttemplates d2 on d2.result_id=d1.result_id where d1.result_id=?"
                    " order by d.result_type_id");
        q.setParams({resultTemplate});
        QList<TResultType> types;
        for (q.open(); !q.eof(); q.next())
            types.append({q.asInt(0), q.asString(1), q.asVariant(2).toDouble(), q.asInt(3)});
        return types;
    });
}

TCricketMatch ReadCricketMatch(db::Connection &conn, int matchId)
{
    TCricketMatch m;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The competition and both teams are inner joins and only the season is optional. A match
        // whose competition or team row is missing therefore finds no row and ends in the same
        // exception as an unknown id.
        db::Query q(tr,
                    "SELECT m.*, c.Name as CompName, t1.Ladder_Name as Team1Name, t2.Ladder_Name as Team2Name,"
                    " c.AutoRebuild, s.Name as Season, t1.Club_ID as Club1, t2.Club_ID as Club2, c.ScoreStyle,"
                    " c.Result_Type_Number, c.Sport_ID, c.CompetitorType"
                    " FROM matches m join comp c on (c.Comp_ID=m.comp_ID) join teams t1 on (t1.Team_ID=m.Team_1)"
                    " join teams t2 on (t2.Team_ID=m.Team_2) left outer join codes s on (c.Season_ID=s.UniqueID)"
                    " WHERE m.Match_ID = ?");
        q.setParams({matchId});
        q.open();
        if (q.eof())
            throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
        m.matchId = matchId;
        m.compId = Value(q, "COMP_ID").toInt();
        m.team1 = Value(q, "TEAM_1").toInt();
        m.team2 = Value(q, "TEAM_2").toInt();
        m.club1 = Value(q, "CLUB1").toInt();
        m.club2 = Value(q, "CLUB2").toInt();
        m.sportId = Value(q, "SPORT_ID").toInt();
        m.compName = Value(q, "COMPNAME").toString();
        m.team1Name = Value(q, "TEAM1NAME").toString();
        m.team2Name = Value(q, "TEAM2NAME").toString();
        m.season = Value(q, "SEASON").toString();
        m.scoreStyle = Value(q, "SCORESTYLE").toString().trimmed().toUpper();
        m.played = Value(q, "PLAYED").toString().trimmed().toUpper() == QLatin1String("T");
        m.autoRebuild = IsTrueText(Value(q, "AUTOREBUILD"));
        m.resultTemplate = Value(q, "RESULT_TYPE_NUMBER").toInt();
        m.competitorKind = Value(q, "COMPETITORTYPE").toInt();
        const QVariant winner = Value(q, "WINNER");
        // A null winner leaves m.winner unset. The save falls back on this field when the points
        // name no winner, so "none" must not be turned into team 0.
        if (!winner.isNull())
            m.winner = winner.toInt();
        m.washout = IsTrueText(Value(q, "WASHOUT"));
        m.card.forfeit = IsTrueText(Value(q, "FORFEIT"));
        for (int t = 0; t < 2; ++t) {
            // For t = 0 the prefix is "TEAM1_", so the lines below read TEAM1_POINTS,
            // TEAM1_BATTING_PTS and so on; t = 1 reads the TEAM2_ columns.
            const QByteArray p = "TEAM" + QByteArray::number(t + 1) + "_";
            TSidePoints &side = m.card.side[t];
            side.points = OptionalReal(Value(q, p + "POINTS"));
            side.batting = Value(q, p + "BATTING_PTS").toDouble();
            side.bowling = Value(q, p + "BOWLING_PTS").toDouble();
            side.oversPenalties = Value(q, p + "OVERSPENALTIES").toDouble();
            side.total = Value(q, p + "TOTAL_PTS").toDouble();
            side.resultType = Value(q, p + "RESULT_TYPE").toInt();
        }
        // These keep the totals as they were when the match was read. SaveCricketMatch compares
        // the new totals with them and does not renew them, so a second save of the same object
        // still measures against this read.
        m.openedTotal1 = m.card.side[0].total;
        m.openedTotal2 = m.card.side[1].total;
        for (const QString &c : CricketDetailColumns())
            m.details.insert(c, q.asVariant(q.fieldIndexOrThrow(c)));
        q.close();
        m.bonus = ReadBonusSettings(tr, m.compId);
        // Taken in the same transaction as the values above, because the save uses it to prove
        // that the row still holds what the caller was given.
        m.asRead = StoredState(tr, matchId);

        db::Query inn(tr,
                      "Select Team_ID, Innings_Num, Score, Wkts, Finalisation_Code, Extras, Byes, Leg_Byes, Wides,"
                      " No_Balls, Penalties, Overs, Minutes, Highlights from TeamInnings where Match_ID=?");
        inn.setParams({matchId});
        for (inn.open(); !inn.eof(); inn.next()) {
            // Turns the row's team into index 0 or 1. Rows of another team, or with an innings
            // number outside 1 to 2, are skipped because the card has room for two by two entries
            // only: innings 2 of the second team lands in innings[1][1]. An entry without a row
            // keeps its initial values.
            const int team = inn.asInt(0) == m.team1 ? 0 : inn.asInt(0) == m.team2 ? 1 : -1;
            const int innings = inn.asInt(1);
            if (team < 0 || innings < 1 || innings > 2)
                continue;
            TInningsEntry &e = m.card.innings[team][innings - 1];
            e.score = inn.asInt(2);
            e.wickets = inn.asInt(3);
            e.completion = inn.asString(4).trimmed();
            e.extras = inn.asInt(5);
            e.byes = inn.asInt(6);
            e.legByes = inn.asInt(7);
            e.wides = inn.asInt(8);
            e.noBalls = inn.asInt(9);
            e.penalties = inn.asInt(10);
            e.overs = inn.asDouble(11);
            e.minutes = inn.asInt(12);
            e.highlights = inn.asString(13);
        }
        return m;
    });
}

TCricketSaveResult SaveCricketMatch(db::Connection &conn, TCricketMatch &match, const TCricketSaveOptions &options,
                                    WaitProgress *progress)
{
    db::Transaction tr(conn);
    return SaveCricketMatch(tr, match, options, progress);
}

// Writes the whole result in one transaction and changes the caller's match only once that has
// worked. Database errors and EPYCExceptions raised while writing come back as text in the result,
// so the caller has to look at ok, which is set only near the end. The match has to come from
// ReadCricketMatch, since its asRead snapshot is compared with the stored rows.
TCricketSaveResult SaveCricketMatch(db::Transaction &tr, TCricketMatch &match, const TCricketSaveOptions &options,
                                    WaitProgress *progress)
{
    TCricketSaveResult result;
    // Inside a caller's action the caller commits, and the players' rebuild
    // waits for that commit (without the progress window, which may be gone).
    const bool nested = db::IsHeld(tr);
    if (progress) {
        progress->setLine(0, QStringLiteral("Saving match details, please wait ..."));
        progress->processEvents();
    }
    // All calculation is done on a copy, so a failed save leaves the figures in the caller's card
    // untouched. The winner is judged from the points in this copy, which is why the recalculation
    // has to come before DecideWinner.
    TCricketPoints card = match.card;
    if (options.recalculate)
        RecalculateAllPoints(card, match.bonus);
    RecalculateAllExtras(card);
    const TWinnerDecision decision = DecideWinner(card.side[0].points, card.side[1].points, match.team1, match.team2);
    // When the points name no winner, the one already in match is written again, so a winner that
    // the caller has set there is not lost.
    const std::optional<int> winner = decision.winner ? decision.winner : match.winner;

    // Moved on ahead of the phases below, so that the error text in the catch block can say what
    // was being done when the database failed.
    QString step = QStringLiteral("updating player innings data");
    QStringList asSaved;
    bool rebuildOwed = false;
    // In the check below the lock is taken before the comparison. The other way round, another
    // user could change the match between the two. A lock that finds no row means that the match
    // has been deleted, which is reported like a change.
    try {
        // Hand-built: the guard commits only when no caller's action holds the transaction.
        db::TransactionGuard guard(tr);
        // The match, locked for the save, must still hold what was read.
        if (db::lockRows(tr, QStringLiteral("MATCHES"), QStringLiteral("Select Match_ID from Matches where Match_ID=?"),
                         {match.matchId}) == 0 ||
            StoredState(tr, match.matchId) != match.asRead)
            throw db::RecordChangedError(QStringLiteral("MATCHES"));
        // Deleting here, ahead of the count of player rows further down, also means that such a
        // washout finds no players and owes no rebuild of their statistics.
        if (match.washout && options.deletePlayerRows)
            db::exec(tr, "Delete from PlayerInnings p where p.Match_ID=?", {match.matchId});

        const int teams[2] = {match.team1, match.team2};
        for (int innings = 0; innings < 2; ++innings)
            for (int t = 0; t < 2; ++t) {
                step = QStringLiteral("updating team %1 match data").arg(t + 1);
                const TInningsEntry &e = card.innings[t][innings];
                // Writes the innings whether or not PrepareCricketMatch has made its row. The card
                // counts innings from 0 and the table from 1, so innings[t][1] is stored as
                // Innings_Num 2.
                db::exec(tr,
                         "Update or Insert into TeamInnings (Match_ID, Team_ID, Innings_Num, Score, Wkts,"
                         " Finalisation_Code, Extras, Byes, Leg_Byes, Wides, No_Balls, Penalties, Overs, Minutes,"
                         " Highlights) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                         " matching (Match_ID, Team_ID, Innings_Num)",
                         {match.matchId, teams[t], innings + 1, e.score, e.wickets, e.completion, e.extras, e.byes,
                          e.legByes, e.wides, e.noBalls, e.penalties, e.overs, e.minutes, e.highlights});
            }

        step = QStringLiteral("updating match data");
        QString sql = QStringLiteral(
            "Update Matches set Played=?, Winner=?, Washout=?, Forfeit=?, Team1_Points=?, Team2_Points=?,"
            " Team1_Batting_Pts=?, Team2_Batting_Pts=?, Team1_Bowling_Pts=?, Team2_Bowling_Pts=?,"
            " Team1_OversPenalties=?, Team2_OversPenalties=?, Team1_Total_Pts=?, Team2_Total_Pts=?,"
            " Team1_Result_Type=?, Team2_Result_Type=?");
        // The placeholders are filled by position, so these sixteen values have to follow the
        // order of the columns in the text above. The detail columns and the match id are then
        // appended to the text and to the list in step.
        QVariantList params{decision.played ? "T" : "F",
                            winner ? QVariant(*winner) : QVariant(),
                            match.washout ? "T" : "F",
                            card.forfeit ? "T" : "F",
                            OptionalValue(card.side[0].points),
                            OptionalValue(card.side[1].points),
                            card.side[0].batting,
                            card.side[1].batting,
                            card.side[0].bowling,
                            card.side[1].bowling,
                            card.side[0].oversPenalties,
                            card.side[1].oversPenalties,
                            card.side[0].total,
                            card.side[1].total,
                            card.side[0].resultType,
                            card.side[1].resultType};
        for (const QString &c : CricketDetailColumns()) {
            // A detail that is absent from the map is left out of the update and keeps its stored
            // value. One that is present with an empty value is written, and so clears the column.
            if (!match.details.contains(c))
                continue;
            sql += QStringLiteral(", %1=?").arg(c);
            params << match.details.value(c);
        }
        sql += QStringLiteral(" where Match_ID=?");
        params << match.matchId;
        db::exec(tr, sql, params);

        // This call and the ones below get ids and not the card, so they can see the new result
        // only through the rows written above. Moving them ahead of the update would make them
        // work from the old result.
        fixtures::AdvanceKnockoutTeams(tr, match.matchId);
        StatsModule().UpdateResultDescriptions(tr, match.matchId);
        step = QStringLiteral("updating stats");
        StatsModule().UpdateTeamSeasonStats(tr, match.team1, match.compId);
        StatsModule().UpdateTeamSeasonStats(tr, match.team2, match.compId);
        step = QStringLiteral("updating match data");
        RecalcMatchLadderPoints(tr, match.matchId);
        // Every row the result changes waits for the players' rebuild (the
        // automatic one below rebuilds the flagged rows of the competition).
        MarkSidesSeasonStatsForRebuild(tr, match.matchId);
        FollowLastRoundsPlayed(tr, match.matchId);
        // With players entered, the competition's automatic rebuild is owed
        // from the commit on (noted with the result, so that one cut off is
        // finished when the database is next opened: the match's rebuild
        // there writes the rows of both sides, every row flagged above).
        rebuildOwed = match.autoRebuild &&
                      db::scalarInt(tr, "Select count(Player_ID) from PlayerInnings where Match_ID=?",
                                    {match.matchId}) > 0;
        if (rebuildOwed)
            MarkStatsRebuildPending(tr, match.matchId, true);
        // Read back after the last write and before the commit. It becomes the new asRead, so that
        // the next save of the same object does not take this save's own changes for those of
        // another user.
        asSaved = StoredState(tr, match.matchId);
        guard.commit();
    } catch (const db::DbError &e) {
        // A snapshot that no longer fits and a conflict reported by the database server mean the
        // same to the user, so both give the same text and set changedByOther. Other database
        // errors are told with the step at which they happened.
        if (dynamic_cast<const db::RecordChangedError *>(&e) || db::isConcurrentChange(e.gdsCode())) {
            result.changedByOther = true;
            result.error = db::RecordChangedError::text();
            return result;
        }
        result.error = ErrorMessageText(e.message(), step);
        return result;
    } catch (const EPYCException &e) {
        result.error = e.message();
        return result;
    }

    // Reached only when no error was raised. Inside a caller's action this is still ahead of the
    // caller's commit, so a rollback there leaves match holding values that were not stored; it
    // then has to be read again.
    match.card = card;
    match.winner = winner;
    match.played = decision.played;
    match.asRead = asSaved;
    result.ok = true;
    // True only when the caller asked for it and a total has moved. Opened with totals 6 and 2 and
    // saved with 6 and 3 it is true; with 6 and 2 again it is false, even if scores or wickets
    // were altered.
    result.resultsChanged = options.resultsChanged &&
                            (card.side[0].total != match.openedTotal1 || card.side[1].total != match.openedTotal2);

    // The players' statistics read the committed result: the competition's
    // flagged rows, then the owed rebuild is paid.
    if (rebuildOwed) {
        db::Connection *conn = tr.connection();
        WaitProgress *shown = nested ? nullptr : progress;
        // The function below can run after this one has returned, when the caller commits, so it
        // gets plain copies of the ids and no reference to match.
        const int sportId = match.sportId, compId = match.compId, matchId = match.matchId;
        db::AfterCommit(tr, [conn, shown, sportId, compId, matchId] {
            // Without a connection nothing is rebuilt and the pending note stays, so the work is
            // still owed when the database is next opened.
            if (!conn)
                return;
            // False only when cancelled. Failing member rows are raised once
            // the rebuild has gone over every row: it has ended all the same.
            try {
                (void)StatsModule().RebuildPlayerStats({.sportId = sportId,
                                                        .compId = compId,
                                                        .matchId = matchId,
                                                        .showProgress = true,
                                                        .career = DoCareer(*conn),
                                                        .updateMemberDetails = true,
                                                        .progress = shown});
            } catch (const NamedFailure &) {
                // The note is removed before the failure is passed on; otherwise a rebuild that
                // has already gone over its rows would count as still owed. Exceptions of other
                // types are not caught here and leave the note in place.
                ClearStatsRebuildPending(*conn, matchId);
                throw;
            }
            // The returned value is dropped above, so a rebuild that the user cancelled also
            // clears its note here.
            ClearStatsRebuildPending(*conn, matchId);
        });
    }
    return result;
}

QString UndoCricketMatch(db::Connection &conn, const TCricketMatch &match)
{
    db::Transaction tr(conn);
    return UndoCricketMatch(tr, match);
}

// Returns an empty text when the undo worked and the error text when the database failed. The
// rights check stands outside the try block, so a refusal raised there reaches the caller as an
// exception and not as a returned text.
QString UndoCricketMatch(db::Transaction &tr, const TCricketMatch &match)
{
    CheckWrite(NoArea, wkDelete);
    QString step = QStringLiteral("updating match data");
    try {
        // Hand-built: the failure is told as a text, and a caller's action holding Tr commits.
        db::TransactionGuard guard(tr);
        // These two calls run while the result and the player rows are still stored. After the
        // statements below, neither could read any more who played or who won.
        MarkSidesSeasonStatsForRebuild(tr, match.matchId);
        fixtures::UndoKnockoutLinks(tr, match.matchId, match.competitorKind);
        // Date, time and venue are not among these columns, so the fixture itself stays and can be
        // played again. The points go back to 0, the same value that PrepareCricketMatch gives a
        // match entered for the first time.
        db::exec(tr,
                 "Update Matches set Team1_Points=0, Team2_Points=0, Team1_Batting_Pts=0, Team1_Bowling_Pts=0,"
                 " Team2_Batting_Pts=0, Team2_Bowling_Pts=0, Team1_OversPenalties=0, Team2_OversPenalties=0,"
                 " Team1_Total_Pts=0, Team2_Total_Pts=0, Match_Notes=null, MatchReport1=null, MatchReport2=null,"
                 " Team1_Result_Type=0, Team2_Result_Type=0, Played='F', Forfeit='F', Imported='F', Locked='F',"
                 " Winner=null, Toss=0, Batted_First=0, ResultDesc1='Unplayed', ResultDesc2='Unplayed'"
                 " where Match_ID=?",
                 {match.matchId});
        // With the innings rows gone, the next PrepareCricketMatch treats the match as never
        // entered and creates them afresh. An object read while those rows existed no longer fits
        // its snapshot and cannot be saved.
        db::exec(tr, "Delete from TeamInnings where Match_ID=?", {match.matchId});
        db::exec(tr, "Delete from PlayerInnings where Match_ID=?", {match.matchId});
        FollowLastRoundsPlayed(tr, match.matchId);
        step = QStringLiteral("updating stats");
        // The season figures of both teams are refreshed after the deletes, so that they are
        // worked out without the undone result.
        StatsModule().UpdateTeamSeasonStats(tr, match.team1, match.compId);
        StatsModule().UpdateTeamSeasonStats(tr, match.team2, match.compId);
        guard.commit();
    } catch (const db::DbError &e) {
        return ErrorMessageText(e.message(), step);
    }
    return {};
}

AddedPlayers AddPlayersToMatch(db::Connection &conn, int matchId, int teamId, const QList<int> &playerIds)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return AddPlayersToMatch(tr, matchId, teamId, playerIds); });
}

// A first-innings row is the test for already being in the match; such players are returned by
// name and not counted as added. Each insert is seen by the next check, so the list 7, 7 for a new
// player adds one and reports the same player once as already there.
AddedPlayers AddPlayersToMatch(db::Transaction &tr, int matchId, int teamId, const QList<int> &playerIds)
{
    CheckWrite(NoArea, wkAdd);
    QStringList already;
    int added = 0;
    for (int player : playerIds) {
        if (db::scalarInt(tr, "Select count(*) from PlayerInnings where Match_ID=? and Team_ID=? and Player_ID=?"
                              " and Innings_Num=1",
                          {matchId, teamId, player}) > 0) {
            // The name is looked up only for the message. A player without a Playraw row is shown
            // by number, so the entry is never silently dropped.
            db::Query name(tr, "Select First_Name, Surname from Playraw where Player_ID=?");
            name.setParams({player});
            name.open();
            already << (name.eof() ? QString::number(player)
                                   : (name.asString(0).trimmed() + QLatin1Char(' ') + name.asString(1).trimmed()));
            continue;
        }
        // Each innings is checked on its own, because a player without a first-innings row may
        // still have one for the second. Only the missing rows are inserted, and the player counts
        // once however many that was.
        for (int innings = 1; innings <= 2; ++innings)
            if (db::scalarInt(tr, "Select count(Player_ID) from PlayerInnings where Match_ID=? and Team_ID=?"
                                  " and Player_ID=? and Innings_Num=?",
                              {matchId, teamId, player, innings}) == 0)
                db::exec(tr,
                         "Insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num, How_Out_ID, Not_Out)"
                         " values (?, ?, ?, ?, 'D', 'F')",
                         {matchId, player, teamId, innings});
        ++added;
    }
    return {added, already};
}

void RemovePlayerFromMatch(db::Connection &conn, int matchId, int teamId, int compId, int playerId)
{
    db::inAction(conn, [&](db::Transaction &tr) { RemovePlayerFromMatch(tr, matchId, teamId, compId, playerId); });
}

void RemovePlayerFromMatch(db::Transaction &tr, int matchId, int teamId, int compId, int playerId)
{
    CheckWrite(NoArea, wkDelete);
    // The count has to come before the delete below. One first-innings row in the whole
    // competition means that no match is left for this player and team afterwards, so the season
    // row goes too. With three matches the count is 3 and the season row stays as it is, neither
    // updated nor flagged here. The count does not look at the match id, so the player passed in
    // has to be in this match.
    if (db::scalarInt(tr,
                      "Select count(g.Player_ID) from PlayerInnings g join Matches m on g.Match_ID=m.Match_ID"
                      " where g.Player_ID=? and g.Team_ID=? and m.Comp_ID=? and g.Innings_Num=1",
                      {playerId, teamId, compId}) == 1)
        db::exec(tr, "Delete from SeasonStats p where p.PlayerID=? and p.TeamID=? and p.CompID=?",
                 {playerId, teamId, compId});
    db::exec(tr, "Delete from PlayerInnings where Match_ID=? and Player_ID=? and Team_ID=? and Innings_Num in (1, 2)",
             {matchId, playerId, teamId});
}

int AddFirstInningsPlayers(db::Connection &conn, int matchId, int teamId)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return AddFirstInningsPlayers(tr, matchId, teamId); });
}

// Gives the players of the first innings a row in the second, in a single statement. Players who
// already have one are skipped: with 11 in the first innings and 2 of them in the second it
// returns 9, and a repeated call returns 0. Only the ids are copied, so no runs or wickets are
// carried over.
int AddFirstInningsPlayers(db::Transaction &tr, int matchId, int teamId)
{
    CheckWrite(NoArea, wkAdd);
    db::Query q(tr,
                "Insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num)"
                " Select p.Match_ID, p.Player_ID, p.Team_ID, 2 from PlayerInnings p"
                " where p.Match_ID=? and p.Team_ID=? and p.Innings_Num=1 and not exists (Select 1 from PlayerInnings"
                " q where q.Match_ID=p.Match_ID and q.Player_ID=p.Player_ID and q.Team_ID=p.Team_ID"
                " and q.Innings_Num=2)");
    q.setParams({matchId, teamId});
    const int added = int(q.execute());
    return added;
}

// Only sets the mark; the figures change when a rebuild goes over the flagged rows. A player
// without a season row for this team and competition is passed over, and none is created. The mark
// belongs to the caller's transaction and is rolled back with it.
void FlagPlayerSeasonRow(db::Transaction &tr, int playerId, int teamId, int compId)
{
    db::exec(tr, "Update SeasonStats p Set NeedsRebuild='T' where p.PlayerID=? and p.TeamID=? and p.CompID=?",
             {playerId, teamId, compId});
}

QString CricketDatesSelect()
{
    return QStringLiteral("Select * from CompDates where CompID=:CompID and RoundNo=:RoundNo and "
                          "RoundDate=:RoundDate and GroupNo=:Groupno");
}

QString CricketMatchRowSelect() { return QStringLiteral("select * from Matches where Match_ID=:MatchID"); }

QString CricketTeamInningsSelect()
{
    // Match, team and innings number are the key on which SaveCricketMatch matches its rows, so
    // this picks one innings of one side.
    return QStringLiteral("select * from TeamInnings where Match_ID=:MatchID and Team_ID=:TeamID"
                          " and Innings_Num=:Innings");
}

QString CricketGroundsSelect() { return QStringLiteral("Select Ground_ID, Name from Grounds order by Name"); }

QString HowOutSelect(bool byName)
{
    // Without byName the rows come in no promised order, so a caller that shows the list to the
    // user should ask for the sorted form.
    return byName ? QStringLiteral("Select * from howout order by Name") : QStringLiteral("Select * from howout");
}

QString CricketRegisteredPlayersSelect()
{
    // Joining a null first name to the surname gives null, so Coalesce falls back on the surname
    // alone; the player would otherwise be listed without a name.
    return QStringLiteral(
        "Select d1.Player_ID, Coalesce(d1.Surname||','||d1.First_Name,d1.Surname) as PlayerName,"
        " d1.Date_of_Birth, d1.Alternate_ID from regplay d join playraw d1 on d.player_id=d1.player_id"
        " where d.team_id= :teamid and d.Comp_ID=:CompID order by d1.surname");
}

QString CricketMatchPlayersSelect()
{
    // Limited to the first innings because AddPlayersToMatch gives a player a row in both; without
    // that condition the same player would be listed twice.
    return QStringLiteral(
        "Select d1.Surname, d1.First_name, d.Player_id from playerinnings d Join playraw d1"
        " on d.player_id=d1.player_id where d.match_id= :matchid and d.innings_num=1 and d.team_id = :teamid"
        " order by d1.Surname, d1.First_Name");
}

QString CricketFieldersSelect()
{
    // The innings is a parameter here, so the list holds just those players who have a row in the
    // innings being entered. The sort by column 2 is by the joined name.
    return QStringLiteral("Select d.Player_ID, d1.Surname||', '||d1.First_Name as Name from playerinnings d"
                          " join playraw d1 on d.player_id=d1.player_id where d.match_id=:matchid"
                          " and d.innings_num=:innings and d.team_id=:teamid order by 2");
}

QString CricketPlayerInningsSelect()
{
    // The batting position decides the order, and the names settle it between players with the
    // same position, so the rows do not jump about before positions have been entered.
    return QStringLiteral(
        "Select d1.Surname||', '||d1.First_Name as Name, d1.Alternate_ID, d.* from playerinnings d"
        " join playraw d1 on (d.player_id=d1.player_id) where (d.match_id= :matchid) and (d.innings_num=:innings)"
        " and (d.team_id = :teamid) order by d.bat_position, d1.Surname, d1.First_Name");
}

QString InningsBattersSelect()
{
    // The club is fetched by a subselect limited to one row, the lowest MemberClub_ID, because a
    // plain join would repeat a batter for each club membership. A player without a club is still
    // listed, with a null ClubName.
    return QStringLiteral(
        "Select p.Player_ID,p.First_Name,p.Surname,p.Alternate_ID,(Select First 1 c.Name from MemberClubs m join "
        "Clubs c on c.Club_ID=m.Club_ID where m.Player_ID=p.Player_ID order by m.MemberClub_ID) as ClubName,"
        "i.match_ID,i.Team_ID,i.Innings_num,t.Name as TeamName,i.Bat_Position From playraw p Join playerinnings i on "
        "i.Player_ID=p.Player_ID join teams t on i.team_id=t.Team_ID where i.team_id=:teamid and "
        "i.innings_num=:innings and i.match_ID=:matchID order by i.Bat_Position,p.Player_ID");
}

QString PlayerInningsSelect()
{
    return QStringLiteral(
        "Select Match_ID,Player_ID,Team_ID,Innings_Num,Batted,Bat_Position,Runs_Scored,Not_Out,How_Out_ID,FOW,Bowled,"
        "Bowl_Position,Bowler_ID,Assistor_ID,Balls_Faced,Minutes,Fours,Sixes,Overs,Maidens,Runs_Conceded,Wkts From "
        "playerinnings Where Player_ID=:playerid and match_id=:matchid and team_id=:teamid and innings_num=:innings "
        "order by Bat_Position");
}

QString InningsFieldersSelect()
{
    // The sort goes by position, and column 8 is PlayerName. A column inserted ahead of it would
    // silently change the order, so new ones belong at the end.
    return QStringLiteral(
        "Select d.match_ID,d.Player_id,d1.First_Name,d1.surname,d1.alternate_ID,d.team_id,d.innings_num,"
        "d1.Surname||', '||d1.First_Name as PlayerName from playerinnings d Join playraw d1 on "
        "d.player_id=d1.player_id where d.match_id=:matchid and d.innings_num=:innings and d.team_id=:teamid "
        "order by 8");
}

} // namespace pennant::results
