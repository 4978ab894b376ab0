// The rebuild of the ladders that synchronisation flagged stale
// (LADDERSTATUS), and the refresh of the last played rounds.
#include "ladders/FlaggedLadders.h"
#include "ladders/StatsModule.h"

#include "fixtures/FixtureQueries.h"

#include <platform/db/Statements.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>

#include <cmath>
#include <exception>

namespace pennant {
namespace {

// The fields stand in the order of the columns that flaggedRows() selects, because its rows are
// filled by position: a column added or moved there needs the same change here.
struct StatusRow
{
    int logId = 0, compId = 0, roundNo = 0, groupNo = 0, compStyle = 0;
    QString compName;
};

// Reads the whole list before the rebuild starts, so marking rows later does not disturb an open
// query. The sort keeps a competition's rows together, which the skipping of covered rows in
// RebuildFlaggedLadders builds on, as it looks at directly following rows alone.
QList<StatusRow> flaggedRows(db::Transaction &tr)
{
    QList<StatusRow> rows;
    db::Query q(tr, "Select l.Log_ID,l.Comp_ID,l.RoundNo,l.GroupNo,c.CompStyle,c.Name as CompName from LadderStatus l\n"
                    "Join Comp c on l.Comp_ID=c.Comp_ID\n"
                    "where Rebuilt='F'\n"
                    "order by l.Comp_ID,l.GroupNo,l.RoundNo,l.Log_ID");
    for (q.open(); !q.eof(); q.next())
        rows.push_back({q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3), q.asInt(4), q.asString(5)});
    return rows;
}

} // namespace

void TStatsModule::RefreshLastPlayedRounds(db::Transaction &tr)
{
    // Max over no rows is null in SQL, so a competition or group without a played match ends with
    // no last round instead of keeping its old one.
    for (const char *sql :
         {"Update Comp c Set c.Last_Round_Played=(Select Max(m.RoundNo) from matches m where m.Recstatus=1 and "
          "m.Comp_ID=c.Comp_ID and m.GroupNo=-1 and m.Played='T') where c.CompStyle=1",
          "Update Comp c Set c.Last_Round_Played=(Select Max(m.RoundNo) from matches m where m.Recstatus=1 and "
          "m.Comp_ID=c.Comp_ID and m.GroupNo between 1 and 99 and m.Played='T') where c.CompStyle=3",
          "Update CompGroups c Set LastRoundPlayed=(Select max(m.Roundno) from matches m  where m.Recstatus=1 and "
          "m.GroupNo=c.GroupNo and m.Comp_ID=c.CompID and m.Played='T')"}) {
        db::Query q(tr, QString::fromLatin1(sql));
        q.execute();
    }
}

void TStatsModule::RebuildFlaggedLadders(db::Transaction &tr, bool withRoundStats, TFlaggedRebuildProgress *progress)
{
    tr.ensureStarted();
    // The competitions' rebuilds share their prepared statements.
    db::StatementCache statements;
    db::Run run{tr, statements};
    const QList<StatusRow> rows = flaggedRows(tr);
    const int total = rows.size();
    int done = 0;
    // Prepared once and run for each row with its full key. The row's own GroupNo goes in, even
    // where the rebuild worked on other group numbers.
    db::Query mark(tr, "Update LadderStatus set Rebuilt='T' where Log_ID=? and Comp_ID=? and RoundNo=? and GroupNo=?");
    mark.prepare();
    auto processEvents = [&] {
        if (progress)
            progress->ProcessEvents();
    };
    auto rebuild = [&](int compId, int roundNo, int groupNo) {
        RebuildLadder(run, compId, roundNo, groupNo, false);
        if (withRoundStats)
            RebuildRoundStats(run, compId, groupNo, roundNo, nullptr);
    };
    // Marks row I done and reports the step, naming the row that comes next.
    auto finish = [&](int i) {
        const StatusRow &r = rows[i];
        mark.setParams({r.logId, r.compId, r.roundNo, r.groupNo});
        mark.run();
        ++done;
        if (progress) {
            const StatusRow &shown = rows[qMin(i + 1, total - 1)];
            // Rounded to the nearest: 1 of 3 gives 33 and 2 of 3 gives 67. The total cannot be 0
            // here, since finish() is called for existing rows alone.
            const int percent = int(std::lround(done * 100.0 / total));
            progress->ReportStep(percent, QStringLiteral("  %1%  %2 of %3 %4 Round %5")
                                              .arg(percent)
                                              .arg(done)
                                              .arg(total)
                                              .arg(shown.compName)
                                              .arg(shown.roundNo));
            progress->ProcessEvents();
        }
    };
    for (int i = 0; i < total; ++i) {
        const StatusRow &row = rows[i];
        processEvents();
        // For style 1 the row's group number goes to the rebuild as it stands, with no spreading
        // over a phase and no covered rows to skip.
        if (row.compStyle == 1) {
            rebuild(row.compId, row.roundNo, row.groupNo);
            finish(i);
            continue;
        }
        // The row stands for every group of its phase.
        int first = 1, last = 0;
        // The group number picks the phase. With three groups counted, a row for group 102
        // rebuilds 101, 102 and 103. A count of 0 leaves the range empty, and the row is still
        // marked done.
        if (row.groupNo >= 1000) {
            first = last = 1001;
        } else if (row.groupNo >= 100) {
            first = 101;
            last = 100 + fixtures::CountCompGroups(tr, row.compId, QLatin1Char('P'), 1);
        } else {
            first = 1;
            last = fixtures::CountCompGroups(tr, row.compId, QLatin1Char('I'), 0);
        }
        for (int g = first; g <= last; ++g) {
            // A group with fewer rounds than the flagged one has no such round to rebuild.
            if (g <= 0 || fixtures::GetGroupNumRounds(tr, row.compId, g) < row.roundNo)
                continue;
            processEvents();
            rebuild(row.compId, row.roundNo, g);
        }
        finish(i);
        // The following rows of the same round and phase are covered (a
        // finals row covers only itself).
        while (i + 1 < total) {
            // When group 1 round 5 has just rebuilt its phase, a directly following row for group
            // 2 round 5 needs the mark alone. The first row that differs ends the run and gets its
            // own pass.
            const StatusRow &next = rows[i + 1];
            if (next.compId != row.compId || next.roundNo != row.roundNo || next.groupNo < first ||
                next.groupNo > last || next.groupNo > 255)
                break;
            ++i;
            finish(i);
        }
    }
    RefreshLastPlayedRounds(tr);
}

void TStatsModule::RebuildFlaggedLadders(bool withRoundStats, TFlaggedRebuildProgress *progress)
{
    // Kept outside the handler, so that the second action starts after the catch block is left.
    // After a success the return below skips that action, because the rebuild has already
    // refreshed the rounds itself.
    std::exception_ptr failure;
    try {
        db::inAction(conn_, [&](db::Transaction &tr) { RebuildFlaggedLadders(tr, withRoundStats, progress); });
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The last played rounds follow the matches, whatever became of the
    // rebuilds; the rebuild's own failure is the one reported.
    try {
        db::inAction(conn_, [this](db::Transaction &tr) { RefreshLastPlayedRounds(tr); });
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

} // namespace pennant
