/*
 * Corrects match rows that already exist: numbers, bye sides, officials, venues and times. The
 * three bye passes hand a pair of statements to repairPass, which picks one, runs it in its own
 * transaction and returns the row count. Renumbering and home venues instead come in two layers, a
 * connection overload that commits and reports failures around a transaction overload that does
 * the work. Throughout, a negative team id marks a bye, and in the passes a competition id of -1
 * lifts the restriction to one competition.
 */
#include "ladders/FixtureRepair.h"

#include "ladders/BookkeepingSql.h"
#include "ladders/CompetitionDialogs.h"

#include "core/UserRights.h"
#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>

#include <QStringList>
#include <QTime>

namespace pennant {

using namespace bookkeeping;

namespace {

// One repair statement for every competition or, with the id as :CID, for one.
qint64 repairPass(db::Connection &conn, int compId, const QString &allSql, const QString &oneSql)
{
    // Only oneSql has a placeholder, so the id is bound just for that statement. The two texts
    // must otherwise stay alike, or a pass would act differently for one competition than for all.
    const bool all = compId == -1;
    db::Transaction tr(conn);
    try {
        db::TransactionGuard guard(tr);
        const qint64 rows = all ? exec(tr, allSql) : exec(tr, oneSql, {compId});
        guard.commit();
        return rows;
    } catch (const db::DbError &e) {
        if (all)
            ShowErrorMessage(e.message(), QStringLiteral("running sql statement ") + allSql);
        // 0 is a valid result meaning that no row needed repair, so a failure needs a value of its
        // own.
        return -1;
    }
}

} // namespace

// Leaves the numbering to the overload that takes a transaction and adds the commit and the
// message. Callers already inside a transaction use that overload directly.
bool RenumberMatches(db::Connection &conn, int compId)
{
    db::Transaction tr(conn);
    try {
        db::TransactionGuard guard(tr);
        RenumberMatches(tr, compId);
        guard.commit();
        return true;
    } catch (const db::DbError &e) {
        ui::dialogs().message(
            QStringLiteral("An error has occurred during the update of your data, the error message is %1")
                .arg(e.message()),
            ui::Icon::Error);
        return false;
    }
}

qint64 DeleteByeMatchUmpires(db::Connection &conn, int compId)
{
    return repairPass(conn, compId,
                      QStringLiteral("Delete from MatchUmpires where MatchID in (Select Match_ID from Matches "
                                     "where (Team_1<0 or Team_2<0))"),
                      QStringLiteral("Delete from MatchUmpires where MatchID in (Select Match_ID from Matches "
                                     "where (Team_1<0 or Team_2<0) and Comp_ID=:CID)"));
}

// A match with Team_1=-5 and Team_2=12 ends with Team_1=12, Team_2=-5 and Replay_of=-5, whatever
// Replay_of held before. Running it again finds nothing, since Team_1 is then positive.
qint64 SwapByeHomeTeams(db::Connection &conn, int compId)
{
    // Every right-hand side is read from the row before the update.
    return repairPass(conn, compId,
                      QStringLiteral("Update Matches Set Replay_of=Team_1,Team_1=Team_2,Team_2=Team_1 "
                                     "where (Team_1<0 and Team_2>0)"),
                      QStringLiteral("Update Matches Set Replay_of=Team_1,Team_1=Team_2,Team_2=Team_1 "
                                     "where (Team_1<0 and Team_2>0) and Comp_ID=:CID"));
}

// The test for a venue or time still present keeps matches already cleared out of the count, so a
// second run returns 0.
qint64 ClearByeVenueTimes(db::Connection &conn, int compId)
{
    return repairPass(conn, compId,
                      QStringLiteral("Update Matches Set Ground_ID=Null,Match_Time=Null where (Team_1<0 or Team_2<0) "
                                     "and (Ground_ID is Not Null or Match_Time is Not Null)"),
                      QStringLiteral("Update Matches Set Ground_ID=Null,Match_Time=Null where (Team_1<0 or Team_2<0) "
                                     "and (Ground_ID is Not Null or Match_Time is Not Null) and Comp_ID=:CID"));
}

int ApplyHomeVenues(db::Connection &conn, int compId, bool withTimes, bool unplayedOnly)
{
    try {
        db::Transaction tr(conn);
        db::TransactionGuard action(tr);
        const int changed = ApplyHomeVenues(tr, compId, withTimes, unplayedOnly);
        action.commit();
        return changed;
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("updating home venues"));
        return -1;
    }
}

// Works in two steps: the select gathers the matches whose venue differs from the home side's,
// then one update is run for each.
int ApplyHomeVenues(db::Transaction &tr, int compId, bool withTimes, bool unplayedOnly)
{
    // The columns are read by position below: 0 match, 1 match venue, 2 match time, 3 home side's
    // venue, 4 its preferred start. The inner join leaves out matches whose Team_1 has no Teams
    // row.
    QString sql = QStringLiteral("Select m.Match_ID,m.Ground_ID as GameVenue,m.Match_Time as GameTime,"
                                 "t.Ground_ID as TeamVenue,t.Start_Pref as TeamTime from Matches m "
                                 "join Teams t on m.Team_1=t.Team_ID where (m.Team_1>0 and m.Team_2>0)");
    QVariantList params;
    if (compId != -1) {
        sql += QStringLiteral(" and m.Comp_ID=:C");
        params << compId;
    }
    if (unplayedOnly)
        sql += QStringLiteral(" and m.Played='F'");
    struct Change
    {
        int match, venue;
        QVariant time;
    };
    // Filled completely before any update, so that Matches is not changed while the select is
    // still reading it.
    QList<Change> changes;
    {
        db::Query q(tr, sql);
        q.setParams(params);
        for (q.open(); !q.eof(); q.next()) {
            if (q.isNull(3))
                continue;  // the home side has no venue
            const int teamVenue = q.asInt(3);
            // A match already at the right venue is passed over entirely, so its time is not
            // adjusted either, even with withTimes.
            if (!q.isNull(1) && q.asInt(1) == teamVenue)
                continue;
            // Starts with the match's present time, because the update writes both columns and
            // would otherwise lose it.
            Change c{q.asInt(0), teamVenue, q.asVariant(2)};
            // A match at 14:00 whose home side prefers 15:00 moves to 15:00, and one without a
            // time takes 15:00 too; without a preference the time stays.
            if (withTimes && !q.isNull(4) && (q.isNull(2) || q.asTime(2) != q.asTime(4)))
                c.time = q.asTime(4);
            changes << c;
        }
    }
    db::Query update(tr, QStringLiteral("Update Matches set Ground_ID=:G,Match_Time=:T where Match_ID=:M"));
    for (const Change &c : changes) {
        update.setParams({c.venue, c.time, c.match});
        update.run();
    }
    return int(changes.size());
}

void OpenFixtureRepair(int compId)
{
    CheckRight(raEdit);
    ShowFixtureRepairDialog(compId);
}

// Drops lines from the end while they hold only spaces, tabs or carriage returns. "a", a line of
// blanks and an empty line come back as just "a"; lines that are kept retain their own trailing
// blanks.
QString TrimTrailingBlankLines(const QString &s)
{
    QStringList lines = s.split(QLatin1Char('\n'));
    while (lines.size() > 1) {
        // A copy, so the characters removed for the test are not lost from a line that stays.
        QString last = lines.last();
        last.remove(QLatin1Char(' '));
        last.remove(QLatin1Char('\r'));
        last.remove(QLatin1Char('\t'));
        if (!last.isEmpty())
            break;
        lines.removeLast();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace pennant
