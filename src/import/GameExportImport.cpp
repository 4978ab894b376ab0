/*
 * Stores a box-score export as the statistics and result of a match in the database. An import
 * reads the file in full, settles which match it belongs to, and then writes team rows, player
 * rows and the result in one transaction through RowWriter. The name-keyed and live layouts share
 * importMarked, which also brings ladders, knockout places and last rounds up to date and rebuilds
 * statistics after the commit. The key-carrying import has its own path, finds teams and players
 * by key first, and only flags statistics for a rebuild. Questions to the user go through the
 * callbacks in TImportChoices.
 */
#include "import/GameExportImport.h"

#include "core/EPYCException.h"
#include "core/WaitProgress.h"
#include "fixtures/KnockoutProgression.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/OwedStatRebuilds.h"
#include "ladders/StatsModule.h"
#include "results/Lineups.h"

#include <platform/db/Query.h>
#include <platform/db/StatementCache.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include "platform/db/UpperCase.h"

#include <QFileInfo>

#include <memory>

namespace pennant::gameimport {

namespace {

const QString NoGameFound = QStringLiteral("No game could be found for this import file. Import will be cancelled.");
const QString NotImported =
    QStringLiteral("%1 has not had his/her data imported. You will need to do this at a later stage.");

// Progress is optional: with a null pointer the import runs without reporting.
void say(WaitProgress *progress, int line, const QString &text)
{
    if (progress) {
        progress->setLine(line, text);
        progress->processEvents();
    }
}

// The row writers of one import: one prepared upsert per table and column set.
class RowWriter
{
public:
    // Keeps a reference to the transaction and statements prepared in it, so a writer must not
    // outlive the action it is made in. Both imports create it inside their lambda.
    RowWriter(db::Transaction &tr, int matchId) : tr_(tr), matchId_(matchId) {}

    // Writes a team's row for one period, with 0 for the whole game. Pass stat28Base only if
    // STAT28 is missing from stats and has to be worked out from the stored row; null leaves
    // STAT28 to the map.
    void teamRow(int teamId, int pass, const TStatValues &stats, const double *stat28Base)
    {
        upsert(QStringLiteral("TeamStat"), QStringLiteral("MatchID,TeamID,PeriodNo"), {matchId_, teamId, pass}, {},
               stats);
        // Must follow the upsert, which makes sure the row exists. STAT22 and STAT23 are those
        // already in the row, as the name-keyed file has neither: base 32 with 5 and 2 stored
        // gives 35, and in a new row both count 0.
        if (stat28Base)
            statement(QStringLiteral("Update TeamStat Set STAT28=:B+Coalesce(STAT22,0)-Coalesce(STAT23,0) "
                                     "where MatchID=:M and TeamID=:T and PeriodNo=:P"))
                .run({*stat28Base, matchId_, teamId, pass});
    }

    void playerRow(int teamId, int playerId, const QString &playNo, const QString &playerName,
                   const TStatValues &stats, const double *stat28Base)
    {
        // The number is cut to 3 characters and the name to 102 before they are bound.
        upsert(QStringLiteral("GamePlayers"), QStringLiteral("MatchID,TeamID,PlayerID"), {matchId_, teamId, playerId},
               {{QStringLiteral("PlayNo"), playNo.left(3)}, {QStringLiteral("PlayerName"), playerName.left(102)}},
               stats);
        // The same completion of STAT28 as on the team row, with the player's own stored STAT22
        // and STAT23.
        if (stat28Base)
            statement(QStringLiteral("Update GamePlayers Set STAT28=:B+Coalesce(STAT22,0)-Coalesce(STAT23,0) "
                                     "where MatchID=:M and TeamID=:T and PlayerID=:P"))
                .run({*stat28Base, matchId_, teamId, playerId});
    }

    // A statement of the writer's cache, ready to run with new values.
    struct Prepared
    {
        // Refers to the query in the cache and does not own it, so use it at once and don't keep
        // it beyond the writer.
        db::Query &q;
        void run(const QVariantList &params)
        {
            q.setParams(params);
            q.execute();
        }
        // The first column of the first row, null when there is none.
        QVariant value(const QVariantList &params)
        {
            q.setParams(params);
            q.open();
            const QVariant v = q.eof() ? QVariant() : q.asVariant(0);
            // The cursor is closed once the value is taken, so that the same cached statement can
            // be run again for the next player.
            q.close();
            return v;
        }
    };

    // The SQL text identifies the statement. Values belong in the parameters; put into the text
    // they would make a new statement for each row.
    Prepared statement(const QString &sql) { return Prepared{prepared_(tr_, sql)}; }

private:
    void upsert(const QString &table, const QString &keys, const QVariantList &keyValues,
                const QList<QPair<QString, QVariant>> &texts, const TStatValues &stats)
    {
        // Names and values are matched by position alone: keys, then texts, then statistics. Both
        // lists must grow in the same order.
        QStringList columns = keys.split(QLatin1Char(','));
        QVariantList values = keyValues;
        for (const auto &t : texts) {
            columns << t.first;
            values << t.second;
        }
        // QMap runs through its keys in ascending order, so rows with the same set of columns give
        // the same SQL and share one prepared statement.
        for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
            columns << QStringLiteral("STAT%1").arg(it.key());
            values << it.value();
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // For STAT1 and STAT2 of a team this is "... TeamStat
        // (MatchID,TeamID,PeriodNo,STAT1,STAT2) Values (?,?,?,?,?) matching
        // (MatchID,TeamID,PeriodNo)". A second import of the game updates its rows instead of
        // adding more, and columns not listed keep what they hold.
        statement(QStringLiteral("Update or Insert into %1 (%2) Values (%3) matching (%4)")
                      .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), keys))
            .run(values);
    }

    db::Transaction &tr_;
    int matchId_;
    db::StatementCache prepared_;
};

// The name-keyed and live-statistics imports share everything but the
// values' order, the match location and the last-played-round statements.
TImportedGame importMarked(db::Connection &conn, TStatsModule &stats, const TGameExport &g, TLocatedMatch m,
                           bool currentOnly, const TImportChoices &choices, WaitProgress *progress)
{
    const int matchId = m.matchId;
    QStringList notImported;
    const ImportedPlayerWindow &askPlayer = choices.matchImportedPlayer;
    say(progress, 0, QStringLiteral("Importing "));

    db::inAction(conn, [&](db::Transaction &tr) {
        RowWriter rows(tr, matchId);
        // Indexed by the file's side, 1 or 2; entry 0 only fills the gap. ReadImportMatch has
        // already swapped the teams when the file lists them the other way round.
        const int teamOf[3] = {0, m.firstTeam, m.secondTeam};

        int scoreA = 0, scoreB = 0;  // match side 1 and side 2
        for (const TExportTeamLine &t : g.teams) {
            say(progress, 1, QStringLiteral("Importing Period %1").arg(t.pass));
            const bool live = g.layout == ExportLayout::LiveStatistics;
            // Live rows bring STAT28 in the map, so they pass null; name-keyed rows need it
            // completed from the stored row.
            rows.teamRow(teamOf[t.side], t.pass, t.stats, live ? nullptr : &t.stat28Base);
            if (t.pass == 0) {
                // The != swaps the sides when reversed is set: the file's side 1 then fills
                // scoreB, which goes to Team_2_Score. Only pass 0 counts, as later passes hold
                // single periods.
                const bool onSideOne = (t.side == 1) != m.reversed;
                (onSideOne ? scoreA : scoreB) = t.points;
            }
        }

        // The players are those of the whole game: the window says so while a
        // question about one of them is open, not the last period's number.
        say(progress, 1, QStringLiteral("Importing Period 0"));
        for (const TExportPlayerLine &p : g.players) {
            const int teamId = teamOf[p.side];
            // Looked up by name among those registered with this team in this competition. 0 means
            // not found, and the question to the user follows.
            int playerId = FindRegisteredPlayer(tr, p.firstName, p.surname, teamId, m.compId);
            if (playerId == 0) {
                TImportedPlayerCall call;
                call.surname = p.surname;
                call.firstName = p.firstName;
                call.teamId = teamId;
                call.compId = m.compId;
                // A team without a club gives -1, so that the null does not turn into club 0.
                call.clubId = db::scalar(tr, QStringLiteral("Select Coalesce(Club_ID,-1) from Teams where Team_ID=:TID"),
                                         {teamId})
                                  .toInt();
                call.playNo = p.playNo;
                call.matchDate = m.matchDate;
                // Without a callback a default choice is handed on, and ResolveImportedPlayer
                // decides what comes of it.
                const TImportedPlayerChoice choice = askPlayer ? askPlayer(call) : TImportedPlayerChoice{};
                playerId = ResolveImportedPlayer(tr, call, choice);
                // A player left unresolved does not stop the import: the name is put on the list
                // for the caller and the loop goes on.
                if (playerId <= 0) {
                    notImported << p.fullName;
                    continue;
                }
            }
            // Comes after the lookup, so a player with no minutes can still be asked about or end
            // up on the list of those not imported.
            if (p.minutes == 0)
                continue;  // did not play: no row, and his registration is left alone
            // The name comes from the player's own record, not from the file, because the player
            // chosen in the window may be spelt differently there.
            const QString stored = rows.statement(QStringLiteral("Select Coalesce(p.Surname,'') || ', '|| "
                                                                 "Coalesce(p.First_name,'') from Playraw p where "
                                                                 "p.Player_ID=:P"))
                                       .value({playerId})
                                       .toString();
            const bool live = g.layout == ExportLayout::LiveStatistics;
            rows.playerRow(teamId, playerId, p.playNo, stored, p.stats, live ? nullptr : &p.stat28Base);
            // Flags only a season row that exists; a player without one in this team and
            // competition is not given one here.
            rows.statement(QStringLiteral("Update Seasonstats p Set p.NeedsRebuild='T' where p.PlayerID=:P and "
                                          "p.TeamID=:T and p.CompID=:C"))
                .run({playerId, teamId, m.compId});
            rows.statement(QStringLiteral("Update Regplay Set Is_Active='T' where Player_ID=:P and Team_ID=:T and "
                                          "Comp_ID=:C"))
                .run({playerId, teamId, m.compId});
        }

        // Turns the file's order back into the order of the match. If the file lists team 7 (81
        // points) before team 4 (75) and the match has 4 as Team_1, reversed makes team1 = 4 with
        // scoreA = 75 and team2 = 7 with scoreB = 81, so the winner is 7.
        const int team1 = m.reversed ? m.secondTeam : m.firstTeam;
        const int team2 = m.reversed ? m.firstTeam : m.secondTeam;
        // Equal scores store 0 as the winner.
        const int winner = scoreA > scoreB ? team1 : scoreB > scoreA ? team2 : 0;
        db::exec(tr,
                 QStringLiteral("Update Matches Set Winner=:W,Team_1_Score=:T1,Team_2_Score=:T2,Played='T',Imported='T' "
                                "where Match_ID=:MID"),
                 {winner, scoreA, scoreB, matchId});

        // The result bookkeeping of a saved result.
        stats.UpdateResultDescriptions(tr, matchId);
        // These steps are handed the match's id and not its result, so they must stay behind the
        // update of Matches above and within the same transaction.
        fixtures::AdvanceKnockoutTeams(tr, matchId);
        fixtures::SetTournamentFinishPositions(tr, matchId);
        stats.UpdateTeamSeasonStats(tr, m.firstTeam, m.compId);
        stats.UpdateTeamSeasonStats(tr, m.secondTeam, m.compId);
        RecalcMatchLadderPoints(tr, matchId);
        results::MarkResultSeasonStatsForRebuild(tr, matchId);
        // The players' statistics rebuild after the commit is owed from the
        // commit on.
        MarkStatsRebuildPending(tr, matchId, true);
        // The live-statistics import counts only matches with Recstatus 1 towards the last round;
        // the name-keyed one counts each played match.
        const QString current = currentOnly ? QStringLiteral("m.Recstatus=1 and ") : QString();
        // The round is worked out afresh and not just raised. This match is included, since Played
        // was set to 'T' above.
        db::exec(tr,
                 QStringLiteral("Update Comp c Set c.Last_Round_Played=(Select max(m.Roundno) from matches m where %1"
                                "m.Comp_ID=c.Comp_ID and m.Played='T') where c.Comp_ID=:C")
                     .arg(current),
                 {m.compId});
        // A match outside any group has no CompGroups row to bring up to date.
        if (m.groupNo > 0)
            db::exec(tr,
                     QStringLiteral("Update CompGroups c Set LastRoundPlayed=(Select max(m.Roundno) from matches m where %1"
                                    "m.GroupNo=c.GroupNo and m.Comp_ID=c.CompID and m.Played='T') where c.CompID=:C and "
                                    "c.GroupNo=:G")
                         .arg(current),
                     {m.compId, m.groupNo});
    });

    // Every member of both sides: the result moves on the team games of those
    // who sat it out as well.
    RebuildOwedMatchStats(conn, stats, matchId, true, progress);
    // Reached only after the commit and the rebuild, so the id returned is that of a stored
    // result. The list may still name players left out.
    return {matchId, notImported};
}

// Lets the user pick the match and then reads its teams and competition. An empty result stands
// for no callback, a cancelled window or a match that is no longer there; callers test matchId and
// treat all three alike.
TLocatedMatch locate(db::Connection &conn, const TImportChoices &choices, const QString &select,
                     const QVariantList &params, const TGameExport &g, int preselect)
{
    if (!choices.locateMatch)
        return {};
    bool reversed = false;
    // The callback also fills reversed, which tells whether the file's first team is the match's
    // second.
    const int matchId = choices.locateMatch(
        select, params, QStringLiteral("Locating match %1 vs %2").arg(g.team(1).name, g.team(2).name), preselect,
        reversed);
    if (matchId <= 0)
        return {};
    // The pick returns just an id, so the teams are read here and put into the file's order.
    return db::readOnly(conn, [&](db::Transaction &tr) { return ReadImportMatch(tr, matchId, reversed); });
}

} // namespace

// One sentence per player, each on its own line; an empty list gives an empty text.
QString NotImportedText(const QStringList &players)
{
    QStringList lines;
    for (const QString &player : players)
        lines << NotImported.arg(player);
    return lines.join(QLatin1Char('\n'));
}

TImportChoices &ProgramImportChoices()
{
    // Made at the first call and shared from then on. The reference lets the program put in its
    // windows once, and a change is seen by all who use it afterwards.
    static TImportChoices choices;
    return choices;
}

QString LocateExportMatchSelect(bool withCompFilter)
{
    // Offers matches up to today with both teams set, in competitions with Recstatus 1. The left
    // join keeps matches without a group row, for which Pool shows the group number. The column
    // order must stay in step with LocateMatchCaptions.
    QString sql = QStringLiteral(
        "Select m.Match_ID,m.Match_Date,Coalesce(g.GroupName,m.GroupNo) as Pool,m.RoundNo,t1.Ladder_Name as Team1,"
        "t2.Ladder_Name as Team2,c.Name as CompName,m.Imported from Matches m  join Teams t1 on t1.Team_ID=m.Team_1 "
        "join Teams t2 on t2.Team_ID=m.Team_2 join Comp c on m.Comp_ID=c.Comp_ID and c.Recstatus=1 left outer join "
        "CompGroups g on (m.Comp_ID=g.CompID) and (m.GroupNo=g.GroupNo) where m.Team_1>0 and m.Team_2>0 and "
        "m.Recstatus=1 and m.Match_Date<=current_date");
    // Adds a parameter, so the caller has to pass a competition id exactly when it asks for the
    // filter.
    if (withCompFilter)
        sql += QStringLiteral(" and m.Comp_ID=:CompID");
    return sql;
}

QString LocatePlaytraceMatchSelect()
{
    // In SQL a null NickName makes the whole joined text null, and Coalesce then falls back to the
    // plain name. The columns otherwise stand in the order of LocateExportMatchSelect, so the same
    // captions fit both.
    return QStringLiteral(
        "Select m.Match_ID,m.Match_Date,Coalesce(g.GroupName,m.GroupNo) as Pool,m.RoundNo,"
        "Coalesce(t1.Name||' ('||t1.NickName||')',t1.Name) as Team1,"
        "Coalesce(t2.Name||' ('||t2.NickName||')',t2.Name) as Team2,c.Name as CompName,m.Imported from Matches m  "
        "join Teams t1 on t1.Team_ID=m.Team_1 join Teams t2 on t2.Team_ID=m.Team_2 join Comp c on "
        "m.Comp_ID=c.Comp_ID and c.Recstatus=1 left outer join CompGroups g on (m.Comp_ID=g.CompID) and "
        "(m.GroupNo=g.GroupNo) where m.Team_1>0 and m.Team_2>0 and m.Recstatus=1 and m.Match_Date<=current_date");
}

QString LocateMatchCaptions()
{
    // Eight captions for the eight columns of the two match selects, matched by position.
    return QStringLiteral("Match ID\nDate\nGroup\nRound\nTeam 1\nTeam 2\nCompetition\nImported");
}

QString PickTeamSelect()
{
    return QStringLiteral("Select t.Team_ID,Name from Teams t where t.Recstatus in (0,1) and t.Team_ID>0");
}

QString PickPlayerSelect()
{
    // The joins go through the club memberships: a player of two clubs is listed twice, once with
    // each club, and one without a club is not listed.
    return QStringLiteral("Select p.Player_ID,p.Surname,p.First_Name,c.Name from Playraw p join MemberClubs m on "
                          "p.Player_ID=m.Player_ID join Clubs c on m.Club_ID=c.Club_ID");
}

TLocatedMatch ReadImportMatch(db::Transaction &tr, int matchId, bool reversed)
{
    db::Query q(tr, QStringLiteral("Select Team_1,Team_2,Comp_ID,GroupNo,Match_Date from Matches where Match_ID=:M"));
    q.setParams({matchId});
    q.open();
    // No such match gives an empty TLocatedMatch, which callers recognise by its matchId.
    if (q.eof())
        return {};
    TLocatedMatch m;
    m.matchId = matchId;
    m.reversed = reversed;
    // With Team_1 = 4 and Team_2 = 7 a reversed file gets firstTeam 7 and secondTeam 4. From here
    // on first and second mean the sides of the file.
    m.firstTeam = reversed ? q.asInt(1) : q.asInt(0);
    m.secondTeam = reversed ? q.asInt(0) : q.asInt(1);
    m.compId = q.asInt(2);
    m.groupNo = q.asInt(3);
    m.matchDate = q.asDate(4);
    return m;
}

int FindRegisteredPlayer(db::Transaction &tr, const QString &firstName, const QString &surname, int teamId,
                         int compId)
{
    // Both sides of the comparison are upper-cased, so case does not matter but the spelling must
    // agree in full. A registration with another team or in another competition does not count,
    // and no hit gives 0.
    return db::scalar(tr,
                      QStringLiteral("Select p.Player_ID from Playraw p,RegPlay r\n"
                                     "where p.Player_ID=r.Player_ID\n"
                                     "and r.Team_ID=:TeamID and r.Comp_ID=:CompID and p.Recstatus in (0,1) and "
                                     "r.RecStatus=1\n"
                                     "and Upper(First_Name) =:FirstName\n"
                                     "and Upper(Surname)=:Surname"),
                      {teamId, compId, db::upperCase(firstName), db::upperCase(surname)})
        .toInt();
}

TImportedGame ImportGameExportFile(db::Connection &conn, TStatsModule &stats, const QString &fileName, int matchId,
                                   int compId, const TImportChoices &choices, WaitProgress *progress)
{
    // Read before anything is asked or written, so a bad file ends the import with the database as
    // it was.
    const TGameExport g = ReadGameExportFile(ExportLayout::NameKeyed, fileName);
    TLocatedMatch m;
    if (matchId == 0) {
        // A competition id above 0 narrows the list and supplies its one parameter. The -100 is
        // the value MatchNumberInFileName gives for no number, so no match is suggested.
        m = locate(conn, choices, LocateExportMatchSelect(compId > 0), compId > 0 ? QVariantList{compId} : QVariantList{},
                   g, -100);
        if (m.matchId <= 0)
            throw EPYCException(NoGameFound);
    } else {
        // A match given by the caller is taken in its own order: the file's side 1 is Team_1, with
        // no question about a swap.
        m = db::readOnly(conn, [&](db::Transaction &tr) { return ReadImportMatch(tr, matchId, false); });
        if (m.matchId <= 0)
            throw EPYCException(NoGameFound);
    }
    return importMarked(conn, stats, g, m, false, choices, progress);
}

TImportedGame ImportPlaytraceExportFile(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                                        const TImportChoices &choices, WaitProgress *progress)
{
    // The number in the file name only preselects a match in the window; the user's choice
    // decides.
    const int preselect = MatchNumberInFileName(fileName);
    const TGameExport g = ReadGameExportFile(ExportLayout::LiveStatistics, fileName);
    const TLocatedMatch m = locate(conn, choices, LocatePlaytraceMatchSelect(), {}, g, preselect);
    if (m.matchId <= 0)
        throw EPYCException(NoGameFound);
    return importMarked(conn, stats, g, m, true, choices, progress);
}

TImportedGame ImportGameExportFileV2(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                                     const TImportChoices &choices, WaitProgress *progress)
{
    Q_UNUSED(stats);
    // Tested ahead of the reader so that a missing file is reported as an EPYCException, not as an
    // ExportFileError.
    if (!QFileInfo(fileName).isFile())
        throw EPYCException(QStringLiteral("The import file %1 does not exist.").arg(fileName));
    const TGameExport g = ReadGameExportFile(ExportLayout::KeyCarrying, fileName);

    // The teams by their keys, else chosen.
    int teams[2] = {g.team(1).key, g.team(2).key};
    for (int s = 0; s < 2; ++s) {
        // A key from the file counts only if Teams has it. Otherwise the user picks the team, and
        // without a pick the import ends before anything is written.
        const int count = db::scalarInt(conn, QStringLiteral("Select Count(Team_ID) from Teams where Team_ID=:T"),
                                        {teams[s]});
        if (count == 0) {
            teams[s] = choices.pickTeam ? choices.pickTeam(PickTeamSelect(), QStringLiteral("Locating ") + g.team(s + 1).name)
                                        : 0;
            if (teams[s] <= 0)
                throw EPYCException(QStringLiteral("Import has been aborted, no matching team found."));
        }
    }

    // The match between them (PickImportMatch).
    struct Candidate
    {
        // Kept in step with items: entry n of both lists is the same match, so the index the
        // window returns can be used in either. team1 is needed later to put the scores on the
        // right side.
        int matchId, compId, team1;
        QString description;
    };
    QList<Candidate> candidates;
    QStringList items;
    db::readOnly(conn, [&](db::Transaction &tr) {
        // Finds the two teams in either order. Neither date nor status limits the list, so matches
        // already imported can be chosen again.
        db::Query q(tr, QStringLiteral(
                            "Select m.Match_ID,m.Match_Date,m.RoundNo,m.Comp_ID,m.Imported,t1.Ladder_Name as Team1,"
                            "t2.Ladder_Name as Team2,m.Team_1 from Matches m join Teams t1 on m.Team_1=t1.Team_ID  "
                            "join Teams t2 on m.Team_2=t2.Team_ID where  ((m.Team_1=:A and m.Team_2=:B) or "
                            "(m.Team_1=:B2 and m.Team_2=:A2)) order by m.Match_Date ASC"));
        // The last two values are swapped for the second half of the condition, where teams[1] is
        // Team_1.
        q.setParams({teams[0], teams[1], teams[1], teams[0]});
        for (q.open(); !q.eof(); q.next()) {
            candidates.append({q.asInt(0), q.asInt(3), q.asInt(7), q.asString(5) + QStringLiteral(" vs ") + q.asString(6)});
            items << QStringLiteral("%1, %2 Round:%3 %4 vs %5 Imported :%6")
                         .arg(q.asInt(0))
                         .arg(q.asDate(1).toString(QStringLiteral("dd/MM/yyyy")))
                         .arg(q.asInt(2))
                         .arg(q.asString(5), q.asString(6), q.asString(4));
        }
    });
    const int chosen = candidates.isEmpty() || !choices.pickImportMatch ? -1 : choices.pickImportMatch(items);
    // Covers an empty list, a missing callback and a cancelled window, which all give -1 or an
    // index outside the list.
    if (chosen < 0 || chosen >= candidates.size())
        throw EPYCException(QStringLiteral("No Match could be found for this import file."));
    const Candidate match = candidates.at(chosen);
    say(progress, 0, QStringLiteral("Importing ") + match.description);

    QStringList notImported;
    db::inAction(conn, [&](db::Transaction &tr) {
        RowWriter rows(tr, match.matchId);
        for (const TExportTeamLine &t : g.teams) {
            say(progress, 1, QStringLiteral("Importing Period %1").arg(t.pass));
            // No base is passed: keyed rows carry no STAT28, so the stored one is left as it is.
            rows.teamRow(teams[t.side - 1], t.pass, t.stats, nullptr);
        }
        say(progress, 1, QStringLiteral("Importing Period 0"));
        for (const TExportPlayerLine &p : g.players) {
            const int teamId = teams[p.side - 1];
            int playerId = p.key;
            // The file's key is used when Playraw has it. If not, the name is looked up among all
            // players, whatever their team or registration, and only then is the user asked.
            if (rows.statement(QStringLiteral("Select Count(Player_ID) from Playraw p where p.Player_ID=:P"))
                    .value({p.key})
                    .toInt() == 0) {
                playerId = db::scalar(tr, QStringLiteral("Select Player_ID from Playraw where Upper(First_Name)=:UF and "
                                                         "Upper(Surname)=:US"),
                                      {db::upperCase(p.firstName), db::upperCase(p.surname)})
                               .toInt();
                if (playerId == 0 && choices.pickPlayer)
                    playerId = choices.pickPlayer(PickPlayerSelect(), QStringLiteral("Locating ") + p.fullName);
                // As in importMarked, an unresolved player is noted and skipped while the rest are
                // stored.
                if (playerId <= 0) {
                    notImported << p.fullName;
                    continue;
                }
            }
            // Written as "Lee, Ann" from the file's own name. Unlike importMarked, players with no
            // minutes get a row here too.
            rows.playerRow(teamId, playerId, p.playNo, p.surname + QStringLiteral(", ") + p.firstName, p.stats, nullptr);
            rows.statement(QStringLiteral("Update Seasonstats Set NeedsRebuild='T' where PlayerID=:P and TeamID=:T and "
                                          "CompID=:C"))
                .run({playerId, teamId, match.compId});
        }

        // The result is taken from the closing lines, not from the points added up on the team
        // lines. Index 0 is the file's side 1, which is teams[0].
        const int score1 = g.closingScore[0], score2 = g.closingScore[1];
        const int winner = score1 > score2 ? teams[0] : score2 > score1 ? teams[1] : 0;
        // The match may list the teams the other way round. If match.team1 is teams[1], score1
        // goes to Team_2_Score and score2 to Team_1_Score; the winner is a team id and needs no
        // swap.
        const bool firstOnSideOne = teams[0] == match.team1;
        const bool secondOnSideOne = teams[1] == match.team1;
        db::exec(tr, QStringLiteral("Update Matches m Set m.Winner=:W where m.Match_ID=:M"), {winner, match.matchId});
        db::exec(tr,
                 QStringLiteral("Update Matches m Set m.%1=:S where m.Match_ID=:M")
                     .arg(firstOnSideOne ? QStringLiteral("Team_1_Score") : QStringLiteral("Team_2_Score")),
                 {score1, match.matchId});
        db::exec(tr,
                 QStringLiteral("Update Matches m Set m.%1=:S where m.Match_ID=:M")
                     .arg(secondOnSideOne ? QStringLiteral("Team_1_Score") : QStringLiteral("Team_2_Score")),
                 {score2, match.matchId});
        db::exec(tr, QStringLiteral("Update Matches m Set m.Played='T',m.Imported='T' where m.Match_ID=:M"), {match.matchId});
        // Flagged as the program's save flags a result: the line-ups' members
        // (a new one's row added) and both sides.
        results::MarkResultSeasonStatsForRebuild(tr, match.matchId);
    });
    // Statistics are only flagged at this point; this import does not rebuild them itself.
    return {match.matchId, notImported};
}

} // namespace pennant::gameimport
