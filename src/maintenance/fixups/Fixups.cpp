/*
 * Repairs and recalculates stored data through SQL, run inside transactions that db::inAction
 * opens on the caller's connection. Several routines first read the affected rows into memory and
 * let the query go, and only then write, so their updates do not disturb the rows being read.
 * BuiltFixups ties each routine's name to a small function that takes what it needs from a
 * FixupContext, and PublishFixups hands those functions to the list of named routines.
 * RunStartupFixups calls two of the repairs directly. MergeDuplicateOnlineIDs is the exception to
 * one transaction per routine: it reads its pairs in one action and then works pair by pair.
 */
#include "maintenance/fixups/Fixups.h"
#include "maintenance/fixups/FixupSupport.h"

#include "core/GlobalState.h"
#include "core/Rights.h"
#include "fixtures/MatchRounds.h"
#include "ladders/LadderSQL.h"
#include "ladders/MatchLadderPoints.h"
#include "core/RowFailures.h"
#include "ladders/StatsModule.h"
#include "maintenance/Upgrade.h"
#include "members/MemberMerge.h"
#include "members/MemberRecord.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QCoreApplication>

#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace pennant::fixups {

namespace {

using namespace detail;

// Shared by the ladder and result-description recalculations; the first place takes the current
// match, the second the total.
const QString gameOf = QStringLiteral("Game %1 of %2");

} // namespace

// --- Data repairs ---------------------------------------------------------

int UpdateDeletedMatches(db::Connection &conn)
{
    // The row count of the delete passes out through inAction as the result.
    return db::inAction(conn, [](db::Transaction &tr) {
        // Both upload flags must be exactly 'F'. A deleted match with either flag at another value
        // stays, and so does one with a null flag, because a comparison with null is not true in
        // SQL.
        return int(db::exec(
            tr, QStringLiteral("Delete from Matches where Recstatus=-1 and UploadtoTYX='F' and UploadtoPTX='F'")));
    });
}

// Works in three passes: collect the expired permits, end each one with its member's flag and
// registrations, then set the flag again for members with a valid permit. The last pass must come
// after the loop, since the loop clears the flag without looking at the member's other permits.
int UpdatePlayersOnPermit(db::Connection &conn, const TUserRights &rights)
{
    // Without the rights this returns before a transaction is opened, so 0 can mean "not allowed"
    // as well as "nothing expired".
    if (!MayWrite(rights, raPlayers, wkEdit | wkDelete))
        return 0;
    return db::inAction(conn, [](db::Transaction &tr) {
        struct Expired
        {
            int playerId;
            int permitId;
            int clubId;
        };
        std::vector<Expired> expired;
        {
            // A permit is valid through its end date: one ending today is not yet selected, and
            // one without an end date never is. Only RecStatus 1 is read, and endPermit sets 0, so
            // a permit is ended once and the next run passes it by. The joins leave out permits
            // whose member or club row is gone.
            db::Query q(tr, QStringLiteral("Select t.PlayerID,t.PermitID,t.ClubID from Permits t"
                                           " join Playraw p on p.Player_ID=t.PlayerID"
                                           " join Clubs c on t.ClubID=c.Club_ID"
                                           " where t.RecStatus=1 and t.EndDate<Current_Date order by t.EndDate"));
            for (q.open(); !q.eof(); q.next())
                expired.push_back({q.asInt(0), q.asInt(1), q.asInt(2)});
        }
        // Leaving here also skips the final pass that sets On_Permit, so that pass runs only when
        // at least one permit was ended.
        if (expired.empty())
            return 0;
        db::Query offPermit(tr, QStringLiteral("Update Playraw Set On_Permit='F' where Player_ID=:PID and On_Permit='T'"));
        // The parameter is called PID here too, but it takes the permit's id, not the member's.
        db::Query endPermit(tr, QStringLiteral("Update Permits Set IsActive='F',Recstatus=0 where PermitID=:PID"));
        // Only registrations in teams of the permit's own club are withdrawn; the member's
        // registrations with other clubs stay. For a permit to club 5, a registration in a team of
        // club 8 is not touched.
        db::Query withdraw(tr, QStringLiteral("Update Regplay r Set Is_Active='F',Recstatus=-1"
                                              " where r.Player_ID=:PID and r.Recstatus in (0,1) and exists"
                                              " (Select 1 from Teams t where t.Team_ID=r.Team_ID"
                                              " and t.Recstatus in (0,1) and t.Club_ID=:CID)"));
        // A member with two expired permits comes round twice. The second offPermit then matches
        // no row, but each permit still needs its own withdraw because the clubs may differ.
        for (const Expired &e : expired) {
            offPermit.setParams({e.playerId});
            offPermit.execute();
            endPermit.setParams({e.permitId});
            endPermit.execute();
            withdraw.setParam(QStringLiteral("PID"), e.playerId);
            withdraw.setParam(QStringLiteral("CID"), e.clubId);
            withdraw.execute();
        }
        // A member who still holds another valid permit is on permit again.
        db::exec(tr,
                 QStringLiteral("Update Playraw Set On_Permit='T' where On_Permit is distinct from 'T' and Player_ID in"
                                " (Select PlayerID from Permits where EndDate>=Current_Date and RecStatus=1)"));
        return int(expired.size());
    });
}

// Makes sure both rows exist and that the member row has the expected name. It can be repeated,
// since each insert is made only after a count finds the row missing.
void EnsureUndecidedMember(db::Connection &conn)
{
    db::inAction(conn, [](db::Transaction &tr) {
        if (db::scalarInt64(tr, QStringLiteral("Select Count(Player_ID) from Playraw where Player_ID=0")) != 0) {
            // "is distinct from" also matches a null surname, which a plain <> would miss. The
            // condition keeps a row that is already right from being rewritten.
            db::exec(tr, QStringLiteral("Update Playraw Set Surname='Undecided',First_name=Null where Player_ID=0"
                                        " and (Surname is distinct from 'Undecided' or First_Name is not null)"));
        } else {
            db::exec(tr, QStringLiteral("Insert into Playraw (Player_ID,Surname) Values(0,'Undecided')"));
        }
        // Checked apart from the member row, because either of the two can be missing without the
        // other.
        if (db::scalarInt64(tr, QStringLiteral("Select Count(*) from MemberClubs where Player_ID=0 and Club_ID=-1")) ==
            0)
            db::exec(tr, QStringLiteral("Insert into MemberClubs (Player_ID,Club_ID) Values(0,-1)"));
    });
}

void UpdateMemberClubs(db::Connection &conn)
{
    // The clean-up and the schema change share one action, so a failure while dropping the
    // constraint also undoes the deletion.
    db::inAction(conn, [](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from Memberclubs m where not Exists"
                                    " (Select p.Player_ID from Playraw p where p.Player_ID=m.Player_ID)"));
        // Dropping a constraint that does not exist is an error, so the test is what lets this run
        // again.
        if (constraintExists(tr, QStringLiteral("UNQ1_MEMBERCLUBS")))
            db::exec(tr, QStringLiteral("ALTER TABLE MEMBERCLUBS DROP CONSTRAINT UNQ1_MEMBERCLUBS"));
    });
}

// Compares by one criterion after another, and the first that differs decides. For example, A with
// id 12, status 1 and no online id against B with id 15, status 1 and online id 880: the statuses
// tie, A lacks the online id, so A loses although its id is lower.
bool DuplicateRegistrationLoser(const RegistrationRow &a, const RegistrationRow &b)
{
    // Status -1 loses to anything else, whatever the online ids or dates say. When both are -1
    // neither test applies and the later criteria decide.
    if (a.recStatus == -1 && b.recStatus != -1)
        return true;
    if (b.recStatus == -1 && a.recStatus != -1)
        return false;
    if (a.recStatus == 1 && b.recStatus == 0)
        return false;
    if (a.recStatus == 0 && b.recStatus == 1)
        return true;
    // Entered only when exactly one of the two has an online id; 0 stands for none. Two different
    // non-zero ids do not decide anything here.
    if ((a.onlineId == 0) != (b.onlineId == 0))
        return a.onlineId == 0;
    if (a.lastUpdated != b.lastUpdated)
        return b.lastUpdated > a.lastUpdated;
    // A strict comparison, so a row compared with itself is not a loser. The selection loop in
    // UpdateTeamPlayers relies on this, as it starts by comparing the first row with itself.
    return a.regPlayId > b.regPlayId;
}

// Groups duplicate registrations by member, team and competition, deletes all but one of each
// group, and then adds the unique constraint. The order matters: the constraint cannot hold while
// duplicates remain.
void UpdateTeamPlayers(db::Connection &conn)
{
    db::inAction(conn, [](db::Transaction &tr) {
        // Each set of duplicates is met once; the one no other beats stays.
        std::map<std::tuple<int, int, int>, std::vector<RegistrationRow>> sets;
        {
            // Returns each row that has at least one partner with the same three keys, so each
            // group in the map has two rows or more. Rows with a null in one of the keys do not
            // match here, because null equals nothing.
            db::Query q(tr, QStringLiteral("Select r.Player_ID,r.Team_ID,r.Comp_ID,r.Regplay_ID,r.OnlineID,r.RecStatus,"
                                           "r.LastUpdated from Regplay r where exists (Select 1 from Regplay d"
                                           " where d.Player_ID=r.Player_ID and d.Team_ID=r.Team_ID"
                                           " and d.Comp_ID=r.Comp_ID and d.Regplay_ID<>r.Regplay_ID)"));
            for (q.open(); !q.eof(); q.next()) {
                RegistrationRow row;
                row.regPlayId = q.asInt(3);
                // Nulls are given the values the comparison expects: no online id becomes 0, and a
                // missing status below counts as current (1).
                row.onlineId = q.isNull(4) ? 0 : q.asInt64(4);
                row.recStatus = q.isNull(5) ? 1 : q.asInt(5);
                row.lastUpdated = q.asDateTime(6);
                sets[{q.asInt(0), q.asInt(1), q.asInt(2)}].push_back(row);
            }
        }
        db::Query remove(tr, QStringLiteral("Delete from Regplay where Regplay_ID=:RPID"));
        for (const auto &[key, rows] : sets) {
            // A knock-out over the group: the kept row is replaced whenever it loses to the next.
            // With ids 12 (status 0), 15 (status 1) and 18 (status -1), 12 loses to 15 and 15
            // beats 18, so 12 and 18 are deleted. The pointer stays valid because the vector no
            // longer changes.
            const RegistrationRow *kept = &rows.front();
            for (const RegistrationRow &r : rows)
                if (DuplicateRegistrationLoser(*kept, r))
                    kept = &r;
            // Compares addresses, not values, so exactly one row of the group is spared even if
            // two rows look alike.
            for (const RegistrationRow &r : rows)
                if (&r != kept) {
                    remove.setParams({r.regPlayId});
                    remove.execute();
                }
        }
        if (!constraintExists(tr, QStringLiteral("UNQ1_REGPLAY")))
            db::exec(
                tr,
                QStringLiteral("ALTER TABLE REGPLAY ADD CONSTRAINT UNQ1_REGPLAY UNIQUE (PLAYER_ID, TEAM_ID, COMP_ID)"
                               " USING INDEX REGPLAYPLAYTEAMCOMP"));
    });
}

// Collects the pairs first and then merges them one at a time, each pair being checked again just
// before its merge. A failed rebuild of statistics does not stop the loop, but an exception other
// than NamedFailure does, and it leaves the pairs after it unmerged.
int MergeDuplicateOnlineIDs(db::Connection &conn)
{
    // An online id of 0 or below is no id: members without one are never joined.
    const auto pairs = db::inAction(conn, [](db::Transaction &tr) {
        std::vector<std::pair<int, int>> out;
        // The condition p1 < p2 gives each pair once, with the lower id first. Members 3, 5 and 9
        // sharing an id give (3,5), (3,9) and (5,9), and the sort makes the lowest member take the
        // others first.
        db::Query q(tr, QStringLiteral("Select p1.Player_ID,p2.Player_ID from Playraw p1 join Playraw p2"
                                       " on p1.OnlineID=p2.OnlineID and p1.Player_ID<p2.Player_ID"
                                       " where p1.OnlineID>0 order by 1,2"));
        for (q.open(); !q.eof(); q.next())
            out.emplace_back(q.asInt(0), q.asInt(1));
        return out;
    });
    int merged = 0;
    members::MemberMerger merger(conn);
    // A merge whose statistics rows failed has merged all the same; the rows
    // that failed are raised once every pair is merged.
    RowFailures statsFailures(QStringLiteral("updating stats"));
    for (const auto &[low, high] : pairs) {
        // Earlier merges may have removed one side of a pair. With 3, 5 and 9, the first two
        // merges remove 5 and 9, so the pair (5,9) counts 0 members instead of 2 and is skipped.
        // Two merges are reported for three pairs.
        const bool bothExist = db::inAction(conn, [low = low, high = high](db::Transaction &tr) {
            return db::scalarInt64(
                       tr,
                       QStringLiteral("Select Count(Player_ID) from Playraw where Player_ID=:PID or Player_ID=:PID2"),
                       {high, low}) == 2;
        });
        if (!bothExist)
            continue;
        try {
            merger.merge(low, high, true);
        } catch (const NamedFailure &e) {
            // One failure can carry several lines; each is recorded by itself under the surviving
            // member's id, keeping the place where it was raised.
            for (const QString &line : e.message().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                statsFailures.add(QStringLiteral("member %1").arg(low), NamedFailure(e.where(), line));
        }
        // Reached after a caught failure as well, so the count includes merges whose statistics
        // failed.
        ++merged;
    }
    statsFailures.raise();
    return merged;
}

// Picks one season to keep per online id, moves the member records of the others to it, and marks
// the others deleted. Retired seasons get Recstatus -1 and so fall outside the selection of the
// next run.
int FixDuplicateSeasons(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        std::vector<std::pair<int, int>> merges;   // kept, merged
        {
            // The sort decides which season is kept: the first row of each online id. With seasons
            // 7 (status 0), 9 (status 1) and 12 (status 1) under one id, the order is 9, 12, 7,
            // giving the merges 9 from 12 and 9 from 7.
            db::Query q(tr, QStringLiteral("Select OnlineID,Season_ID from Seasons where OnlineID is not null"
                                           " and Recstatus in (0,1) order by OnlineID,Recstatus desc,Season_ID"));
            qint64 onlineId = 0;
            int kept = 0;
            // Needed because onlineId starts at 0: without it, a first row whose online id is 0
            // would count as a repeat and be merged into season 0.
            bool first = true;
            for (q.open(); !q.eof(); q.next()) {
                if (first || q.asInt64(0) != onlineId) {
                    onlineId = q.asInt64(0);
                    kept = q.asInt(1);
                    first = false;
                } else {
                    merges.emplace_back(kept, q.asInt(1));
                }
            }
        }
        // Where a member and club have a current record in both seasons, the one of the kept
        // season goes and the merged season's record takes its place. This must run before the
        // move, or the two would end up side by side.
        db::Query dropClashes(tr, QStringLiteral(
            "Delete from Memberseasons m1 where m1.Season_ID=:Dest and m1.Recstatus=1 and Exists"
            " (Select m2.Season_ID from MemberSeasons m2 where m2.Player_ID=m1.Player_ID and m2.Club_ID=m1.Club_ID"
            " and m2.Recstatus=1 and m2.Season_ID=:Src)"));
        db::Query move(tr, QStringLiteral("Update MemberSeasons Set Season_ID=:Dest where Season_ID=:Src"));
        db::Query retire(tr, QStringLiteral("Update Seasons Set Recstatus=-1 where Season_ID=:Src"));
        for (const auto &[dest, src] : merges) {
            // Both statements take the same two parameters, and the array's order puts the
            // deletion before the move for each pair.
            for (db::Query *q : {&dropClashes, &move}) {
                q->setParam(QStringLiteral("Dest"), dest);
                q->setParam(QStringLiteral("Src"), src);
                q->execute();
            }
            retire.setParam(QStringLiteral("Src"), src);
            retire.execute();
        }
        return int(merges.size());
    });
}

// Works out who played or officiated in which season, has UpdateMemberSeasonRecord supply the
// records, flags them, and finally aligns the flags with the member's own. That last step
// overwrites the flags set by the earlier ones wherever they differ.
void UpdatePlayerSeasons(db::Connection &conn, FixupProgress *progress)
{
    // Declared outside the action, so it ends only after the transaction has finished, whether by
    // commit or by exception. The other routines that show progress do the same.
    ProgressScope scope(progress);
    db::inAction(conn, [&scope](db::Transaction &tr) {
        struct Row
        {
            int playerId, clubId, seasonId;
        };
        // Both queries must return member, club and season in that order, as the columns are read
        // by position.
        auto read = [&tr](const QString &sql) {
            std::vector<Row> rows;
            db::Query q(tr, sql);
            for (q.open(); !q.eof(); q.next())
                rows.push_back({q.asInt(0), q.asInt(1), q.asInt(2)});
            return rows;
        };
        const auto players = read(QStringLiteral(
            "Select r.Player_ID,t.Club_ID,s.Season_ID from Regplay r join Comp c on r.Comp_ID=c.Comp_ID"
            " join Seasons s on c.Season_ID_New=s.Season_ID join Teams t on r.Team_ID=t.Team_ID where r.Recstatus=1"));
        // With no current registration the whole routine ends here: officials are not marked and
        // the flags are not aligned either.
        if (players.empty())
            return;
        // An official's club comes from the member row, while a player's comes from the team he is
        // registered with.
        const auto officials = read(QStringLiteral(
            "Select Distinct u.UmpireID,p.Club_ID,s.Season_ID from MatchUmpires u"
            " join Playraw p on p.Player_ID=u.UmpireID join Matches m on u.MatchID=m.Match_ID"
            " join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus in (0,1) join Seasons s on c.Season_ID_New=s.Season_ID"));
        db::Query player(tr, QStringLiteral("Update MemberSeasons Set Player='T' where (MemberSeason_ID=:M1"
                                            " or MemberSeason_ID=:M2) and Player is distinct from 'T'"));
        db::Query umpire(tr, QStringLiteral("Update MemberSeasons Set Umpire='T' where (MemberSeason_ID=:M1"
                                            " or MemberSeason_ID=:M2) and Umpire is distinct from 'T'"));
        // One call yields two record ids, a club one and a league one, and the statement flags
        // both. The parameters are set by position, M1 then M2.
        auto mark = [&tr](db::Query &q, const Row &r) {
            const auto ids = UpdateMemberSeasonRecord(tr, r.playerId, r.clubId, r.seasonId);
            q.setParams({ids.MemberSeasonIDClub, ids.MemberSeasonIDLeague});
            q.execute();
        };
        for (size_t i = 0; i < players.size(); ++i) {
            scope.show(QStringLiteral("Updating season record %1 of %2"), qsizetype(i + 1), qsizetype(players.size()));
            mark(player, players[i]);
        }
        for (const Row &r : officials)
            mark(umpire, r);
        // The flags of every record end equal to the member's current flags.
        for (const char *flag : {"Umpire", "Coach", "Player"})
            db::exec(tr,
                     QStringLiteral(
                         "Update MemberSeasons m Set %1=(Select p.%1 from Playraw p where p.Player_ID=m.Player_ID)"
                         " where m.%1 is distinct from (Select p.%1 from Playraw p where p.Player_ID=m.Player_ID)")
                         .arg(QLatin1String(flag)));
    });
}

// --- Recalculations ---------------------------------------------------------

void UpdateLadderPts(db::Connection &conn, FixupProgress *progress)
{
    ProgressScope scope(progress);
    db::inAction(conn, [&scope](db::Transaction &tr) {
        // The condition is built into the ladder routine's own query, where m is the matches
        // table. Only current matches of competitions that are not deleted are recalculated.
        RecalcLadderPointsWhere(tr,
                                QStringLiteral("m.RecStatus=1 and m.Comp_ID in (Select Comp_ID from Comp where"
                                               " Recstatus in (0,1))"),
                                [&scope](int current, int total) { scope.show(gameOf, current, total); });
    });
}

// Covers each match in the table whatever its status, deleted ones included, all in one
// transaction.
void UpdateResultDescs(db::Connection &conn, TStatsModule &stats, FixupProgress *progress)
{
    ProgressScope scope(progress);
    db::inAction(conn, [&](db::Transaction &tr) {
        const auto matches = db::intColumn(tr, QStringLiteral("Select Match_ID from Matches"));
        for (qsizetype i = 0; i < matches.size(); ++i) {
            scope.show(gameOf, i + 1, matches.size());
            stats.UpdateResultDescriptions(tr, matches[i]);
        }
    });
}

void UpdateAllMatchNumbers(db::Connection &conn, FixupProgress *progress)
{
    ProgressScope scope(progress);
    db::inAction(conn, [&scope](db::Transaction &tr) {
        // Leaves out deleted competitions, and also those with a null status, since null >= 0 is
        // not true.
        const auto comps = db::intColumn(tr, QStringLiteral("Select Comp_ID from Comp where Recstatus>=0"));
        for (qsizetype i = 0; i < comps.size(); ++i) {
            scope.show(QStringLiteral("Updating match numbers for competition %1 of %2"), qsizetype(i + 1),
                       qsizetype(comps.size()));
            RenumberMatches(tr, comps[i]);
        }
    });
}

// The ids are read into a list before the first rebuild, so the rebuilds do not run against an
// open query.
void UpdateLadderTemplates(db::Connection &conn)
{
    db::inAction(conn, [](db::Transaction &tr) {
        for (int ladderId : db::intColumn(tr, QStringLiteral("Select Ladder_ID from LadderTypes")))
            RebuildLadderSetup(tr, ladderId);
    });
}

// Takes only played, current matches of the two sports named in the query, and passes the sport
// along with each match.
void UpdateHighlights(db::Connection &conn, TStatsModule &stats)
{
    db::inAction(conn, [&stats](db::Transaction &tr) {
        std::vector<std::pair<int, int>> matches;
        db::Query q(tr, QStringLiteral("Select m.Match_ID,c.Sport_ID from Matches m join Comp c on c.Comp_ID=m.Comp_ID"
                                       " and c.Sport_ID in (1,18) where m.Recstatus=1 and m.Played='T'"));
        for (q.open(); !q.eof(); q.next())
            matches.emplace_back(q.asInt(0), q.asInt(1));
        // The query object lives on until the end of the action, so it is closed by hand before
        // the updates begin.
        q.close();
        for (const auto &[matchId, sportId] : matches)
            stats.UpdateMatchHighlights(tr, matchId, sportId);
    });
}

// --- Schema -----------------------------------------------------------------------

int CleanOldStatsTables(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        QStringList names;
        {
            // The engine pads names in its catalogue with blanks, hence the Trim. Upper is used
            // only for the test; the name is kept in its stored case, which the quoted drop below
            // needs.
            db::Query q(tr, QStringLiteral("Select Trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0"
                                           " and RDB$VIEW_BLR is null and (Upper(RDB$RELATION_NAME) like 'LINEUPTEMP%'"
                                           " or Upper(RDB$RELATION_NAME) like 'TEMPCSTAT%')"));
            for (q.open(); !q.eof(); q.next())
                names << q.asString(0);
        }
        int dropped = 0;
        for (const QString &name : names) {
            // The name comes from the catalogue; quoted as an identifier all the same.
            QString quoted = name;
            // Inside a quoted identifier a double quote is written twice: TEMPCSTAT"A becomes
            // "TEMPCSTAT""A" in the statement.
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            try {
                db::exec(tr, QStringLiteral("Drop Table \"%1\"").arg(quoted));
                // Counted only after the drop went through, so skipped tables do not appear in the
                // result.
                ++dropped;
            } catch (const db::DbError &) {
                // In use or depended on: left for a later run.
            }
        }
        return dropped;
    });
}

// --- Report lists -------------------------------------------------------------

QString WithActiveCompParam(const QString &paramDetails)
{
    // The split and trimmed lines serve only the test, and trimming also removes the \r of Windows
    // line ends. The stored text itself is returned with its spacing and line ends as they were.
    QStringList lines = paramDetails.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    // Compares whole lines, so 110 does not count as 10. "10\r\n12" becomes "27\r\n10\r\n12"; a
    // second pass finds 27 and returns the text unchanged.
    if (!lines.contains(QStringLiteral("10")) || lines.contains(QStringLiteral("27")))
        return paramDetails;
    return QStringLiteral("27\r\n") + paramDetails;
}

// Writes back only the reports whose text really changes, which is also what the returned count
// means.
int AddActiveCompParam(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        std::vector<std::pair<int, QString>> changed;
        {
            db::Query q(tr, QStringLiteral("Select Report_ID,Param_Details from Reports where Param_Details is not null"));
            for (q.open(); !q.eof(); q.next()) {
                const QString old = q.asString(1);
                const QString updated = WithActiveCompParam(old);
                if (updated != old)
                    changed.emplace_back(q.asInt(0), updated);
            }
        }
        db::Query update(tr, QStringLiteral("Update Reports Set Param_Details=:PD where Report_ID=:RID"));
        for (const auto &[id, details] : changed) {
            update.setParam(QStringLiteral("PD"), details);
            update.setParam(QStringLiteral("RID"), id);
            update.execute();
        }
        return int(changed.size());
    });
}

// The permits come first; if that throws, the deleted matches are not handled in this opening.
// Both counts are dropped.
void RunStartupFixups(db::Connection &conn, const TUserRights &rights)
{
    UpdatePlayersOnPermit(conn, rights);
    UpdateDeletedMatches(conn);
}

// --- The list -----------------------------------------------------------------

namespace {

// The fallback needs a running QCoreApplication, which is where Qt takes the folder from.
QString programFolderOf(const FixupContext &c)
{
    return c.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : c.programFolder;
}

// The global folders are read when a fix-up runs, not when the list is built, so a changed data
// location is picked up.
QString reportDirOf(const FixupContext &c, bool custom)
{
    if (custom)
        return c.customReportDir.isEmpty() ? Globals().CustomReportDir : c.customReportDir;
    return c.reportDir.isEmpty() ? Globals().ReportDir : c.reportDir;
}

// Called while the arguments of a fix-up are put together, so a missing module is reported before
// any transaction starts.
TStatsModule &statsOf(const FixupContext &c)
{
    // The program's publisher always gives it (app/FixupRoutines.cpp).
    if (!c.stats)
        throw std::logic_error("A fix-up that rebuilds statistics was run without the statistics module.");
    return *c.stats;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The entries use the context's connection without a test, so it must be set. They discard
// the counts the fix-ups return; only an exception tells the caller that something went wrong.
const QList<Fixup> &BuiltFixups()
{
    static const QList<Fixup> list = {
        {QStringLiteral("UpdateCodes"), [](const FixupContext &c) { UpdateCodes(*c.connection, programFolderOf(c)); }},
        {QStringLiteral("FixCodes"), [](const FixupContext &c) { FixCodes(*c.connection); }},
        {QStringLiteral("AddRoles"), [](const FixupContext &c) { AddRoles(*c.connection); }},
        {QStringLiteral("AddPlayerNoToStats"), [](const FixupContext &c) { AddPlayerNoToStats(*c.connection); }},
        {QStringLiteral("AddRoundStats"), [](const FixupContext &c) { AddRoundStats(*c.connection); }},
        {QStringLiteral("AddUserDefinedSport"), [](const FixupContext &c) { AddUserDefinedSport(*c.connection); }},
        {QStringLiteral("UpdateAccreditationTypes"), [](const FixupContext &c) { UpdateAccreditationTypes(*c.connection); }},
        {QStringLiteral("FixSQL"), [](const FixupContext &c) { FixSQL(*c.connection); }},
        {QStringLiteral("GrantNewRights"),
         [](const FixupContext &c) { GrantNewRights(*c.connection, programFolderOf(c), c.credentialsFolder); }},
        {QStringLiteral("UpdateLevels"), [](const FixupContext &c) { UpdateLevels(*c.connection); }},
        {QStringLiteral("UpdateKBYMembProfile"), [](const FixupContext &c) { UpdateKBYMembProfile(*c.connection); }},
        {QStringLiteral("UpdateLayoutData"),
         [](const FixupContext &c) { UpdateLayoutData(*c.connection, programFolderOf(c)); }},
        {QStringLiteral("ResetMemberGrid"), [](const FixupContext &) { ResetMemberGrid(); }},
        {QStringLiteral("RemoveDudReports"),
         [](const FixupContext &c) { RemoveDudReports(*c.connection, reportDirOf(c, false), reportDirOf(c, true)); }},
        {QStringLiteral("UpdateActiveReports"),
         [](const FixupContext &c) { UpdateActiveReports(programFolderOf(c), reportDirOf(c, false)); }},
        {QStringLiteral("UpgradeDBDialect"), [](const FixupContext &c) { UpgradeDBDialect(*c.connection); }},
        {QStringLiteral("UpdateMemberTable"), [](const FixupContext &c) { UpdateMemberTable(*c.connection); }},
        {QStringLiteral("UpdateOtherFields"), [](const FixupContext &c) { UpdateOtherFields(*c.connection); }},
        {QStringLiteral("UpdateCompFields"), [](const FixupContext &c) { UpdateCompFields(*c.connection); }},
        {QStringLiteral("UpdateExtraFields"), [](const FixupContext &c) { UpdateExtraFields(*c.connection); }},
        {QStringLiteral("UpdateVenueFields"), [](const FixupContext &c) { UpdateVenueFields(*c.connection); }},
        {QStringLiteral("ExtraBooleanFields"), [](const FixupContext &c) { ExtraBooleanFields(*c.connection); }},
        {QStringLiteral("FixAllDates"), [](const FixupContext &c) { FixAllDates(*c.connection); }},
        {QStringLiteral("CleanOldStatsTables"), [](const FixupContext &c) { CleanOldStatsTables(*c.connection); }},
        {QStringLiteral("AddActiveCompParam"), [](const FixupContext &c) { AddActiveCompParam(*c.connection); }},
        {QStringLiteral("MergeArchive"), [](const FixupContext &c) { MergeArchive(*c.connection); }},
        {QStringLiteral("MergeClubArchive"), [](const FixupContext &c) { MergeClubArchive(*c.connection); }},
        {QStringLiteral("MergeClearanceArchive"), [](const FixupContext &c) { MergeClearanceArchive(*c.connection); }},
        {QStringLiteral("MergeTribunalArchive"), [](const FixupContext &c) { MergeTribunalArchive(*c.connection); }},
        {QStringLiteral("MergeTeamArchive"), [](const FixupContext &c) { MergeTeamArchive(*c.connection); }},
        {QStringLiteral("MergeCompArchive"), [](const FixupContext &c) { MergeCompArchive(*c.connection); }},
        {QStringLiteral("MergeDuplicateOnlineIDs"), [](const FixupContext &c) { MergeDuplicateOnlineIDs(*c.connection); }},
        {QStringLiteral("FixDuplicateSeasons"), [](const FixupContext &c) { FixDuplicateSeasons(*c.connection); }},
        {QStringLiteral("UpdateTeamPlayers"), [](const FixupContext &c) { UpdateTeamPlayers(*c.connection); }},
        {QStringLiteral("UpdateMemberClubs"), [](const FixupContext &c) { UpdateMemberClubs(*c.connection); }},
        {QStringLiteral("UpdatePlayersOnPermit"),
         [](const FixupContext &c) { UpdatePlayersOnPermit(*c.connection, c.rights ? *c.rights : UserRights()); }},
        {QStringLiteral("UpdatePlayerSeasons"), [](const FixupContext &c) { UpdatePlayerSeasons(*c.connection, c.progress); }},
        {QStringLiteral("UpdateDeletedMatches"), [](const FixupContext &c) { UpdateDeletedMatches(*c.connection); }},
        {QStringLiteral("UpdateLadderPts"), [](const FixupContext &c) { UpdateLadderPts(*c.connection, c.progress); }},
        {QStringLiteral("UpdateResultDescs"),
         [](const FixupContext &c) { UpdateResultDescs(*c.connection, statsOf(c), c.progress); }},
        {QStringLiteral("UpdateAllMatchNumbers"),
         [](const FixupContext &c) { UpdateAllMatchNumbers(*c.connection, c.progress); }},
        {QStringLiteral("UpdateLadderTemplates"), [](const FixupContext &c) { UpdateLadderTemplates(*c.connection); }},
        {QStringLiteral("UpdateHighlights"), [](const FixupContext &c) { UpdateHighlights(*c.connection, statsOf(c)); }},
        {QStringLiteral("ConvertPayRates"), [](const FixupContext &c) { ConvertPayRates(*c.connection); }},
    };
    return list;
}

void PublishFixups(maintenance::NamedRoutines &list, std::function<FixupContext()> context)
{
    for (const Fixup &fixup : BuiltFixups()) {
        // The routine gets its own copies of the function and of the context supplier, so it does
        // not depend on the loop variable or on this call's parameters. The supplier is asked at
        // each run, not now.
        auto run = fixup.run;
        list.add(fixup.name, [run, context] { run(context()); });
    }
}

} // namespace pennant::fixups
