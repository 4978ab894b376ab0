/*
 * Brings finished games back from the warehouse and stores their statistics and result in the
 * local database. DownloadCompletedGames lists the open matches and hands them one by one to
 * DownloadGame, which asks for the game's status and then for four lists of statistics. Once all
 * of them have arrived, storeGame replaces the line-ups, team statistics and score in a single
 * transaction, settles change-log rows that no longer have a record, and updates what depends on
 * the result. A game that fails on the way keeps its import flag unset, so a later run selects it
 * again.
 */
#include "sync/WarehouseDownload.h"

#include "fixtures/KnockoutProgression.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/OwedStatRebuilds.h"
#include "ladders/StatsModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "results/Lineups.h"

namespace pennant::sync {

// The joins do filtering work: a match drops out when either team, its ground or an active
// competition is missing. Imported2='F' keeps a game from being fetched twice, as storeGame sets
// it to 'T'. 'NOW' is Firebird's literal for the current moment, so matches dated in the future
// are left alone. The caller reads the four columns by position, so their order must not change.
QString CompletedGamesSelect()
{
    return QStringLiteral("Select m.Match_ID,m.Comp_ID,m.Team_1,m.Team_2\r\n"
                          "from Matches m\r\n"
                          "join Teams t1 on t1.Team_ID=m.Team_1\r\n"
                          "join Teams t2 on t2.Team_ID=m.Team_2\r\n"
                          "join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1\r\n"
                          "join Grounds g on m.Ground_ID=g.Ground_ID\r\n"
                          "where m.Locked='F'\r\n"
                          "and m.Recstatus=1\r\n"
                          "and m.UploadtoPTX='T'\r\n"
                          "and m.Imported2='F'\r\n"
                          "and m.Match_Date<='NOW'\r\n"
                          "order by m.Match_ID");
}

namespace {

// No attempts give 0 instead of a division by zero; 3 made of 8 give 37.5.
double percent(double made, double attempts)
{
    return attempts > 0 ? made / attempts * 100.0 : 0.0;
}

// The statistics shared by the person and the team rows, by column number.
struct StatLine
{
    // The index is the number in the column name, so s[21] goes to Stat21. Everything starts at
    // zero, which leaves numbers that readStats does not fill at 0 rather than undefined.
    double s[35] = {};
};

// Reads the raw counts and derives the rest from them, so the derived entries have to come after
// their sources. Entry 20, the minutes, is left at zero here: the callers set it, from the row
// itself for a person and from the stored person lines for a team.
StatLine readStats(const WarehouseJson &row)
{
    StatLine l;
    auto v = [&](const char *a, const char *b = nullptr) { return double(WarehouseStatValue(row, a, b)); };
    l.s[1] = v("sTwoPointersAttempted");
    l.s[2] = v("sTwoPointersMade");
    l.s[3] = percent(l.s[2], l.s[1]);
    l.s[4] = v("sThreePointersAttempted");
    l.s[5] = v("sThreePointersMade");
    l.s[6] = percent(l.s[5], l.s[4]);
    l.s[7] = v("sPersonalFouls", "sFoulsPersonal");
    l.s[8] = v("sTechnicalFouls", "sFoulsTechnical");
    l.s[9] = v("sAssists");
    l.s[10] = v("sBlocks");
    l.s[11] = v("sSteals");
    l.s[12] = v("sTurnovers");
    l.s[13] = v("sReboundsOffensive");
    l.s[14] = v("sReboundsDefensive");
    l.s[15] = v("sFreeThrowsAttempted");
    l.s[16] = v("sFreeThrowsMade");
    l.s[17] = percent(l.s[16], l.s[15]);
    l.s[19] = v("sSecondChancePoints", "sPointsSecondChance");
    l.s[21] = v("sPoints");
    l.s[22] = v("sFoulsOn");
    l.s[23] = v("sBlocksReceived");
    // Totals come from their parts instead of the reply, so they agree with the columns stored
    // beside them. With 4 of 10 two-pointers and 2 of 5 three-pointers, s[25] is 15, s[26] is 6
    // and s[27] is 40.0.
    l.s[24] = l.s[13] + l.s[14];
    l.s[25] = l.s[1] + l.s[4];
    l.s[26] = l.s[2] + l.s[5];
    l.s[27] = percent(l.s[26], l.s[25]);
    l.s[28] = v("sEfficiency");
    l.s[32] = v("sPointsInThePaint");
    l.s[33] = v("sPointsFromTurnovers");
    l.s[34] = v("sFastBreakPoints", "sPointsFastBreaks");
    return l;
}

// Each list drives both the column names and the values of its insert, so the two stay in step
// when a number is added. Person lines have no 19, 32, 33 or 34, which readStats fills for teams
// as well as persons but which are not written here.
const int PersonColumns[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28};
// Differs from the person list by leaving out 8 and adding 19, 32, 33 and 34.
const int TeamColumns[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 32, 33, 34};

// The numbers 1, 2 and 3 become "Stat1,Stat2,Stat3", ready to follow the key columns of an insert.
QString columnList(const int *begin, const int *end)
{
    QStringList names;
    for (const int *c = begin; c != end; ++c)
        names << QStringLiteral("Stat%1").arg(*c);
    return names.join(QLatin1Char(','));
}

// The count has to equal the number of bound values. A person line binds 4 leading values and 26
// statistics, so it needs 30 marks; a team line binds 3 and 29, so it needs 32.
QString paramList(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// A line written from the warehouse's statistics is held there: its change
// log row says so, so that a later change of the line goes as a change and
// its deletion as a deletion (the line was written without the change-log
// triggers, which would have logged it as a new record to send back).
void markHeld(db::Transaction &tr, int area, const QVariantList &keys)
{
    // The procedure takes the area and four keys, so the list passed in must hold exactly four.
    // Lines with three keys fill the last place with a null.
    db::exec(tr, QStringLiteral("Execute Procedure KBIDWH_HELD(?,?,?,?,?)"), QVariantList{QVariant(area)} + keys);
}

// The rows of a statistics reply ("response.data" as a list).
const WarehouseJson *rowsOf(const WarehouseReply &reply)
{
    // Null covers both a missing member and one that is not an array. storeGame dereferences the
    // result without a test and relies on DownloadGame having refused such replies.
    const WarehouseJson *data = reply.at(QStringLiteral("response.data"));
    return data && data->is_array() ? data : nullptr;
}

} // namespace

// One game's failure does not end the run: the result of DownloadGame is not looked at, and the
// loop goes on until the list ends or keepGoing() says stop. That check falls between games, so a
// stop does not cut a game short in this loop.
void WarehouseSession::DownloadCompletedGames()
{
    struct Game
    {
        qint64 match, comp, team1, team2;
    };
    // The list is read completely before the first request, so no query stays open while the
    // warehouse is being asked.
    const QList<Game> games = db::readOnly(connection_, [&](db::Transaction &tr) {
        QList<Game> list;
        db::Query q(tr, CompletedGamesSelect());
        for (q.open(); !q.eof(); q.next())
            list << Game{q.asInt64(0), q.asInt64(1), q.asInt64(2), q.asInt64(3)};
        q.close();
        return list;
    });
    status(QStringLiteral("Checking Warehouse for completed games.."));
    if (hooks_.status)
        hooks_.status->SetLastLineProgress(0, QStringLiteral("  0 of %1 records").arg(games.size()));
    areaClock_.start();
    for (qsizetype i = 0; i < games.size() && keepGoing(); ++i) {
        const Game &g = games.at(i);
        DownloadGame(g.match, g.comp, g.team1, g.team2);
        progress(int(i + 1), int(games.size()));
    }
}

bool WarehouseSession::DownloadGame(qint64 matchId, qint64 competitionId, qint64 team1, qint64 team2)
{
    // The URL is built in a short read transaction of its own, which is over before the request
    // goes out. The address, any error and the reply's body are all logged, which leaves a trace
    // of games that are then refused.
    const auto read = [&](int area, qint64 team) {
        const QString url = db::readOnly(
            connection_, [&](db::Transaction &tr) { return BuildReadUrl(tr, profile_, area, matchId, team); });
        log(url);
        const Exchange x = send("GET", url, QByteArray());
        if (!x.error.isEmpty())
            log(x.error);
        log(QString::fromUtf8(x.body));
        return x;
    };
    // Area 11 is the match itself, so no team is given. Anything but exactly "COMPLETE" ends here
    // without a message of its own, and the game remains open.
    const Exchange game = read(11, 0);
    if (!game.error.isEmpty() || !game.reply.success() ||
        game.reply.text(QStringLiteral("response.data.matchStatus")) != QLatin1String("COMPLETE"))
        return false;

    // both teams' person and team statistics, all before anything is written
    WarehouseReply replies[4];
    const qint64 teams[2] = {team1, team2};
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < 2; ++kind) {
            const Exchange x = read(kind == 0 ? 16 : 15, teams[side]);
            // One unreadable list gives up the whole game. Storing the other three would mark the
            // game as imported with a side missing, and it would not be selected again.
            if (!x.error.isEmpty() || !x.reply.success() || !rowsOf(x.reply)) {
                const QString why = !x.error.isEmpty()     ? x.error
                                    : !x.reply.success()   ? QStringLiteral("the warehouse did not answer success")
                                                           : QStringLiteral("the reply holds no list of rows");
                log(QStringLiteral("The statistics of match %1 could not be read; the game stays open for the next "
                                   "run: %2")
                        .arg(matchId)
                        .arg(why));
                return false;
            }
            replies[side * 2 + kind] = x.reply;
        }
    }
    return storeGame(matchId, competitionId, team1, team2, replies);
}

// Expects the four replies in DownloadGame's layout, each holding a list of rows. Returns false on
// a database error, with the text kept in errorText_; other exceptions pass through to the caller.
bool WarehouseSession::storeGame(qint64 matchId, qint64 competitionId, qint64 team1, qint64 team2,
                                 const WarehouseReply *replies)
{
    // Lines for the log are held back until the action has ended, so a store that fails reports
    // its error and not imports that did not last.
    QStringList logged;
    int points[2] = {0, 0};
    try {
        // The context variable set first belongs to this transaction and disappears with it, so
        // later changes are logged as usual. It has to be set before the first write, or the
        // triggers would already have acted.
        db::inAction(connection_, [&](db::Transaction &tr) {
            // the rows written here came from the warehouse: the change-log
            // triggers skip them, and each line is marked as held there
            (void)db::scalar(tr, QStringLiteral("Select rdb$set_context('USER_TRANSACTION','PENNANT_SKIP_TRIGGERS','1') from "
                                        "rdb$database"));
            const qint64 teams[2] = {team1, team2};
            const QString personColumns = columnList(std::begin(PersonColumns), std::end(PersonColumns));
            const QString teamColumns = columnList(std::begin(TeamColumns), std::end(TeamColumns));
            // The season statistics the result changes are flagged as the
            // program's save flags them: before the line-ups are replaced (a
            // member who drops out is rebuilt too) and after.
            results::MarkResultSeasonStatsForRebuild(tr, int(matchId));
            for (int side = 0; side < 2; ++side) {
                const qint64 team = teams[side];
                // persons first: the team's minutes are summed from them
                db::exec(tr, QStringLiteral("Delete from GamePlayers where MatchID=:MID and TeamID=:TID"), {matchId, team});
                // Clearing both tables means that a player who is missing from the reply does not
                // keep an old line.
                db::exec(tr, QStringLiteral("Delete from GamePeriodPlayers where MatchID=:MID and TeamID=:TID"), {matchId, team});
                for (const WarehouseJson &item : *rowsOf(replies[side * 2])) {
                    if (!item.is_object())
                        continue;
                    // The reply names persons by warehouse id. One with no local member is passed
                    // over, as there is no player to attach the line to.
                    const qint64 member = LocalIdOf(tr, 5, JsonId(item, "personId"));
                    if (member <= 0)
                        continue;
                    // Period 0 stands for the whole game; other numbers are single periods and go
                    // to a table of their own.
                    const int period = WarehouseStatValue(item, "periodNumber");
                    StatLine l = readStats(item);
                    l.s[20] = WarehouseRealValue(item, "sMinutes");
                    // Rows without playing time are not stored, so a squad member who stayed on
                    // the bench gets no line.
                    if (l.s[20] <= 0)
                        continue;
                    const QString name =
                        db::scalar(tr, QStringLiteral("Select First_name||' '||Surname from Playraw where Player_ID=:PID"),
                                   {member})
                            .toString();
                    QVariantList values{matchId, team, member};
                    // The fourth value depends on the target table: the period number for
                    // GamePeriodPlayers, the shirt number, cut to three characters, for
                    // GamePlayers. The test must agree with the one that picks the insert below.
                    if (period != 0)
                        values << period;
                    else
                        values << JsonText(item, "shirtNumber").left(3);
                    for (int c : PersonColumns)
                        values << l.s[c];
                    if (period != 0) {
                        db::exec(tr,
                                 QStringLiteral("Insert into GamePeriodPlayers(MatchID,TeamID,PlayerID,PeriodNo,%1) Values(%2)")
                                     .arg(personColumns, paramList(values.size())),
                                 values);
                        markHeld(tr, 17, {matchId, team, member, period});
                        logged << name + QStringLiteral(" - game stats for period %1 imported").arg(period);
                    } else {
                        // Matching on match, team and player means that a second whole-game row
                        // for the same member overwrites the first.
                        db::exec(tr,
                                 QStringLiteral("Update or Insert into GamePlayers(MatchID,TeamID,PlayerID,PlayNo,%1) Values(%2)"
                                                " matching (MatchID,TeamID,PlayerID)")
                                     .arg(personColumns, paramList(values.size())),
                                 values);
                        markHeld(tr, 16, {matchId, team, member, QVariant()});
                        logged << name + QStringLiteral(" -  game stats for entire game imported");
                    }
                }

                // Old periods go as well, so a period that the warehouse no longer reports does
                // not linger.
                db::exec(tr, QStringLiteral("Delete from TeamStat where MatchID=:MID and TeamID=:TID"), {matchId, team});
                const QString teamName =
                    db::scalar(tr, QStringLiteral("Select Name from Teams where Team_ID=:TID"), {team}).toString();
                for (const WarehouseJson &item : *rowsOf(replies[side * 2 + 1])) {
                    // Starting at -1 and skipping rows without a usable period keeps such a row
                    // from passing as period 0, which would overwrite the whole-game line and the
                    // score.
                    int period = -1;
                    if (!item.is_object() || !WarehouseWholeValue(item, "periodNumber", period) || period < 0)
                        continue;
                    StatLine l = readStats(item);
                    // The match score is taken from the whole-game row's points. If the reply has
                    // no such row, the side's score stays 0.
                    if (period == 0)
                        points[side] = int(l.s[21]);
                    l.s[20] = db::scalar(tr,
                                         period == 0 ? QStringLiteral("Select sum(stat20) from GamePlayers where MatchID=:MID "
                                                                      "and TeamID=:TID")
                                                     : QStringLiteral("Select sum(stat20) from GamePeriodPlayers where "
                                                                      "MatchID=:MID and TeamID=:TID"),
                                         {matchId, team})
                                  .toDouble();
                    QVariantList values{matchId, team, period};
                    for (int c : TeamColumns)
                        values << l.s[c];
                    db::exec(tr,
                             QStringLiteral("Update or Insert into TeamStat(MatchID,TeamID,Periodno,%1) Values(%2)"
                                            " matching (MatchID,TeamID,Periodno)")
                                 .arg(teamColumns, paramList(values.size())),
                             values);
                    markHeld(tr, 15, {matchId, team, period, QVariant()});
                    logged << (period == 0 ? QStringLiteral("Team statistics for %1 for entire game have been updated")
                                                 .arg(teamName)
                                           : QStringLiteral("Team statistics for %1 for Period %2 have been updated")
                                                 .arg(teamName)
                                                 .arg(period));
                }
            }

            // A creation or change of a line of the game that the warehouse
            // did not give back (the lines were replaced by its own) waits
            // for a record that is gone: a creation that never went out is
            // dropped (the warehouse cannot hold it), any other is closed as
            // the lines written are, superseded by what the warehouse gave.
            QList<WarehouseLogRow> pending;
            {
                // Limited to creations and changes of this game's two teams in the person and team
                // line areas. The rows are copied into a list and the query closed first, because
                // the loop below deletes from and updates the same table.
                db::Query q(tr, QStringLiteral("Select ") + WarehouseLogRowColumns +
                                    QStringLiteral(" from KBIDWHLOG l where l.AreaID in (15,16,17) and l.ID1=:MID and "
                                                   "l.ID2 in (:T1,:T2) and l.ActionType in (0,1) and ") +
                                    WarehousePendingCondition);
                q.setParam(0, matchId);
                q.setParam(1, team1);
                q.setParam(2, team2);
                for (q.open(); !q.eof(); q.next())
                    pending << ReadWarehouseLogRow(q);
                q.close();
            }
            // Has to run after the new lines are in place, since the check looks for each row's
            // record among them. A record that is found leaves its log row untouched.
            for (const WarehouseLogRow &r : pending) {
                if (WarehouseRecordExists(tr, areaFields(r.area), r))
                    continue;
                const QString line = areaFields(r.area).name +
                                     QStringLiteral(" %1/%2/%3/%4").arg(r.id1).arg(r.id2).arg(r.id3).arg(r.id4);
                // Action 0 is a creation, and without a posted time it never went out, so deleting
                // the log row loses nothing the warehouse knows about.
                if (r.action == 0 && !r.posted.isValid()) {
                    db::exec(tr, QStringLiteral("Delete from KBIDWHLOG where LogID=?"), {r.logId});
                    logged << QStringLiteral("%1 is not in the game the warehouse gave: its creation is dropped, the "
                                             "warehouse was never given it")
                                  .arg(line);
                } else {
                    // MAXVALUE keeps the upload time from lying before the row's last change, even
                    // when LastUpdated is ahead of the clock. Coalesce keeps an earlier posted
                    // time and fills in the current one where there was none.
                    db::exec(tr, QStringLiteral("Update KBIDWHLOG set Uploaded=MAXVALUE(LastUpdated, CURRENT_TIMESTAMP), "
                                                "Posted=Coalesce(Posted, CURRENT_TIMESTAMP), ErrorDesc=null where LogID=?"),
                             {r.logId});
                    logged << QStringLiteral("%1 is not in the game the warehouse gave: its %2 is not sent")
                                  .arg(line, r.action == 0 ? QStringLiteral("creation") : QStringLiteral("change"));
                }
            }

            // the result and its follow-ups
            const QVariant group = db::scalar(tr, QStringLiteral("Select Groupno from Matches where Match_ID=:MID"), {matchId});
            // Imported2 is set in the same transaction as the statistics. Either both are stored,
            // or the match stays in CompletedGamesSelect.
            db::exec(tr, QStringLiteral("Update Matches Set Played='T',Imported2='T' where Match_ID=:MID"), {matchId});
            db::exec(tr, QStringLiteral("Update Matches m Set Team_1_Score=:t1Score,Team_2_Score=:t2Score where Match_ID=:MID"),
                     {points[0], points[1], matchId});
            // At 78 to 64 the winner is the match's own Team_1. A draw writes 0, which also clears
            // a winner stored earlier.
            if (points[0] > points[1])
                db::exec(tr, QStringLiteral("Update Matches Set Winner=Team_1 where Match_ID=:MID"), {matchId});
            else if (points[0] < points[1])
                db::exec(tr, QStringLiteral("Update Matches Set Winner=Team_2 where Match_ID=:MID"), {matchId});
            else
                db::exec(tr, QStringLiteral("Update Matches Set Winner=0 where Match_ID=:MID"), {matchId});
            // stats_ may be null; the result is then stored without these follow-ups. They come
            // after the score and winner because, working in the same transaction, they see the
            // values just written.
            if (stats_) {
                stats_->UpdateResultDescriptions(tr, int(matchId));
                fixtures::AdvanceKnockoutTeams(tr, int(matchId));
                fixtures::SetTournamentFinishPositions(tr, int(matchId));
                stats_->UpdateTeamSeasonStats(tr, int(team1), int(competitionId));
                stats_->UpdateTeamSeasonStats(tr, int(team2), int(competitionId));
                RecalcMatchLadderPoints(tr, int(matchId));
            }
            results::MarkResultSeasonStatsForRebuild(tr, int(matchId));
            // The debt is recorded inside the transaction, so it exists exactly when the result
            // does. RebuildOwedMatchStats settles it after the commit.
            if (stats_)
                MarkStatsRebuildPending(tr, int(matchId));
            // Computed anew from all played matches, this one included now that Played is set.
            // Importing round 3 when round 5 has been played therefore leaves 5 and does not step
            // back.
            db::exec(tr,
                     QStringLiteral("Update Comp c Set c.Last_Round_Played=(Select max(m.Roundno) from matches m  where "
                                    "m.Comp_ID=c.Comp_ID and m.Played='T') where c.Comp_ID=:CID"),
                     {competitionId});
            // The same maximum within the match's group. When the lookup gave no valid value,
            // group number 0 is used.
            db::exec(tr,
                     QStringLiteral("Update CompGroups c Set LastRoundPlayed=(Select max(m.Roundno) from matches m  where "
                                    "m.GroupNo=c.GroupNo and m.Comp_ID=c.CompID and m.Played='T') where c.CompID=:CID and "
                                    "c.GroupNo=:GNO"),
                     {competitionId, group.isValid() ? group : QVariant(0)});
        });
    } catch (const db::DbError &e) {
        // Reached with nothing of the game kept, so the statistics and the import flag are as they
        // were before the call.
        log(QStringLiteral("The statistics of match %1 were not stored: %2").arg(matchId).arg(QString::fromUtf8(e.what())));
        errorText_ = QString::fromUtf8(e.what());
        return false;
    }
    for (const QString &line : logged)
        log(line);
    // each member's season statistics are an action of their own: those of
    // every member of both sides, whose team games the result moves on; the
    // rebuild is owed from the game's commit on, so that one cut off is
    // finished at the next opening
    if (stats_)
        RebuildOwedMatchStats(connection_, *stats_, int(matchId));
    return true;
}

} // namespace pennant::sync
