// The leaders of each round statistic per competition, group and round
// (ROUNDSTATS).
#include "ladders/RoundCounts.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <stdexcept>

namespace pennant {
namespace {

// One statistic that keeps leaders, as loadRoundStats prepares it. The list is loaded once per
// rebuild and then serves each group and round.
struct RoundStat
{
    // The key in StatCodes. This value, not StatCodes.StatID, is written to RoundStats.StatID.
    int uniqueId = 0;
    // How many distinct pairs of value and player qualify; ties can make the stored list longer.
    int displayNo = 0;
    // Decimals shown for sports other than cricket; at 0 a whole number is shown.
    int fieldSize = 0;
    QString column;   // the statistic's column of the game lines, upper case
    bool wickets = false;
    bool numeric = true;
};

// The columns of a table with whether each holds a number.
QHash<QString, bool> tableColumns(db::Run &run, const char *table)
{
    QHash<QString, bool> columns;
    // A column's type is kept with the field definition that rdb$field_source points to, hence the
    // join. Firebird pads these system names with blanks, and Trim removes them so that lookups by
    // name match.
    db::Query &q = run("Select Trim(rf.rdb$field_name), f.rdb$field_type from rdb$relation_fields rf "
                    "join rdb$fields f on f.rdb$field_name=rf.rdb$field_source where rf.rdb$relation_name=:T");
    // Firebird stores unquoted names in upper case, so the table name has to be passed that way.
    q.setParam("T", QString::fromLatin1(table));
    for (q.open(); !q.eof(); q.next()) {
        const int type = q.asInt(1);
        // smallint, integer, float, bigint/numeric, double
        const bool numeric = type == 7 || type == 8 || type == 10 || type == 16 || type == 27;
        columns.insert(q.asString(0).toUpper(), numeric);
    }
    q.close();
    return columns;
}

// The competition's round statistics with the column each one reads. A
// statistic that keeps leaders must name a column of the game lines: an
// unknown one is an error naming the statistic.
QList<RoundStat> loadRoundStats(db::Run &run, int compId, bool cricket)
{
    db::Transaction &tr = run.tr;
    const QHash<QString, bool> columns = tableColumns(run, cricket ? "PLAYERINNINGS" : "GAMEPLAYERS");
    QList<RoundStat> stats;
    db::Query q(tr, "Select a.UniqueID,a.DisplayNo,s.StatID,s.StatName,s.Fieldsize from ActiveStats a\n"
                    "Join StatCodes s on a.UniqueID=s.UniqueID\n"
                    "where a.CompID=:CompID\n"
                    "and a.CodeType=-6\n"
                    "order by a.DisplayOrder,a.UniqueID");
    q.setParam("CompID", compId);
    for (q.open(); !q.eof(); q.next()) {
        RoundStat s;
        s.uniqueId = q.asInt(0);
        s.displayNo = q.asInt(1);
        s.fieldSize = q.asInt(4);
        // Tested before the column lookup, so a statistic without leaders may name an unknown
        // column and not stop the rebuild.
        if (s.displayNo <= 0)
            continue;  // keeps no leaders
        // Cricket finds the column by the statistic's name, other sports by its number: StatID 12
        // reads STAT12.
        const QString name = cricket ? q.asString(3).trimmed().toUpper() : QStringLiteral("STAT%1").arg(q.asInt(2));
        const auto it = columns.constFind(name);
        if (name.isEmpty() || it == columns.constEnd())
            throw std::runtime_error(
                QStringLiteral("The round statistic %1 names the column \"%2\", which the %3 do not have.")
                    .arg(s.uniqueId)
                    .arg(cricket ? q.asString(3).trimmed() : name)
                    .arg(cricket ? QStringLiteral("cricket innings") : QStringLiteral("players' game lines"))
                    .toStdString());
        s.column = name;
        s.numeric = *it;
        s.wickets = cricket && name == QLatin1String("WKTS");
        stats << s;
    }
    return stats;
}

// Builds the text stored beside the number. Wickets give 5/20 for 5 wickets and 20 runs; other
// cricket values drop the decimals only when they are whole, so 40 and 12.5 stay as they are;
// elsewhere 7.26 with a fieldSize of 1 gives 7.3.
QString displayValue(const RoundStat &s, bool cricket, double value, double runsConceded)
{
    if (cricket) {
        if (s.wickets)
            return QString::number(std::llround(value)) + QLatin1Char('/') + QString::number(std::llround(runsConceded));
        if (value == std::trunc(value))
            return QString::number(std::llround(value));
        // 15 significant digits keep the rounding noise of a double out of the text.
        return QString::number(value, 'g', 15);
    }
    if (s.fieldSize > 0)
        return QString::number(value, 'f', s.fieldSize);
    return QString::number(std::llround(value));
}

struct Line
{
    int playerId, teamId, matchId;
    // runsConceded is 0 for sports other than cricket and for innings where it is null.
    double value, runsConceded;
};

// Only adds rows, so the caller must have deleted the old leaders of this group and round first.
void rebuildGroupRound(db::Run &run, int compId, int groupNo, int roundNo,
                       bool cricket, const QList<RoundStat> &stats)
{
    db::Query &ins = run("Insert into RoundStats(CompID,GroupNo,RoundNo,StatID,Posn,PlayerID,TeamID,MatchID,"
                         "StatValue,DisplayValue) Values(?,?,?,?,?,?,?,?,?,?)");
    for (const RoundStat &s : stats) {
        if (!s.numeric)
            continue;  // a text column has no best values
        // Every line of the round above 0, best first (wickets: fewer runs
        // conceded first). The round's matches lead the join ("+0" keeps the
        // engine from scanning every game line when its statistics are stale).
        const QString col = QStringLiteral("g.") + s.column;
        // A column name cannot be bound as a parameter, so it is written into the text;
        // loadRoundStats has already matched it against the columns of the table.
        const QString sql =
            cricket ? QStringLiteral("Select g.Player_ID,g.Team_ID,m.Match_ID,%1,g.Runs_Conceded from PlayerInnings g "
                                     "join Matches m on m.Match_ID+0=g.Match_ID and m.Recstatus=1 where m.RoundNo=:RoundNo "
                                     "and m.Comp_ID=:CompID and m.GroupNo=:GroupNo and %1>0 order by %1 DESC%2")
                          .arg(col, s.wickets ? QStringLiteral(",g.Runs_Conceded ASC") : QString())
                    : QStringLiteral("Select g.PlayerID,g.TeamID,m.Match_ID,%1,0 from GamePlayers g "
                                     "join Matches m on m.Match_ID+0=g.MatchID and m.Recstatus=1 where m.RoundNo=:RoundNo "
                                     "and m.Comp_ID=:CompID and m.GroupNo=:GroupNo and %1>0 order by %1 DESC")
                          .arg(col);
        db::Query &q = run(sql);
        q.setParam("RoundNo", roundNo);
        q.setParam("CompID", compId);
        q.setParam("GroupNo", groupNo);
        QList<Line> lines;
        for (q.open(); !q.eof(); q.next())
            lines.push_back({q.asInt(0), q.asInt(1), q.asInt(2), q.asDouble(3), q.isNull(4) ? 0.0 : q.asDouble(4)});
        q.close();
        if (lines.isEmpty())
            continue;
        // The threshold: the value of the N-th best distinct pair of value and
        // player (of the last pair when there are fewer).
        double threshold = 0;
        {
            QSet<QPair<double, int>> seen;
            for (const Line &l : lines) {
                if (seen.contains({l.value, l.playerId}))
                    continue;
                seen.insert({l.value, l.playerId});
                threshold = l.value;
                if (seen.size() == s.displayNo)
                    break;
            }
        }
        if (!(threshold > 0))
            continue;
        // Every line at or above the threshold leads; equal values share a
        // position (for wickets the runs conceded must be equal too).
        int posn = 1;
        // The lines are sorted by falling value, so the first one below the threshold ends the
        // list. Values 5, 4, 4, 3 with threshold 3 get the positions 1, 2, 2, 4.
        for (int i = 0; i < lines.size() && lines[i].value >= threshold; ++i) {
            const Line &l = lines[i];
            if (i > 0) {
                const Line &prev = lines[i - 1];
                // Comparing with the line just before is enough because equal lines are adjacent.
                // Wickets of 5/20, 5/20 and 5/31 get the positions 1, 1 and 3.
                const bool tie = l.value == prev.value && (!s.wickets || l.runsConceded == prev.runsConceded);
                if (!tie)
                    posn = i + 1;
            }
            ins.setParams({compId, groupNo, roundNo, s.uniqueId, posn, l.playerId, l.teamId, l.matchId, l.value,
                           displayValue(s, cricket, l.value, l.runsConceded)});
            ins.run();
        }
    }
}

} // namespace

void TStatsModule::RebuildRoundStats(db::Transaction &tr, int compId, int groupNo, int roundNo, WaitProgress *progress)
{
    db::OwnRun own(tr);
    RebuildRoundStats(own.run, compId, groupNo, roundNo, progress);
}

// A groupNo of 0 takes every group of the competition, a roundNo of 0 the rounds from 1 to the
// last played one. An unknown competition or a statistic with an unknown column throws before any
// row is deleted.
void TStatsModule::RebuildRoundStats(db::Run &run, int compId, int groupNo, int roundNo, WaitProgress *progress)
{
    db::Transaction &tr = run.tr;
    tr.ensureStarted();
    int sport = 0;
    QString compName;
    {
        db::Query q(tr, "Select Sport_ID,Name from Comp where Comp_ID=:CompID");
        q.setParam("CompID", compId);
        q.open();
        if (q.eof())
            throw std::runtime_error(QStringLiteral("Competition %1 does not exist").arg(compId).toStdString());
        sport = q.asInt(0);
        compName = q.asString(1);
    }
    // Decides which table is read, how a statistic finds its column and how its value is shown.
    const bool cricket = sport == 7;
    if (progress) {
        progress->setLine(0, QStringLiteral("Rebuilding round stats for") + QLatin1Char(' ') + compName);
        progress->processEvents();
    }
    struct Group
    {
        int groupNo;
        QString name;
    };
    QList<Group> groups;
    {
        db::Query q(tr, QStringLiteral("Select GroupNo,GroupName from CompGroups where CompID=:CompID") +
                            (groupNo != 0 ? QStringLiteral(" and GroupNo=:GroupNo") : QString()) +
                            QStringLiteral(" Order by GroupNo"));
        q.setParam("CompID", compId);
        // Bound only when the text above contains the placeholder.
        if (groupNo != 0)
            q.setParam("GroupNo", groupNo);
        for (q.open(); !q.eof(); q.next())
            groups.push_back({q.asInt(0), q.asString(1)});
    }
    if (groups.isEmpty())
        return;
    const QList<RoundStat> stats = loadRoundStats(run, compId, cricket);
    for (const Group &g : groups) {
        const int first = roundNo != 0 ? roundNo : 1;
        // Asked per group, since one group may have played further than another.
        const int last = roundNo != 0 ? roundNo : MaxPlayedRound(tr, compId, g.groupNo);
        if (last < first)
            continue;  // nothing played: nothing to replace
        {
            // Must run before the inserts, which would otherwise add to the old leaders. It is not
            // limited to the loaded statistics, so rows of one that is no longer active go as
            // well.
            db::Query &del = run("Delete from RoundStats where CompID=? and GroupNo=? and RoundNo between ? and ?");
            del.setParams({compId, g.groupNo, first, last});
            del.run();
        }
        for (int r = first; r <= last; ++r) {
            if (progress) {
                progress->setLine(1, g.name + QLatin1Char(' ') + QStringLiteral("Round") + QLatin1Char(' ') +
                                         QString::number(r));
                progress->processEvents();
            }
            rebuildGroupRound(run, compId, g.groupNo, r, cricket, stats);
        }
    }
}

void TStatsModule::RebuildRoundStats(int compId, int groupNo, int roundNo, WaitProgress *progress)
{
    // The deletes and inserts of all groups and rounds share the one transaction that db::inAction
    // supplies.
    db::inAction(conn_, [&](db::Transaction &tr) { RebuildRoundStats(tr, compId, groupNo, roundNo, progress); });
}

} // namespace pennant
