// Career statistics: the aggregate rows ('A') of a member per career level
// and overall, and the texts of the editable career grids.
#include "ladders/StatSnippets.h"
#include "ladders/StatsModule.h"

#include "core/ErrorBox.h"
#include "core/RowFailures.h"

#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Statements.h>

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QRegularExpression>

#include <stdexcept>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace pennant {

using statsnippets::KindOfStatColumn;
using statsnippets::ReplaceNoCase;
using statsnippets::Snippet;

namespace {

QString num(int v) { return QString::number(v); }

// What a career snippet reads instead of "tempcstats": the member's rows of
// the one sport being aggregated.
// The club an aggregate row is shown with: its own when it has one, else the
// club of the member's last played team (their latest career row of a team),
// so that the totals are not all listed under "No Club".
const QString AggregateClub = QStringLiteral(
    "(case when c1.Club_ID>0 then c1.Club_ID else coalesce((select first 1 x.Club_ID from CareerStats x where "
    "x.PlayerID=c1.PlayerID and x.SportID=c1.SportID and x.Status<>'A' and x.Club_ID>0 order by "
    "x.LastPlayedDate desc nulls last), c1.Club_ID) end)");

// It is a select in brackets, so it can stand wherever a snippet names its table. The four
// parameters are bound again for each member and level: CS_MODE is 1 for an ordinary level, and 2
// or 3 for the overall one.
const QString CareerSource = QStringLiteral(
    "(Select * from TEMPCSTATSPROC(:CS_PLAYER,:CS_LEVEL,:CS_MODE) where SportID=:CS_SPORT)");

// The rows TEMPCSTATSPROC gives for each of the listed members (ids of the
// program, as a list of numbers) of one sport, every row with its member and
// level as the keys CS_KEY_PLAYER and CS_KEY_LEVEL, in the procedure's
// columns: those of every level but the overall one keyed by their level
// (mode 1), and the overall level's keyed by it (mode 2 for a member with
// hand-entered rows at that level, else mode 3). A row can be in both: the
// table is read once for the two.
QString ListedCareerRows(int sportId, const QString &listed, int overallLevel)
{
    // The statistic columns are listed by name from STAT1 to STAT50; a snippet run over this
    // source can read no statistic column beyond those.
    QStringList stats;
    for (int i = 1; i <= 50; ++i)
        stats << QStringLiteral("c.STAT%1").arg(i);
    const QString level = num(overallLevel), sport = num(sportId);
    // The cross join offers each career row twice, and the final condition decides which copies
    // stay. Take 9 as the overall level and a member with a 'C' and a 'B' row at level 3: copy 1
    // of both is keyed 3, copy 2 of both is keyed 9. Give him a 'B' row at level 9 as well, and it
    // is keyed 9 while the 'B' row of level 3 drops out of the overall key. A row without a level
    // fails the test of copy 1 and can count only towards the overall key.
    return "(Select c.PLAYERID as CS_KEY_PLAYER,Case when k.K=1 then c.LEVELNO else " + level +
           " end as CS_KEY_LEVEL,c.CAREERID,c.SPORTID,c.LEVELNO,c.STATUS,Coalesce(c.GAMESPLAYED,0) as GAMESPLAYED,"
           "Coalesce(c.FINALSGAMESPLAYED,0) as FINALSGAMESPLAYED,Coalesce(c.TEAMGAMES,0) as TEAMGAMES,c.LASTPLAYEDDATE,"
           "c.LEAGUENAME,c.TEAMNAME,c.COMPNAME,c.SEASONNAME," + stats.join(',') +
           " from CAREERSTATS c cross join (Select 1 as K from RDB$DATABASE union all Select 2 from RDB$DATABASE) k"
           " where c.SPORTID=" + sport + " and c.PLAYERID in (" + listed + ") and c.STATUS in ('B','C') and"
           " ((k.K=1 and c.LEVELNO<>" + level + ") or (k.K=2 and (c.STATUS='C' or c.LEVELNO=" + level +
           " or not exists (Select 1 from CAREERSTATS h where h.PLAYERID=c.PLAYERID and h.SPORTID=" + sport +
           " and h.STATUS='B' and h.LEVELNO=" + level + ")))))";
}

} // namespace

// Builds the insert for one sport's career rows from its statistic definitions. The snippets, data
// types and optional ids come out as parallel lists in CodeID order, and callers pair them by
// index. Statistics 3 and 7 add "Stat3,Stat7" to the columns and ":Stat3,:Stat7" to the values, so
// each parameter can be found again by its statistic's id.
void TStatsModule::BuildCareerInsertSQL(db::Transaction &tr, int sportId, QStringList &snippets,
                                        QStringList &dataTypes, QString &sql, QList<int> *statIds)
{
    snippets.clear();
    dataTypes.clear();
    if (statIds)
        statIds->clear();
    QStringList cols, params;
    db::Query q(tr, "Select CodeID,StatID,Name,abbrev,datatype,Fieldsize,CareerStatSQL\nfrom Statcodes\n"
                    "where SportID=:SportID\nand codetype=-7 and CareerStat='T'\nOrder by CodeID");
    q.setParam("SportID", sportId);
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.asInt("STATID");
        snippets << q.asString("CAREERSTATSQL");
        dataTypes << q.asString("DATATYPE");
        if (statIds)
            statIds->push_back(id);
        cols << "Stat" + num(id);
        params << ":Stat" + num(id);
    }
    const QString head = "Insert into CareerStats (CareerID,PlayerID,TeamID,CompID,SportID,LevelNo,Status,GamesPlayed,"
                         "FinalsGamesPlayed,TeamGames,LastPlayedDate,LastUpdateDate,LeagueName,Club_ID";
    const QString values = "(:CareerID,:PlayerID,:TeamID,:CompID,:SportID,:LevelNo,:Status,:GamesPlayed,"
                           ":FinalsGamesPlayed,:TeamGames,:LastPlayedDate,:LastUpdateDate,:LeagueName,:Club_ID";
    // A sport without career statistics still gets a valid insert: joining empty lists here would
    // leave a comma before the closing bracket.
    if (cols.isEmpty())
        sql = head + ") Values" + values + ")";
    else
        sql = head + "," + cols.join(',') + ")" + " values " + values + "," + params.join(',') + ")";
}

// Removes aggregate rows that have nothing left to sum. A member without any 'B' or 'C' row in the
// sport loses all of them; otherwise a row goes only if it is below the overall level and no such
// row exists at its own level. With 9 as the overall level and career rows at level 3 only, an
// aggregate at level 2 is deleted and those at 3 and 9 stay. The caller owns the transaction, and
// a database error passes through to it.
void TStatsModule::DeleteOrphanAggregateCareerRows(db::Transaction &tr, int sportId, const QList<int> &playerIds)
{
    // An aggregate over no rows still returns one row, so a missing code gives 0 here, the same
    // value the recalculation uses in that case.
    const int overallLevel =
        db::scalarInt(tr, QStringLiteral("Select Coalesce(Max(UniqueID),0) from Codes where CodeType=-21 and CodeID=-1"));
    QString sql = QStringLiteral(
        "Delete from CareerStats a where a.SportID=? and a.Status='A' and (not Exists(Select 1 from CareerStats c "
        "where c.PlayerID=a.PlayerID and c.SportID=a.SportID and c.Status in ('B','C')) or (a.LevelNo<>? and not "
        "Exists(Select 1 from CareerStats c where c.PlayerID=a.PlayerID and c.SportID=a.SportID and c.Status in "
        "('B','C') and c.LevelNo=a.LevelNo)))");
    // An empty list means all members of the sport. This differs from the list form of
    // RecalculateAggregateCareerStats, where an empty list means no work, so a caller must not
    // pass on an empty selection unchecked.
    if (playerIds.isEmpty()) {
        db::exec(tr, sql, {sportId, overallLevel});
        return;
    }
    // One prepared statement runs once per member, with the id as its third parameter.
    db::Query q(tr, sql + QStringLiteral(" and a.PlayerID=?"));
    q.prepare();
    for (int id : playerIds) {
        q.setParams({sportId, overallLevel, id});
        q.execute();
    }
}

// Handles one member, or all with playerId -1, and writes either the level rows or the overall
// rows, as the overall argument says. A complete rebuild therefore takes two calls. The result is
// false when the run was cancelled; the members committed before that stay updated.
bool TStatsModule::RecalculateAggregateCareerStats(int sportId, int playerId, bool overall, bool allowCancel,
                                                   bool showProgress, WaitProgress *progress)
{
    return recalculateAggregateCareerStats(sportId, playerId, nullptr, overall, allowCancel, showProgress, progress);
}

// Writes both the level rows and the overall rows of the listed members in one call. The list is
// passed on by address, not copied, so it has to live until the call returns, which it does here.
bool TStatsModule::RecalculateAggregateCareerStats(int sportId, const QList<int> &playerIds)
{
    if (playerIds.isEmpty())
        return true;
    return recalculateAggregateCareerStats(sportId, -1, &playerIds, false, false, false, nullptr);
}

// For each sport this prepares the statements, gathers the members and levels to aggregate, and
// handles them one at a time: the values are computed through the reading transaction, then the
// old 'A' row is replaced through the writing one. A non-null playerIds selects the listed way,
// which reads career rows ahead and commits members together; otherwise each member has his own
// commit. A failing member is noted and the run goes on.
bool TStatsModule::recalculateAggregateCareerStats(int sportId, int playerId, const QList<int> *playerIds,
                                                   bool overallRows, bool allowCancel, bool showProgress,
                                                   WaitProgress *progress)
{
    // The members the call is about, as the text of a list of numbers.
    QString listed;
    if (playerIds) {
        QStringList ids;
        // The ids are integers turned into digits, so the text can be put into a statement as it
        // is. A repeated id does no harm inside an "in" list.
        for (int id : *playerIds)
            ids << num(id);
        listed = ids.join(',');
    }
    // Progress is shown only when it is both asked for and supplied. The cancel test below looks
    // at the supplied object alone, so a run that shows nothing can still be cancelled through it.
    NullWaitProgress silent;
    WaitProgress &wait = (showProgress && progress) ? *progress : silent;
    if (showProgress && progress) {
        wait.setLine(0, QStringLiteral("Rebuilding Career Stats.."));
        if (allowCancel)
            wait.setCancellable(CancelQuestions::StatsRebuild);
    }
    auto cancelled = [&] { return progress && progress->cancelled(); };
    // The rows that failed keep their old rows; raised together at the end.
    RowFailures failures(QStringLiteral("updating career stats"));

    // Hand-built: the run's reads stay open beside the writing transaction while it commits member by member.
    db::Transaction rtr(conn_, db::TransactionOptions::readOnlyCommitted());
    db::Transaction wtr(conn_);
    // The rows of listed members are committed together, each written under
    // a savepoint so that a failing one keeps its old row alone.
    const bool together = playerIds != nullptr;
    // Tells the error handler whether the savepoint is currently set. A failure while reading,
    // before the savepoint, must not lead to an undo.
    bool saved = false;
    db::Savepoint careerRow(wtr, QStringLiteral("CAREER_ROW"));
    // Does nothing when no writing transaction is open, so it may be called at points where
    // possibly nothing was written. A failing commit is noted without a name, as it concerns more
    // than one member.
    const auto commitListed = [&] {
        if (!wtr.isActive())
            return;
        try {
            wtr.commit();
        } catch (const db::DbError &e) {
            failures.add({}, e);
        }
    };
    // Without such a code the overall level is 0. The sports are copied into a list first, so no
    // cursor over them is open while the loop below commits the reading transaction. A sportId of
    // -1 takes every sport in the table.
    int overallLevel = 0;
    QList<int> sports;
    {
        db::Query q(rtr, "Select UniqueID from Codes where CodeType=-21 and CodeID=-1");
        q.open();
        overallLevel = q.eof() ? 0 : q.asInt(0);
        db::Query s(rtr, sportId == -1 ? QStringLiteral("Select ID from sports order by ID")
                                       : QStringLiteral("Select ID from sports Where ID=") + num(sportId));
        for (s.open(); !s.eof(); s.next())
            sports << s.asInt(0);
    }
    struct Member
    {
        int player, level;
        QString name;
    };
    for (int sport : sports) {
        if (cancelled())
            break;
        // Each sport gets the insert of its own career statistics.
        QStringList snippetTexts, dataTypes;
        QString insertSql;
        QList<int> statIds;
        BuildCareerInsertSQL(rtr, sport, snippetTexts, dataTypes, insertSql, &statIds);
        // The lists run side by side: snippet i, statIds[i], statSlots[i] and values[i] all
        // concern the same statistic. Leaving one out of a single list would store values under
        // the wrong statistic.
        std::vector<std::unique_ptr<Snippet>> snippets;
        for (int i = 0; i < snippetTexts.size(); ++i)
            snippets.push_back(std::make_unique<Snippet>(rtr, ReplaceNoCase(snippetTexts[i], "tempcstats", CareerSource),
                                                         KindOfStatColumn(statIds[i]), false));
        // The plain snippets and the sums below are read in one pass over
        // the member's rows where the engine takes them together (listed
        // members' rows are read by the grouped pass below, so theirs is
        // prepared only if a member needs it).
        statsnippets::SnippetBatch pass(rtr, snippets, snippetTexts, QStringLiteral("tempcstats"), CareerSource,
                                               {QStringLiteral("Sum(GamesPlayed)"), QStringLiteral("Sum(FinalsGamesPlayed)"),
                                                QStringLiteral("Max(LastPlayedDate)"),
                                                QStringLiteral("Coalesce(Sum(TeamGames),0)")},
                                               together);
        // These four sums repeat the ones handed to the pass above and are run one by one only
        // when the pass returns none. Both must stay alike, and the order given to the pass fixes
        // the meaning of sums[0] to sums[3].
        const QString src = CareerSource;
        db::Query games(rtr, "Select Sum(GamesPlayed) from " + src);
        db::Query finals(rtr, "Select Sum(FinalsGamesPlayed) from " + src);
        db::Query last(rtr, "Select Max(LastPlayedDate) from " + src);
        db::Query teamGames(rtr, "Select Coalesce(Sum(TeamGames),0) from " + src);
        db::Query league(rtr, "Select LeagueName from " + src + " where LeagueName is not null");
        db::Query handEntered(rtr, "Select Count(PlayerID) from CareerStats where Status='B' and LevelNo=:LNo and "
                                   "PlayerID=:PID and SportID=:SID");
        // The status condition limits the delete to the aggregate row of this level, so
        // hand-entered and competition rows, which are the source of the sums, stay untouched.
        db::Query del(wtr, "Delete from CareerStats where PlayerID=:PID and LevelNo=:LNo and Status='A' and "
                           "SportID=:SID");
        db::Query ins(wtr, insertSql);
        // The column is set to its own value: no data changes, but the member's row counts as
        // updated.
        db::Query touch(wtr, "Update PlayerDetails Set RecStatus=Recstatus where Player_ID=:PID");
        // Listed members' rows are committed together: a member is marked
        // changed by his first row written.
        QSet<int> touched;
        // Where each member's values go in the insert, looked up on the
        // first member's row (that prepares the insert) and kept: by name for
        // every member would search the sixty-odd parameters.
        QList<QList<int>> head, statSlots;
        // The results go into local lists first, and head is filled last because a non-empty head
        // means the lookup is done. If the lookup throws for one member, head is still empty and
        // the next member tries again.
        const auto findSlots = [&] {
            if (!head.isEmpty())
                return;
            QList<QList<int>> found = statsnippets::ParamSlots(
                ins, {"CareerID", "PlayerID", "TeamID", "CompID", "SportID", "LevelNo", "Status", "GamesPlayed",
                      "FinalsGamesPlayed", "LastPlayedDate", "TeamGames", "LastUpdateDate", "LeagueName", "Club_ID"});
            QList<QList<int>> stats;
            for (int id : std::as_const(statIds))
                stats << statsnippets::ParamSlots(ins, "Stat" + num(id));
            statSlots = std::move(stats);
            head = std::move(found);
        };
        // The order must match the names given to ParamSlots above, since the slot is used as an
        // index into head. Note that LastPlayedDate comes before TeamGames in both, while the
        // insert statement has them the other way round.
        enum HeadSlot { CareerID, PlayerID, TeamID, CompID, SportID, LevelNo, Status, GamesPlayed,
                        FinalsGamesPlayed, LastPlayedDate, TeamGames, LastUpdateDate, LeagueName, ClubID };
        const auto put = [&](HeadSlot slot, const QVariant &value) { statsnippets::SetSlots(ins, head[slot], value); };

        // Listed members get their level rows, then their overall rows (which
        // read only the competition and hand-entered rows).
        const QList<bool> levels = playerIds ? QList<bool>{false, true} : QList<bool>{overallRows};
        // Listed members' career rows are read once: which members and
        // levels there are, the first league name of each level's rows and
        // of the overall rows in the procedure's order, and who has rows
        // entered by hand at the overall level.
        struct ListedRow
        {
            int player;
            QVariant level;
            bool handEntered;  // a 'B' row
            QVariant league;
        };
        // The rows keep their reading order, member by member with the latest played first, and
        // the league names chosen below depend on it. The level stays a QVariant so that a null
        // isn't mistaken for level 0. handEnteredOf counts a member's 'B' rows at the overall
        // level.
        QList<ListedRow> listedRows;
        QHash<int, QString> nameOf;
        QHash<int, int> handEnteredOf;
        if (together) {
            // Member by member through one statement: a list of literal ids
            // costs the engine more to prepare than the reads themselves.
            db::Query q(rtr, "Select c.LEVELNO,c.STATUS,c.LEAGUENAME,p.First_name||' '||p.Surname\n"
                             "from CAREERSTATS c join PLAYRAW p on p.PLAYER_ID=c.PLAYERID\n"
                             "where c.PLAYERID=:PlayerID and c.SPORTID=:SportID and c.STATUS in ('B','C')\n"
                             "order by c.LASTPLAYEDDATE desc nulls last,c.CAREERID");
            QSet<int> read;
            for (const int player : *playerIds) {
                // An id listed twice is read once; its rows would otherwise enter the list and the
                // count twice.
                if (read.contains(player))
                    continue;
                read.insert(player);
                q.close();
                q.setParams({player, sport});
                for (q.open(); !q.eof(); q.next()) {
                    const ListedRow row{player, q.asVariant(0), q.asString(1) == QLatin1String("B"), q.asVariant(2)};
                    listedRows << row;
                    nameOf.insert(player, q.asString(3));
                    // The null test is needed because a null level converts to 0, which would
                    // equal the overall level where no code defines one.
                    if (row.handEntered && !row.level.isNull() && row.level.toInt() == overallLevel)
                        ++handEnteredOf[player];
                }
            }
        }
        // Listed members' sums and plain snippets, of their levels and
        // overall, are read for all of them at once where the engine takes
        // the snippets so; else member by member.
        std::optional<statsnippets::SnippetBatch::GroupedPass> grouped;
        // If no career rows were read there is no member to aggregate, and the pass is skipped.
        // Without a grouped result the members below are read individually.
        if (together && !listedRows.isEmpty())
            grouped = pass.ReadGrouped(rtr, ListedCareerRows(sport, listed, overallLevel),
                                       QStringLiteral("CS_KEY_PLAYER"), QStringLiteral("CS_KEY_LEVEL"));
        for (const bool overall : levels) {
            QList<Member> members;
            QHash<QPair<int, int>, QVariant> leagueOf;
            if (together) {
                // The rows of a level, or (overall) a member's competition
                // rows with his hand-entered overall rows where he has any,
                // else with all his hand-entered rows. Every member with rows
                // has an overall row.
                QSet<QPair<int, int>> seen;
                // Reduces the rows to one entry per member and level. With 9 as the overall level,
                // a member 12 with two rows at level 3 and one at level 4 gives (12,3) and (12,4)
                // in the level round, and the single entry (12,9) in the overall round.
                for (const ListedRow &row : std::as_const(listedRows)) {
                    const bool atOverall = !row.level.isNull() && row.level.toInt() == overallLevel;
                    if (!overall && (row.level.isNull() || atOverall))
                        continue;
                    const QPair<int, int> key(row.player, overall ? overallLevel : row.level.toInt());
                    if (!seen.contains(key)) {
                        seen.insert(key);
                        members.push_back({key.first, key.second, nameOf.value(row.player)});
                    }
                    // This test stands after the member has been added: the row still earns him an
                    // overall row, but it may not supply the league name, because his hand-entered
                    // overall rows replace it in the sums.
                    if (overall && row.handEntered && !atOverall && handEnteredOf.value(row.player) > 0)
                        continue;
                    // The first league name that isn't null wins, which is the one of the latest
                    // played row that has any.
                    if (!row.league.isNull() && !leagueOf.contains(key))
                        leagueOf.insert(key, row.league);
                }
                // Orders by level as the statement of the other branch does, and keeps members of
                // the same level in the order they were read.
                if (!overall)
                    std::stable_sort(members.begin(), members.end(),
                                     [](const Member &a, const Member &b) { return a.level < b.level; });
            } else {
                QString sql;
                // The level round lists each pair of member and level other than the overall one,
                // leaving out rows without a level, since a comparison with null isn't true. The
                // overall round lists each member who has any hand-entered or competition row,
                // whatever its level.
                if (!overall) {
                    sql = "Select Distinct c.PlayerID,c.LevelNo,p.First_name||' '||p.Surname as Name\nfrom CareerStats c\n"
                          "join Playraw p on c.PlayerID=p.Player_ID\nwhere c.SportID= :SportID and c.Status in ('B','C') "
                          "and c.LevelNo<>" + num(overallLevel);
                    if (playerId != -1)
                        sql += "\nand PlayerID=" + num(playerId);
                    else if (playerIds)
                        sql += "\nand PlayerID in (" + listed + ")";
                    sql += "\norder by 2";
                } else {
                    sql = "Select Distinct c.PlayerID,p.First_name||' '||p.Surname as Name\nfrom CareerStats c\n"
                          "Join Playraw p on c.PlayerID=p.Player_ID\nwhere c.SportID= :SportID and c.Status in ('B','C')";
                    if (playerId != -1)
                        sql += "\nand PlayerID=" + num(playerId);
                    else if (playerIds)
                        sql += "\nand PlayerID in (" + listed + ")";
                }
                db::Query q(rtr, sql);
                q.setParam("SportID", sport);
                // All entries are copied before the first member is handled, so the commits of the
                // reading transaction in the loop below can't cut the list short.
                for (q.open(); !q.eof(); q.next())
                    members.push_back(overall ? Member{q.asInt(0), overallLevel, q.asString(1)}
                                              : Member{q.asInt(0), q.asInt(1), q.asString(2)});
            }
            if (showProgress && progress && playerId == -1)
                wait.setRange(int(members.size()));
            // A member named who has nothing left to aggregate loses his
            // aggregate rows of this sport.
            QList<int> emptied;
            // Only the overall round does this, since it alone shows that a member has no rows at
            // any level. A run over all members with playerId -1 doesn't look for emptied ones.
            if (overall && playerId != -1 && members.isEmpty())
                emptied << playerId;
            // A listed member missing from the overall entries had no row in the read above. The
            // contains test keeps a repeated id from being emptied twice.
            if (overall && playerIds)
                for (int id : *playerIds)
                    if (!emptied.contains(id) &&
                        std::none_of(members.cbegin(), members.cend(), [id](const Member &m) { return m.player == id; }))
                        emptied << id;
            if (!emptied.isEmpty())
                commitListed();  // a member's emptying is an action of its own
            // Each member is deleted and committed separately, so one failure leaves the others
            // done. A listed member without career rows has no entry in nameOf, so a failure for
            // id 12 is reported as "member 12".
            for (int id : emptied) {
                try {
                    // Hand-built: on the run's writing transaction, which commits again for the members after it.
                    db::TransactionGuard guard(wtr);
                    db::Query q(wtr, "Delete from CareerStats where PlayerID=:PID and Status='A' and SportID=:SID");
                    q.setParams({id, sport});
                    q.execute();
                    guard.commit();
                } catch (const db::DbError &e) {
                    failures.add(nameOf.value(id, QStringLiteral("member %1").arg(id)), e);
                }
            }
            int n = 0;
            for (const Member &mem : members) {
                // Events are handled before the cancel test, so that a cancel requested during the
                // previous member is noticed before the next one starts.
                wait.processEvents();
                if (cancelled())
                    break;
                ++n;
                if (showProgress && progress) {
                    if (playerId == -1)
                        wait.setPosition(n);
                    wait.setLine(1, QStringLiteral("Updating ") + mem.name + (overall ? QStringLiteral(" Overall Level") : QString()));
                }
                // Mode 1 serves the level round; the overall round changes it further down. The
                // two lambdas hold it by reference and so bind the value it has when they are
                // called.
                int mode = 1;
                auto bindSource = [&](db::Query &q) {
                    q.close();
                    q.setParam("CS_PLAYER", mem.player);
                    q.setParam("CS_LEVEL", mem.level);
                    q.setParam("CS_MODE", mode);
                    q.setParam("CS_SPORT", sport);
                };
                auto read = [&](db::Query &q) {
                    bindSource(q);
                    q.open();
                    const QVariant v = q.eof() ? QVariant() : q.asVariant(0);
                    q.close();
                    return v;
                };
                try {
                    const QPair<int, int> key(mem.player, mem.level);
                    // Points into the grouped result, which isn't changed while the members are
                    // handled. It stays null when there is no grouped result or it has no row for
                    // this member and level, and he is then read on his own.
                    const QVariantList *groupedRow = nullptr;
                    if (grouped) {
                        const auto it = grouped->constFind(key);
                        if (it != grouped->constEnd())
                            groupedRow = &*it;
                    }
                    const bool inGroup = groupedRow != nullptr;
                    // Mode 2 is chosen when the member has hand-entered rows at the overall level,
                    // and mode 3 when he has none. Listed members were counted in the read above;
                    // for others a query counts them now, and since a count returns one row even
                    // for none, the end isn't tested.
                    if (overall && together) {
                        mode = handEnteredOf.value(mem.player) > 0 ? 2 : 3;
                    } else if (overall) {
                        handEntered.close();
                        handEntered.setParams({overallLevel, mem.player, sport});
                        handEntered.open();
                        mode = handEntered.asInt(0) > 0 ? 2 : 3;
                        handEntered.close();
                    }
                    // The keys carry the member and the sport under two names each: those used by
                    // the career source and the plain PlayerID and SportID.
                    const QVariantMap keys{{"CS_PLAYER", mem.player}, {"CS_LEVEL", mem.level}, {"CS_MODE", mode},
                                           {"CS_SPORT", sport},       {"PlayerID", mem.player}, {"SportID", sport}};
                    ins.clearParams();
                    findSlots();
                    put(CareerID, QVariant());  // the table's trigger draws it
                    put(PlayerID, mem.player);
                    // An aggregate row covers many teams and competitions, so it is stored with -1
                    // for both.
                    put(TeamID, -1);
                    put(CompID, -1);
                    put(SportID, sport);
                    put(LevelNo, mem.level);
                    put(Status, "A");
                    // A grouped row is used as it is, otherwise the pass runs its own read for
                    // these keys. An empty result means that the sums couldn't be read together,
                    // and each put below then falls back to its single query.
                    const QVariantList sums = inGroup ? pass.UsePass(keys, *groupedRow) : pass.ReadPass(keys);
                    put(GamesPlayed, sums.isEmpty() ? read(games) : sums[0]);
                    put(FinalsGamesPlayed, sums.isEmpty() ? read(finals) : sums[1]);
                    put(LastPlayedDate, sums.isEmpty() ? read(last) : sums[2]);
                    put(TeamGames, sums.isEmpty() ? read(teamGames) : sums[3]);
                    put(LastUpdateDate, QDate::currentDate());
                    // Listed members get the name picked from the rows read ahead, or null if none
                    // had one. For others the query returns the first name that isn't null.
                    put(LeagueName, together ? leagueOf.value(key) : read(league));
                    // No club is stored. The club shown for the aggregate is worked out when it is
                    // listed, by the AggregateClub expression, which takes over for ids that
                    // aren't above 0.
                    put(ClubID, -1);
                    // These are the last reads for the member, and nothing has been written for
                    // him yet, so a snippet that fails up to here leaves his old row as it was.
                    const QVariantList values = pass.Eval(keys);
                    for (int i = 0; i < int(snippets.size()); ++i)
                        statsnippets::SetSlots(ins, statSlots[i], values[i]);
                    // Ends the member's reads before his row is written. The test is needed
                    // because a member served from the grouped result may not have started a
                    // reading transaction.
                    if (rtr.isActive())
                        rtr.commit();

                    if (together) {
                        // An earlier commit may have ended the transaction, and a savepoint needs
                        // a running one. The flag is raised only after the savepoint is set, so a
                        // failure in setting it doesn't cause an undo.
                        wtr.ensureStarted();
                        careerRow.set();
                        saved = true;
                        // The delete and the insert belong to one savepoint: if the insert fails,
                        // undoing it brings the deleted aggregate row back.
                        del.setParams({mem.player, mem.level, sport});
                        del.execute();
                        ins.execute();
                        if (!touched.contains(mem.player)) {
                            touch.setParam("PID", mem.player);
                            touch.execute();
                        }
                        careerRow.release();
                        saved = false;
                        // The member is remembered only after the savepoint is released. If his
                        // first row is undone, the update of PlayerDetails is undone with it, and
                        // his next row has to make it again.
                        touched.insert(mem.player);
                    } else {
                        // Hand-built: the run's statements are prepared on its writing transaction, committed per member.
                        db::TransactionGuard guard(wtr);
                        // Delete, insert and the update of the member's details share one commit,
                        // so other connections see either the old aggregate row or the new one,
                        // and no gap between them.
                        del.setParams({mem.player, mem.level, sport});
                        del.execute();
                        ins.execute();
                        touch.setParam("PID", mem.player);
                        touch.execute();
                        guard.commit();
                    }
                } catch (const db::DbError &e) {
                    // The member keeps his old aggregate row and the rebuild
                    // goes on with the next member.
                    if (together) {
                        // Undoing the savepoint takes back this row alone and keeps the rows
                        // written before it in the same transaction.
                        if (saved && wtr.isActive()) {
                            try {
                                careerRow.undo();
                            } catch (const db::DbError &) {
                                // If the savepoint itself can't be undone, the whole writing
                                // transaction is given up, including the listed rows written since
                                // the last commit.
                                wtr.rollback();
                            }
                        }
                        saved = false;
                    } else if (wtr.isActive()) {
                        wtr.rollback();
                    }
                    // A failed read can leave the reading transaction open, so it is ended here
                    // before the next member uses it.
                    if (rtr.isActive())
                        rtr.rollback();
                    // The suffix tells the failure of an overall row from that of a level row,
                    // since one member can fail in both.
                    failures.add(overall ? mem.name + QStringLiteral(" (overall)") : mem.name, e);
                }
            }
            // The listed members' level and overall rows are committed
            // together (the overall rows read only hand-entered and
            // competition rows), with their rows at levels they no longer
            // have any rows of removed.
            if (together && overall && !cancelled()) {
                // Runs after both rounds, when the remaining levels have been written. A list
                // whose members all had no rows may reach this point without a transaction, so one
                // is started. A failure here is noted but doesn't keep the rebuilt rows from being
                // committed below.
                try {
                    wtr.ensureStarted();
                    DeleteOrphanAggregateCareerRows(wtr, sport, *playerIds);
                } catch (const db::DbError &e) {
                    failures.add({}, e);
                }
            }
            if (together && overall)
                commitListed();
        }
    }
    // Failures are raised only after the last sport, so the members that succeeded are already
    // committed when the caller learns of the others.
    failures.raise();
    return !cancelled();
}

// Returns the select of a career grid and sets the matching update, insert and delete on the data
// set, without opening it. playerId -1 lists all members, limited by the record status filter;
// otherwise the one member is listed and the filter isn't used. The formats get one entry per
// statistic, while the captions get one per selected column, fixed columns first.
QString TStatsModule::BuildCareerStatsQuery(db::Transaction &tr, int sportId, int playerId, db::DataSet &dataSet,
                                            QStringList &formats, QStringList &captions, const QString &status,
                                            const QString &recStatusFilter, const QString &lang)
{
    // The texts below go into the statement: they come from the program, and
    // are checked all the same.
    static const QRegularExpression statusRe(QStringLiteral("^[ABC]$"));
    static const QRegularExpression filterRe(QStringLiteral("^\\s*-?\\d+(\\s*,\\s*-?\\d+)*\\s*$"));
    static const QRegularExpression langRe(QStringLiteral("^[A-Za-z]{2,3}$"));
    if (!statusRe.match(status).hasMatch() || !filterRe.match(recStatusFilter).hasMatch() ||
        !langRe.match(lang).hasMatch())
        throw std::invalid_argument("BuildCareerStatsQuery: bad status, record status filter or language");
    // "0" gives "=0", while "0,1" gives " in (0,1)". A single number with spaces around it takes
    // the second form and selects the same rows.
    const QString filter = (recStatusFilter == QLatin1String("0") || recStatusFilter == QLatin1String("1"))
                               ? "=" + recStatusFilter
                               : " in (" + recStatusFilter + ")";
    formats.clear();
    captions.clear();
    struct Stat
    {
        int id;
        QString name;
    };
    QList<Stat> stats;
    {
        // The language becomes part of a column name, as in Name_xx, which a parameter can't
        // supply; hence the check of its letters above. A statistic without a name in that
        // language shows its general name.
        db::Query q(tr, "Select CodeID,StatID,Coalesce(Name_" + lang + ",Name) as DisplayName,Coalesce(abbrev_" + lang +
                            ",Abbrev) as DisplayAbbrev,datatype,Fieldsize,CareerStatSQL\nfrom Statcodes\n"
                            "where SportID=:SportID\nand codetype=-7 and CareerStat='T'\norder by CodeID");
        q.setParam("SportID", sportId);
        for (q.open(); !q.eof(); q.next()) {
            stats.push_back({q.asInt("STATID"), q.asString("DISPLAYNAME")});
            // Only the first letter of the data type counts, in either case. A type 'N' with size
            // 2 gives "0.00" and with size 0 gives "0"; a type 'A' with size 30 gives "30"; an
            // unknown letter gives "25".
            const QString dt = q.asString("DATATYPE").left(1).toUpper();
            const int size = q.asInt("FIELDSIZE");
            if (dt == QLatin1String("A"))
                formats << QString::number(size);
            else if (dt == QLatin1String("B"))
                formats << QStringLiteral("7");
            else if (dt == QLatin1String("D") || dt == QLatin1String("T"))
                formats << QStringLiteral("10");
            else if (dt == QLatin1String("N"))
                formats << (size == 0 ? QStringLiteral("0") : "0." + QString(size, QLatin1Char('0')));
            else
                formats << QStringLiteral("25");
        }
    }
    const bool aggregate = status == QLatin1String("A");
    const bool all = playerId == -1;
    // Captions match the selected columns by position, so a column added to one of the selects
    // below needs one here too. In the aggregate list LevelNo has a blank caption, and "Level"
    // stands over the CodeID that follows it.
    if (!aggregate && all)
        captions << " " << "Player ID" << "Player Name" << " " << " " << " " << " " << " " << "Level" << "Stat Level"
                 << "Club Name" << "Team Name" << "Competition" << "Grade" << "Season Name" << "Games" << "Team Games"
                 << "Finals Games" << "Last Played" << "Last Updated" << "League Name" << "Club ID";
    else if (!aggregate)
        captions << " " << "Player ID" << "" << " " << " " << " " << " " << "Level" << "Stat Level" << "Club Name"
                 << "Team Name" << "Competition" << "Grade" << "Season Name" << "Games" << "Team Games"
                 << "Finals Games" << "Last Played" << "Last Updated" << "League Name" << "Club ID";
    else
        captions << " " << "Player ID" << "Player Name" << " " << "Level" << "Stat Level" << "Club Name" << "Games"
                 << "Team Games" << "Finals Games" << "Last Played" << "Last Updated" << "Club ID";
    // The statistics follow the fixed columns in the same order in which statCols selects them.
    for (const Stat &s : stats)
        captions << s.name;

    const QString level = "Coalesce(c2.Name_" + lang + ",c2.Name) as Stat_Level";
    const QString sport = num(sportId), member = num(playerId);
    QString select;
    // The branches differ in more than the statistic columns: with statistics the fixed columns
    // end in a comma for the list that follows, and the record status of clubs and levels isn't
    // tested.
    if (!stats.isEmpty()) {
        QString fixed;
        if (!aggregate)
            fixed = "CareerID,PlayerID," + QString(all ? "p.Surname||', '||p.First_Name as PlayerName," : "") +
                    "TeamID,CompID,c1.SportID,Status,LevelNo,c2.CodeID," + level +
                    ",c3.Name as ClubName,TeamName,CompName,GradeName,SeasonName,GamesPlayed,TeamGames,"
                    "FinalsGamesPlayed,LastPlayedDate,LastUpdateDate,LeagueName,c1.Club_ID,";
        else
            fixed = "CareerID,PlayerID,p.Surname||', '||p.First_Name as PlayerName,LevelNo,c2.CodeID," + level +
                    ",c3.Name as ClubName,GamesPlayed,TeamGames,FinalsGamesPlayed,LastPlayedDate,LastUpdateDate,"
                    "c1.Club_ID,";
        QStringList statCols;
        for (const Stat &s : stats)
            statCols << "c1.STAT" + num(s.id);
        const QString firstJoin = " join Playraw p on c1.PlayerID=p.Player_ID left outer join clubs c3 on "
                                  "c1.Club_ID=c3.Club_ID left outer Join Codes c2 on (c2.UniqueID=c1.LevelNo) and "
                                  "(c2.CodeType=-21)";
        // The club is joined through the AggregateClub expression, so the name may be that of the
        // member's last club while the selected Club_ID still shows the stored value.
        const QString aggregateJoin = " join Playraw p on c1.PlayerID=p.Player_ID left outer join clubs c3 on c3.Club_ID=" +
                                      AggregateClub + " left outer Join Codes c2 on (c2.UniqueID=c1.LevelNo) and "
                                                      "(c2.CodeType=-21)";
        QString joins;
        // Each of these texts ends inside a where clause, because the status condition is appended
        // with "and". A variant without a where would turn that condition into part of the last
        // join.
        if (!aggregate && all)
            joins = firstJoin + "\n where c1.SportID=" + sport + " and p.RecStatus" + filter;
        else if (!aggregate)
            joins = " left outer join clubs c3 on c1.Club_ID=c3.Club_ID left outer Join Codes c2 on "
                    "(c2.UniqueID=c1.LevelNo)  and (c2.CodeType=-21) where c1.PlayerID=" + member +
                    " and c1.SportID=" + sport;
        else
            joins = aggregateJoin + "\n" +
                    (all ? "where c1.SportID=" + sport + " and p.RecStatus" + filter
                         : " where c1.SportID=" + sport + " and c1.PlayerID=" + member);
        select = "Select " + fixed + statCols.join(',') + " from Careerstats c1\n" + joins +
                 " and c1.Status in ('" + status.left(1) + "')";
        QStringList sets, names, params;
        // Columns and parameters are collected in one loop so that they stay in step; the insert
        // matches them by position.
        for (const Stat &s : stats) {
            sets << "Stat" + num(s.id) + "= :Stat" + num(s.id);
            names << "Stat" + num(s.id);
            params << ":Stat" + num(s.id);
        }
        // The row is found through OLD_CareerID, a parameter separate from the new CareerID,
        // because the statement also writes the key column.
        dataSet.setUpdateSql("Update CareerStats set CareerID= :CareerID,PlayerID = :PlayerID, TeamID= :TeamID,CompID= "
                             ":CompID,  SportID = :SportID,LevelNo= :LevelNo,Status=:Status,TeamName=:Teamname,"
                             "Compname=:CompName,Gradename=:GradeName,SeasonName=:SeasonName,GamesPlayed=:GamesPlayed,"
                             "TeamGames=:TeamGames,FinalsGamesPlayed=:FinalsGamesPlayed,LastPlayedDate=:LastPlayedDate,"
                             "LastUpdateDate=:LastUpdateDate,LeagueName=:LeagueName,Club_ID=:Club_ID," +
                             sets.join(',') + " where CareerID = :OLD_CareerID ");
        dataSet.setInsertSql("Insert into CareerStats (CareerID,PlayerID,TeamID,CompID,SportID,LevelNo,Status,TeamName,"
                             "Compname,Gradename,SeasonName,GamesPlayed,TeamGames,FinalsGamesPlayed,LastPlayedDate,"
                             "LastUpdateDate,LeagueName,Club_ID," + names.join(',') + ")" +
                             " values (:CareerID,:PlayerID,:TeamID,:CompID,:SportID,:LevelNo,:Status,:Teamname,"
                             ":CompName,:GradeName,:SeasonName,:GamesPlayed,:TeamGames,:FinalsGamesPlayed,"
                             ":LastPlayedDate,:LastUpdateDate,:LeagueName,:Club_ID," + params.join(',') + ")");
    } else {
        QString fixed;
        // With no statistics to follow, the fixed columns end without a comma.
        if (!aggregate)
            fixed = "c1.CareerID,c1.PlayerID," + QString(all ? "p.Surname||', '||p.First_Name as PlayerName," : "") +
                    "c1.TeamID,c1.CompID,c1.SportID,c1.Status,c1.LevelNo,c2.CodeID," + level +
                    ",c3.Name as ClubName,c1.TeamName,c1.CompName,c1.GradeName,c1.SeasonName,c1.GamesPlayed,"
                    "c1.TeamGames,c1.FinalsGamesPlayed,c1.LastPlayedDate,c1.LastUpdateDate,c1.LeagueName,c1.Club_ID";
        else
            fixed = "c1.CareerID,c1.PlayerID,p.Surname||', '||p.First_Name as PlayerName,c1.LevelNo,c2.CodeID," +
                    level + ",c3.Name as ClubName,c1.GamesPlayed,c1.TeamGames,c1.FinalsGamesPlayed,"
                            "c1.LastPlayedDate,c1.LastUpdateDate,c1.Club_ID";
        QString joins;
        // The record status tests for club and level belong to the outer joins, so a club that
        // fails them leaves its name empty and the career row stays in the list. The test on the
        // member belongs to an inner join and does remove rows; for one member's own career rows
        // it is left out.
        if (!aggregate)
            joins = QString(all ? " join Playraw p on p.Player_ID=c1.PlayerID and p.Recstatus in (0,1)"
                                : " join Playraw p on p.Player_ID=c1.PlayerID") +
                    " left outer join clubs c3 on c3.Club_ID=c1.Club_ID and c3.RecStatus in (0,1)"
                    " left outer Join Codes c2 on c2.UniqueID=c1.LevelNo and c2.CodeType=-21 and c2.Recstatus in "
                    "(0,1)\n where c1.SportID=" + sport + " and c1.Status='" + status.left(1) + "'" +
                    (all ? "  and p.Recstatus" + filter : " and c1.PlayerID=" + member);
        else
            joins = " join Playraw p on p.Player_ID=c1.PlayerID and p.Recstatus in (0,1) left outer join clubs c3 on "
                    "c3.Club_ID=" + AggregateClub + " and c3.Recstatus<>-1 left outer Join Codes c2 on c2.UniqueID=c1.LevelNo "
                    "and c2.CodeType=-21 and c2.Recstatus<>-1\n where  c1.SportID=" + sport + " and c1.Status = '" +
                    status.left(1) + "'" + (all ? "  and p.Recstatus" + filter : " and c1.PlayerID=" + member);
        select = "Select " + fixed + " from careerstats c1\n" + joins;
        dataSet.setUpdateSql("Update CareerStats set CareerID= :CareerID,PlayerID = :PlayerID,TeamID=:TeamID,"
                             "CompID=:CompID, SportID = :SportID,  LevelNo= :LevelNo,Status=:Status,"
                             "TeamName=:Teamname,Compname=:CompName,Gradename=:GradeName,SeasonName=:SeasonName,"
                             "GamesPlayed=:GamesPlayed,FinalsGamesPlayed=:FinalsGamesPlayed,TeamGames=:TeamGames,"
                             "LastPlayedDate=:LastPlayedDate,LastUpdateDate=:LastUpdateDate,LeagueName=:LeagueName,"
                             "Club_ID=:Club_ID where CareerID = :OLD_CareerID");
        dataSet.setInsertSql("Insert into CareerStats (CareerID,PlayerID,TeamID,CompID,SportID,LevelNo,Status,TeamName,"
                             "CompName,GradeName,SeasonName,GamesPlayed,FinalsGamesPlayed,TeamGames,LastPlayedDate,"
                             "LastUpdateDate,LeagueName,Club_ID) Values(:CareerID,:PlayerID,:TeamID,:CompID,:SportID,"
                             ":LevelNo,:Status,:Teamname,:CompName,:GradeName,:SeasonName,:GamesPlayed,"
                             ":FinalsGamesPlayed,:TeamGames,:LastPlayedDate,:LastUpdateDate,:LeagueName,:Club_ID)");
    }
    dataSet.setDeleteSql("Delete from CareerStats where CareerID = :OLD_CareerID");
    // Unlike the three writing statements, the select isn't set on the data set; the caller has to
    // do that with the returned text before opening it.
    return select;
}

} // namespace pennant
