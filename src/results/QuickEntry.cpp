/*
 * Reads one day's matches as grid rows and writes typed results, forfeits and undone forfeits
 * back. ReadRows builds each row from one select plus the statistics tables and keeps in asRead
 * what the match row held. A save or grid forfeit compares the match with asRead before changing
 * anything, so a row changed meanwhile is refused. Writes run through RunQuickAction as one
 * transaction: the match and statistics first, then last played rounds, byes and ladder, which
 * work from the stored result. A grid action ends by returning the match's new state, which the
 * row needs for its next save.
 */
#include "results/QuickEntry.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/KnockoutProgression.h"
#include "fixtures/MatchRounds.h"
#include "fixtures/RoundDates.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/PlayerTeams.h"
#include "ladders/RoundCounts.h"
#include "ladders/StatsModule.h"
#include "results/MatchSave.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

#include <QHash>

#include <cmath>
#include <iterator>
#include <stdexcept>

namespace pennant::results {

namespace {

// The text of a stored number in a grid cell: empty for no value.
QString CellText(const QVariant &v)
{
    // The null test must come before the conversion: a NULL of a numeric type would convert to 0
    // and show as a real score.
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is no number is shown as it is stored instead of being lost.
    return ok ? QuickNumberText(d) : v.toString();
}

// The select of the listed matches (every sport but cricket lists only team
// competitions and round robins of players; lawn bowls one match type).
QString DaySelect(const TQuickContext &ctx, bool unplayedOnly, bool oneMatch)
{
    const bool cricket = ctx.sport == QuickSport::Cricket;
    // For competitions between players (CompetitorType 2) the side ids are player ids and the name
    // comes from Playraw. In SQL a surname joined to a NULL first name is NULL, so Coalesce falls
    // back to the surname alone.
    QString sql = QStringLiteral(
        "Select m.Match_ID, m.Comp_ID, m.RoundNo, m.GroupNo, m.Team_1, m.Team_2, m.Forfeit, m.Innings, m.Innings_2,"
        " m.Team_1_Score, m.Team_2_Score, m.Team1_Points, m.Team2_Points, m.Team1_Total_Pts, m.Team2_Total_Pts,"
        " m.Played, m.Winner, m.Match_Date,"
        " case when c.CompetitorType=2 then Coalesce(p1.Surname||', '||p1.First_Name, p1.Surname) else t1.Name end"
        " as T1Name,"
        " case when c.CompetitorType=2 then Coalesce(p2.Surname||', '||p2.First_Name, p2.Surname) else t2.Name end"
        " as T2Name,"
        " c.Name as Comp_Name, c.ScoreStyle, c.CompetitorType, c.CompStyle, c.Num_Rinks,"
        " Coalesce(c.Rink_Win_Pts,0) as RinkWinPts, Coalesce(c.Rink_Loss_Pts,0) as RinkLossPts,"
        " Coalesce(c.Rink_Tie_Pts,0) as RinkTiePts, c.Win_Pts, c.Loss_Pts, c.Draw_Pts, c.UseSuperGoals,"
        " c.SuperGoalPts"
        " from Matches m join Comp c on m.Comp_ID=c.Comp_ID");
    // This continues the join condition the text above ends with, so it has to be appended before
    // the outer joins and the where clause.
    if (!cricket)
        sql += QStringLiteral(" and c.Recstatus in (0,1)");
    // The outer joins keep a match whose side has no row, such as a bye with a negative id. Team_1
    // and Team_2 hold team or player ids, so the Playraw joins also test CompetitorType; otherwise
    // a team would pick up the player with the same number.
    sql += QStringLiteral(
        " left outer join Teams t1 on m.Team_1=t1.Team_ID left outer join Teams t2 on m.Team_2=t2.Team_ID"
        " left outer join Playraw p1 on c.CompetitorType=2 and p1.Player_ID=m.Team_1"
        " left outer join Playraw p2 on c.CompetitorType=2 and p2.Player_ID=m.Team_2"
        " where m.Match_Date=:MDate and m.Recstatus=1 and c.Sport_ID=:DefSport and c.HasResults='T'");
    if (unplayedOnly)
        sql += QStringLiteral(" and m.Played='F'");
    if (!cricket)
        sql += QStringLiteral(" and (c.CompetitorType=1 or (c.CompetitorType=2 and c.CompStyle=3))");
    // BindDay sets :SC under the same sport test. The two must change together, or a parameter is
    // left unbound or is set without being in the text.
    if (ctx.sport == QuickSport::LawnBowls)
        sql += QStringLiteral(" and c.ScoreStyle=:SC");
    if (oneMatch)
        sql += QStringLiteral(" and m.Match_ID=:MID");
    // ReadRows cuts this text at " from Matches" and " order by" to reuse its conditions for the
    // statistics, so both phrases must stay as they are and " from Matches" must not occur
    // earlier.
    sql += QStringLiteral(" order by m.Match_Date, c.DisplayOrder, m.Comp_ID, m.Match_Time, m.Match_Number");
    return sql;
}

// Sets the named parameters that DaySelect puts in for this context. :MID is left to ReadRows,
// which alone knows whether one match is asked for.
void BindDay(db::Query &q, const QDate &day, const TQuickContext &ctx)
{
    q.setParam(QStringLiteral("MDate"), day);
    q.setParam(QStringLiteral("DefSport"), ctx.sport);
    if (ctx.sport == QuickSport::LawnBowls)
        q.setParam(QStringLiteral("SC"), QString(ctx.bowlsType));
}

// The statistics of the listed matches: TEAMSTAT rows by (match, team,
// period) and TEAMSTATBOWLS rows by (match, team), each column by name.
struct DayStats
{
    // One flat map serves both tables. TeamStatBowls has no period, so its columns are kept under
    // period -1 and cannot meet a TeamStat row of period 0 or higher.
    QHash<QString, QVariant> values;   // "match/team/period/column"
    static QString key(int match, int team, int period, const QString &column)
    {
        // The column is upper-cased on storing and on looking up, so the case in which the
        // database reports a field name does not matter: match 12, team 5, period 0, "Stat7" gives
        // "12/5/0/STAT7".
        return QStringLiteral("%1/%2/%3/%4").arg(match).arg(team).arg(period).arg(column.toUpper());
    }
    QString text(int match, int team, int period, const QString &column) const
    {
        // A missing row or column yields an invalid value, which CellText turns into an empty
        // cell, so callers need not test whether statistics exist.
        return CellText(values.value(key(match, team, period, column)));
    }
};

// Loads the statistics of the matches MatchFilter names into Stats. The filter is the inside of an
// "in (...)", either a single "?" or a subselect, and Params must match its question marks in
// order. The same Params serve both queries.
void ReadStats(db::Transaction &tr, const QString &matchFilter, const QVariantList &params, DayStats &stats,
               bool bowls)
{
    {
        db::Query q(tr, QStringLiteral("Select t.MatchID, t.TeamID, t.PeriodNo, t.Stat1, t.Stat2, t.Stat3, t.Stat4,"
                                       " t.Stat5, t.Stat7, t.Stat8, t.Stat16, t.Stat21, t.Stat28, t.Stat29, t.Stat30"
                                       " from TeamStat t where t.MatchID in (") +
                               matchFilter + QStringLiteral(")"));
        q.setParams(params);
        // The first three fields are the key, so the values start at index 3. Field names come
        // from the query, so a column added to the select is stored without further change.
        for (q.open(); !q.eof(); q.next())
            for (int i = 3; i < q.fieldCount(); ++i)
                stats.values.insert(DayStats::key(q.asInt(0), q.asInt(1), q.asInt(2), q.field(i).name),
                                    q.asVariant(i));
    }
    // TeamStatBowls is read for lawn bowls alone; the other sports finish with the TeamStat
    // values.
    if (!bowls)
        return;
    db::Query q(tr, QStringLiteral("Select b.Match_ID, b.Team_ID, b.Rink_1, b.Rink_2, b.Rink_3, b.Rink_4,"
                                   " b.Aggregate from TeamStatBowls b where b.Match_ID in (") +
                           matchFilter + QStringLiteral(")"));
    q.setParams(params);
    // Here the key is two fields, match and team, so the values start at index 2; -1 stands in for
    // the period, as FillCells expects when it looks up rinks and the aggregate.
    for (q.open(); !q.eof(); q.next())
        for (int i = 2; i < q.fieldCount(); ++i)
            stats.values.insert(DayStats::key(q.asInt(0), q.asInt(1), -1, q.field(i).name), q.asVariant(i));
}

// The columns of the match row that a save compares (TQuickRow::asRead): the
// sides, whether it was played or forfeited, the winner and every result
// column a grid cell comes from. Every way a result is written writes them.
const char *const kStateColumns[] = {"Team_1",        "Team_2",        "Played",          "Winner",
                                     "Forfeit",       "Team_1_Score",  "Team_2_Score",    "Team1_Points",
                                     "Team2_Points",  "Team1_Total_Pts", "Team2_Total_Pts", "Innings",
                                     "Innings_2"};

// The state columns of the current record of Q (NULL as an invalid QVariant).
QVariantList ReadState(const db::Query &q)
{
    // The list follows the order of kStateColumns. StateCondition writes its placeholders in that
    // same order and WriteMatchAsRead binds by position, so the three must keep using the one
    // array.
    QVariantList state;
    for (const char *column : kStateColumns) {
        const QString name = QString::fromLatin1(column);
        state << (q.isNull(name) ? QVariant() : q.asVariant(name));
    }
    return state;
}

// What the match row holds now; empty when it is gone.
QVariantList StateNow(db::Transaction &tr, int matchId)
{
    // The columns are selected by the names in kStateColumns, so the result compares position by
    // position with a row's asRead. An empty result also fails the size test in WriteMatchAsRead,
    // so a later save of a vanished match is refused.
    QStringList columns;
    for (const char *column : kStateColumns)
        columns << QString::fromLatin1(column);
    db::Query q(tr, QStringLiteral("Select ") + columns.join(QLatin1Char(',')) +
                        QStringLiteral(" from Matches where Match_ID=?"));
    q.setParams({matchId});
    q.open();
    return q.eof() ? QVariantList() : ReadState(q);
}

// The condition an update of the match adds to "Match_ID=?", and its
// parameters: the row is written only while it holds what was read.
QString StateCondition()
{
    // "is not distinct from" treats two NULLs as equal. With "=" an unplayed match, whose scores
    // are NULL, would fail its own comparison and could not be saved.
    QString condition;
    for (const char *column : kStateColumns)
        condition += QStringLiteral(" and ") + QString::fromLatin1(column) + QStringLiteral(" is not distinct from ?");
    return condition;
}

// A row from the current record of the day's select (its statistics read).
TQuickRow RowFromRecord(const db::Query &q)
{
    TQuickRow r;
    r.matchId = q.asInt("Match_ID");
    r.compId = q.asInt("Comp_ID");
    r.roundNo = q.asInt("RoundNo");
    // A NULL group becomes -1, which stands for "no group"; the follow-up steps treat any group
    // below 1 that way.
    r.groupNo = q.isNull("GroupNo") ? -1 : q.asInt("GroupNo");
    r.team1 = q.asInt("Team_1");
    r.team2 = q.asInt("Team_2");
    r.competitorType = q.asInt("CompetitorType");
    r.compStyle = q.asInt("CompStyle");
    r.compName = q.asString("Comp_Name");
    r.day = q.asDate("Match_Date");
    // Trimmed and upper-cased here because FillCells compares it with exactly "S" to choose
    // between the set cells and the rink cells.
    r.scoreStyle = q.asString("ScoreStyle").trimmed().toUpper();
    r.facts.useSuperGoals = IsTrueFlagText(q.asString("UseSuperGoals"));
    r.facts.superGoalPts = q.asDouble("SuperGoalPts");
    // 0 means the number of rinks is not given; FillCells then crosses out no rink cell.
    r.facts.numRinks = q.isNull("Num_Rinks") ? 0 : q.asInt("Num_Rinks");
    r.facts.rinkWinPts = q.asDouble("RinkWinPts");
    r.facts.rinkLossPts = q.asDouble("RinkLossPts");
    r.facts.rinkTiePts = q.asDouble("RinkTiePts");
    r.facts.winPts = q.asDouble("Win_Pts");
    r.facts.lossPts = q.asDouble("Loss_Pts");
    r.facts.drawPts = q.asDouble("Draw_Pts");

    TQuickCells &c = r.cells;
    c[QuickCol::Competition] = r.compName;
    c[QuickCol::Round] = QString::number(r.roundNo);
    // A negative side id marks a bye, which has no name to look up.
    c[QuickCol::Team1] = r.team1 < 0 ? QStringLiteral("Bye") : q.asString("T1Name");
    c[QuickCol::Team2] = r.team2 < 0 ? QStringLiteral("Bye") : q.asString("T2Name");
    c[QuickCol::MatchID] = QString::number(r.matchId);
    c[QuickCol::CompID] = QString::number(r.compId);
    c[QuickCol::Forfeit] = q.asString("Forfeit").trimmed() == QLatin1String("T") ? QStringLiteral("Yes")
                                                                                   : QStringLiteral("No");
    // The stored text is kept as it is; FillCells reads this cell through IsTrueFlagText, so
    // RowFromRecord has to run before it.
    c[QuickCol::UseSuperGoals] = q.asString("UseSuperGoals");
    c[QuickCol::SuperGoalPts] = CellText(q.asVariant("SuperGoalPts"));
    return r;
}

// The sport's cells of a row (the cell-source table of the grid).
void FillCells(const db::Query &q, const TQuickContext &ctx, const DayStats &stats, TQuickRow &r)
{
    // The grid has two blocks of five cells, 4 to 8 for side 1 and 11 to 15 for side 2, with the
    // score cells at 9 and 16. WriteRow reads the same positions back, so a change of layout
    // concerns both.
    TQuickCells &c = r.cells;
    const int teams[2] = {r.team1, r.team2};
    // For most sports the statistics are looked up only when both sides are real teams; against a
    // bye or an unset side those cells stay empty.
    const bool bothSides = r.team1 > 0 && r.team2 > 0;
    for (int side = 0; side < 2; ++side) {
        const int base = side == 0 ? 4 : 11;
        const int score = side == 0 ? 9 : 16;
        const QString n = side == 0 ? QStringLiteral("1") : QStringLiteral("2");
        const int team = teams[side];
        switch (ctx.sport) {
        case QuickSport::Football:
            if (bothSides) {
                c[base] = stats.text(r.matchId, team, 0, QStringLiteral("Stat7"));
                c[base + 1] = stats.text(r.matchId, team, 0, QStringLiteral("Stat8"));
                if (IsTrueFlagText(c[QuickCol::UseSuperGoals]))
                    c[base + 2] = stats.text(r.matchId, team, 0, QStringLiteral("Stat16"));
            }
            c[score] = CellText(q.asVariant(QStringLiteral("Team_%1_Score").arg(n)));
            break;
        case QuickSport::Baseball:
        case QuickSport::Softball:
            c[base] = CellText(q.asVariant(side == 0 ? QStringLiteral("Innings") : QStringLiteral("Innings_2")));
            c[score] = CellText(q.asVariant(QStringLiteral("Team_%1_Score").arg(n)));
            break;
        case QuickSport::LawnBowls:
            // The row's own score style decides here. The three set scores go to the first three
            // cells, the match score to the fifth and the points to the score cell; the fourth
            // cell is not used.
            if (r.scoreStyle == QLatin1String("S")) {
                c[base] = stats.text(r.matchId, team, 0, QStringLiteral("Stat28"));
                c[base + 1] = stats.text(r.matchId, team, 0, QStringLiteral("Stat29"));
                c[base + 2] = stats.text(r.matchId, team, 0, QStringLiteral("Stat30"));
                c[base + 4] = CellText(q.asVariant(QStringLiteral("Team_%1_Score").arg(n)));
                c[score] = CellText(q.asVariant(QStringLiteral("Team%1_Points").arg(n)));
            } else {
                // Rinks beyond the competition's number show "x". With 3 rinks, rink 4 of side 1
                // puts "x" in cell 4 + 4 - 1 = 7; with 0 rinks given, all four show what is
                // stored.
                for (int rink = 1; rink <= 4; ++rink)
                    c[base + rink - 1] = r.facts.numRinks > 0 && rink > r.facts.numRinks
                                             ? QStringLiteral("x")
                                             : stats.text(r.matchId, team, -1, QStringLiteral("Rink_%1").arg(rink));
                c[base + 4] = stats.text(r.matchId, team, -1, QStringLiteral("Aggregate"));
                // In a rinks match the stored result shown is the aggregate in the fifth cell, so
                // the score cell starts empty.
                c[score].clear();
            }
            break;
        case QuickSport::Basketball:
            // The quarters are the periods 1 to 4 of Stat21; period 0 holds the side's total,
            // which the score cell takes from the match row instead.
            if (ctx.basketballQuarters && bothSides)
                for (int period = 1; period <= 4; ++period)
                    c[base + period - 1] = stats.text(r.matchId, team, period, QStringLiteral("Stat21"));
            c[score] = CellText(q.asVariant(QStringLiteral("Team_%1_Score").arg(n)));
            break;
        case QuickSport::Volleyball:
        case QuickSport::BeachVolleyball:
            // The five sets are Stat1 to Stat5 of period 0, not five periods, so set 5 of side 2
            // lands in cell 11 + 4 = 15.
            if (bothSides)
                for (int set = 1; set <= 5; ++set)
                    c[base + set - 1] = stats.text(r.matchId, team, 0, QStringLiteral("Stat%1").arg(set));
            c[score] = CellText(q.asVariant(QStringLiteral("Team_%1_Score").arg(n)));
            break;
        case QuickSport::Cricket:
            // Cricket shows points, not runs: the same total points columns that WriteRow fills
            // from the score cells.
            c[score] = CellText(q.asVariant(QStringLiteral("Team%1_Total_Pts").arg(n)));
            break;
        default:
            c[score] = CellText(q.asVariant(QStringLiteral("Team_%1_Score").arg(n)));
            break;
        }
    }
}

// Builds the rows of a day, or of one match when OnlyMatch is above 0. The statistics are fetched
// for the whole selection beforehand, so the number of queries does not grow with the number of
// matches.
QList<TQuickRow> ReadRows(db::Transaction &tr, const QDate &day, const TQuickContext &ctx, bool unplayedOnly,
                          int onlyMatch)
{
    const QString select = DaySelect(ctx, unplayedOnly, onlyMatch > 0);
    // The statistics rows of the same matches, one read per table (of one
    // match: by its key, which the statistics tables are indexed on).
    DayStats stats;
    if (onlyMatch > 0) {
        ReadStats(tr, QStringLiteral("?"), {onlyMatch}, stats, ctx.sport == QuickSport::LawnBowls);
    } else {
        // The day's select is reduced to its match ids by keeping the text from " from Matches" up
        // to " order by". The statistics thus follow exactly the filters of the list, including
        // the unplayed one.
        QString ids = QStringLiteral("Select m.Match_ID") + select.mid(select.indexOf(QStringLiteral(" from Matches")));
        ids = ids.left(ids.indexOf(QStringLiteral(" order by")));
        // The order must be that of the placeholders in DaySelect: date, sport, then the bowls
        // type. A new parameter in the where clause needs its place here as well as in BindDay.
        QVariantList params{day, ctx.sport};
        if (ctx.sport == QuickSport::LawnBowls)
            params << QString(ctx.bowlsType);
        // Named parameters become positional in the order they appear.
        ReadStats(tr, ids, params, stats, ctx.sport == QuickSport::LawnBowls);
    }
    QList<TQuickRow> rows;
    db::Query q(tr, select);
    BindDay(q, day, ctx);
    if (onlyMatch > 0)
        q.setParam(QStringLiteral("MID"), onlyMatch);
    for (q.open(); !q.eof(); q.next()) {
        TQuickRow r = RowFromRecord(q);
        FillCells(q, ctx, stats, r);
        // Taken from the same record as the cells, so what a save later compares is what the user
        // was shown.
        r.asRead = ReadState(q);
        rows << r;
    }
    return rows;
}

// Runs an update of the row's match whose text ends "where Match_ID=?" with
// Params before that key: only while the match holds what the row read.
// Another user's change since, committed or not, throws RecordChangedError
// and nothing is written.
void WriteMatchAsRead(db::Transaction &tr, const QString &update, QVariantList params, const TQuickRow &row)
{
    const QString table = QStringLiteral("MATCHES");
    // A row without a full state has nothing to compare, for example after its match was found
    // gone. It is refused as changed, since a shorter list would also not fit the placeholders.
    if (row.asRead.size() != int(std::size(kStateColumns)))
        throw db::RecordChangedError(table);
    db::Query write(tr, update + StateCondition());
    // The values are bound in the order of the text: the caller's set values, the match key, then
    // the state columns of StateCondition.
    params << row.matchId;
    params += row.asRead;
    write.setParams(params);
    db::executeGuardedWrite(write, table);
}

// Locks the match for an action and checks that it still holds what the row
// read, in one statement.
void CheckRowAsRead(db::Transaction &tr, const TQuickRow &row)
{
    // Setting the key to itself changes no value but makes this transaction hold the row. The
    // forfeit updates that follow can therefore name the match by key alone, without repeating the
    // state condition.
    WriteMatchAsRead(tr, QStringLiteral("Update Matches set Match_ID=Match_ID where Match_ID=?"), {}, row);
}

// What an action needs of the match and its competition, read inside the action's own transaction
// rather than taken from the grid row, whose competition settings may be older. When found is
// false the other members keep their defaults.
struct MatchFacts
{
    bool found = false;
    int compId = 0, groupNo = -1, team1 = 0, team2 = 0, compStyle = 0, numRinks = 0, numRounds = 0, sportId = 0;
    int roundNo = 0;
    bool useSuperGoals = false;
    double superGoalPts = 0;
    // Kept as a variant so that NULL can be told from a stored flag: the writers set Imported to
    // 'F' only when it was NULL and leave an existing value alone.
    QVariant imported;
};

// Reads the fields by position, so the select list and the indexes below must change together. The
// inner join means a match without its competition also counts as not found.
MatchFacts ReadMatchFacts(db::Transaction &tr, int matchId)
{
    MatchFacts f;
    db::Query q(tr, "Select m.Comp_ID, m.GroupNo, m.Team_1, m.Team_2, c.CompStyle, c.Num_Rinks, c.Num_Rounds,"
                    " c.UseSuperGoals, c.SuperGoalPts, m.Imported, c.Sport_ID, m.RoundNo from Matches m join Comp c on"
                    " m.Comp_ID=c.Comp_ID where m.Match_ID=?");
    q.setParams({matchId});
    q.open();
    if (q.eof())
        return f;
    f.found = true;
    f.compId = q.asInt(0);
    f.groupNo = q.isNull(1) ? -1 : q.asInt(1);
    f.team1 = q.asInt(2);
    f.team2 = q.asInt(3);
    f.compStyle = q.asInt(4);
    f.numRinks = q.isNull(5) ? 0 : q.asInt(5);
    f.numRounds = q.isNull(6) ? 0 : q.asInt(6);
    f.useSuperGoals = IsTrueFlagText(q.asString(7));
    f.superGoalPts = q.asDouble(8);
    f.imported = q.asVariant(9);
    f.sportId = q.asInt(10);
    f.roundNo = q.asInt(11);
    return f;
}

// The period row of a side's statistics, made when missing.
void EnsureTeamStat(db::Transaction &tr, int matchId, int teamId, int period)
{
    // RDB$DATABASE is Firebird's one-row system table, so the select yields one row to insert, or
    // none when the period row already exists. The three ids are bound twice, once for the new row
    // and once for the test.
    db::exec(tr,
             "Insert into TeamStat (MatchID, TeamID, PeriodNo) Select ?, ?, ? from RDB$DATABASE where not exists"
             " (Select 1 from TeamStat where MatchID=? and TeamID=? and PeriodNo=?)",
             {matchId, teamId, period, matchId, teamId, period});
}

// Sets the given columns of one period row and leaves its others as they are. Columns and Values
// pair up by position. The column names become part of the SQL text, so they must be names fixed
// in the code; the values travel as parameters.
void SetTeamStats(db::Transaction &tr, int matchId, int teamId, int period, const QStringList &columns,
                  const QVariantList &values)
{
    // A bye or an unset side (id 0 or less) keeps no statistics, so callers can pass both sides
    // without testing them.
    if (teamId <= 0 || columns.isEmpty())
        return;
    EnsureTeamStat(tr, matchId, teamId, period);
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral("=?");
    QVariantList params = values;
    params << matchId << teamId << period;
    db::exec(tr, QStringLiteral("Update TeamStat Set ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" where MatchID=? and TeamID=? and PeriodNo=?"),
             params);
}

// The competition's last played round, its groups' and the group's.
void UpdateLastPlayedRound(db::Transaction &tr, int compId, int groupNo)
{
    // Without a group the competition's round is also copied to its CompGroups row of group -1;
    // with a group the round is worked out for that group first and then written to both tables.
    if (groupNo < 1) {
        const int r = MaxPlayedRound(tr, compId, -1);
        db::exec(tr, "Update Comp Set Last_Round_Played=? where Comp_ID=?", {r, compId});
        db::exec(tr, "Update CompGroups Set LastRoundPlayed=? where CompID=? and GroupNo=-1", {r, compId});
    } else {
        const int r = fixtures::GetGroupLastPlayedRound(tr, compId, groupNo);
        db::exec(tr, "Update CompGroups Set LastRoundPlayed=? where CompID=? and GroupNo=?", {r, compId, groupNo});
        db::exec(tr, "Update Comp Set Last_Round_Played=? where Comp_ID=?", {r, compId});
    }
}

// What follows a row's result (typed, a forfeit, or a forfeit undone) in its
// competition: the last played round, with a typed result the byes left alone
// in its round, and the ladder. The round is rebuilt, with the stored rounds
// after it, when it is complete (in a competition without groups only up to
// Num_Rounds) or a stored ladder already covers it; a knockout keeps no ladder.
enum class LoneByes { Process, Leave };
void FollowRowResult(db::Transaction &tr, const MatchFacts &f, int roundNo, LoneByes byes,
                     const QuickWaitFactory &wait, TQuickSaveResult &r)
{
    UpdateLastPlayedRound(tr, f.compId, f.groupNo);
    // Groups below 1 are brought to -1, the value the round and ladder functions are given for "no
    // group".
    const int g = f.groupNo >= 1 ? f.groupNo : -1;
    // This has to come before the completeness test below: once the round's last real match is
    // saved, playing its byes can be what completes it.
    if (byes == LoneByes::Process && RoundHasOnlyByesLeft(tr, f.compId, roundNo, g))
        r.byesProcessed = ProcessRoundByes(tr, f.compId, roundNo, g,
                                           [&](int matchId) { fixtures::ProcessBye(tr, matchId); });
    if (f.compStyle == 2)
        return;
    // With groups the test covers this group's matches alone. Without them a round past Num_Rounds
    // does not count as complete: with 10 rounds, a match in round 11 does not start a rebuild by
    // this rule.
    const bool complete = f.groupNo >= 1 ? IsRoundComplete(tr, f.compId, roundNo, f.groupNo)
                                         : roundNo <= f.numRounds && IsRoundComplete(tr, f.compId, roundNo, -1);
    TStatsModule &stats = StatsModule();
    // The stored ladder matters when a forfeit is undone: the round is then incomplete, yet a
    // ladder stored for it or a later round still counts the old result and must be rebuilt.
    if (!complete && !stats.HasStoredLadderFrom(tr, f.compId, roundNo, g))
        return;
    // Wait may be empty, as it is for forfeits, and may also return nothing; the rebuild then runs
    // without a window. The pointer holds the window until this function returns, so it stays up
    // during the rebuild.
    std::unique_ptr<WaitProgress> progress = wait ? wait() : nullptr;
    if (progress) {
        progress->setLine(0, QStringLiteral("Round completed. Rebuilding ladder...."));
        QString line = QStringLiteral("Round %1").arg(roundNo);
        if (f.groupNo > 0)
            line += QStringLiteral(" Group %1").arg(f.groupNo);
        progress->setLine(1, line);
    }
    stats.RebuildLadderOnward(tr, f.compId, roundNo, g);
    // Tells the caller that the ladder was rebuilt; the early returns above leave it as it was.
    r.roundRebuilt = true;
}

// Runs Work in Tr as one action; a failure rolls everything back and is
// reported in Result.Error with the action text. Inside a caller's action
// (a guard holds Tr) the caller commits; a failure marks that action failed.
template <class Work>
TQuickSaveResult RunQuickAction(db::Transaction &tr, const QString &where, Work &&work)
{
    TQuickSaveResult result;
    try {
        // Every quick entry action changes an existing match: the edit right.
        CheckWrite(NoArea, wkEdit);
        // Hand-built: the failure is told in the result, and a caller's action holding Tr commits.
        db::TransactionGuard guard(tr);
        // Work runs under the guard, so an exception leaves through the guard before a handler
        // below builds the message.
        work(tr, result);
        guard.commit();
        // Set after the commit, so a commit that fails does not report success.
        result.ok = true;
    } catch (const db::DbError &e) {
        // Work stores the new state as its last step. If the commit then fails, that state was
        // rolled back and must not reach the row as if it were in the database.
        result.asRead.clear();
        // Another user's change shows up in two ways: the guarded write finds the row different,
        // or the database reports a conflict between transactions. Both give the user the same
        // text, and changedByOther lets the caller tell this from other failures.
        if (dynamic_cast<const db::RecordChangedError *>(&e) || db::isConcurrentChange(e.gdsCode())) {
            result.changedByOther = true;
            result.error = db::RecordChangedError::text();
        } else {
            result.error = ErrorMessageText(e.message(), where);
        }
    } catch (const EPYCException &e) {
        // These messages are already written for the user, so they are shown without the action
        // text that database and runtime errors get.
        result.error = e.message();
    } catch (const std::runtime_error &e) {
        result.error = ErrorMessageText(QString::fromUtf8(e.what()), where);
    }
    return result;
}

// The match row and the statistics of a typed row.
void WriteRow(db::Transaction &tr, const TQuickContext &ctx, const TQuickRow &row, const MatchFacts &f)
{
    const TQuickCells &c = row.cells;
    const int sport = ctx.sport;
    const bool bowls = sport == QuickSport::LawnBowls;
    // Every cell is stored as it stands (the save refused whole-number cells
    // holding anything else before this).
    const double a1 = QuickDecimal(c[4]), b1 = QuickDecimal(c[5]), a2 = QuickDecimal(c[11]),
                 b2 = QuickDecimal(c[12]);
    // Not constant, unlike the values above: for bowls by sets the calculated result replaces the
    // typed score cells below, before the winner is decided.
    double score1 = QuickDecimal(c[QuickCol::Score1]), score2 = QuickDecimal(c[QuickCol::Score2]);

    // The column list and the values grow together through the lambda below, which keeps each
    // placeholder beside its value whichever branches run.
    QStringList sets;
    QVariantList params;
    const auto set = [&](const char *column, const QVariant &value) {
        sets << QString::fromLatin1(column) + QStringLiteral("=?");
        params << value;
    };
    if (sport == QuickSport::Baseball || sport == QuickSport::Softball) {
        set("Innings", a1);
        set("Innings_2", a2);
    }
    // Bowls by sets: the result comes from the set scores by the rule the
    // full entry scores them with, whatever the derived cells show (a row
    // the full entry saved shows its points there).
    const TBowlsSetScores setScores = QuickBowlsSetScores(c);
    const TBowlsSetResult bySets = bowls && ctx.bowlsType == QLatin1Char('S') ? CalcBowlsSetResult(setScores)
                                                                              : TBowlsSetResult{};
    // From here on the two scores are the points worked out from the sets, so the total, the
    // points and the winner all rest on the same numbers.
    if (bySets.written) {
        score1 = bySets.sets[0];
        score2 = bySets.sets[1];
    }
    // Bowls and cricket keep the result in the total points columns, the other sports in the score
    // columns. FillCells reads cricket back from the same place.
    if (bowls || sport == QuickSport::Cricket) {
        set("Team1_Total_Pts", score1);
        set("Team2_Total_Pts", score2);
    } else {
        set("Team_1_Score", score1);
        set("Team_2_Score", score2);
    }
    // With a calculated set result, the score, points and sets won all come from the calculation.
    // Otherwise bowls takes its score from cells 8 and 15, which SaveMatchResult has checked are
    // filled.
    if (bySets.written) {
        set("Team_1_Score", bySets.score[0]);
        set("Team_2_Score", bySets.score[1]);
        set("Team1_Points", score1);
        set("Team2_Points", score2);
        set("Team1_Bowling_Pts", bySets.setsWon[0]);
        set("Team2_Bowling_Pts", bySets.setsWon[1]);
    } else if (bowls) {
        set("Team_1_Score", QuickDecimal(c[8]));
        set("Team_2_Score", QuickDecimal(c[15]));
        // Set matches without a calculated result still store points, taken from the score cells;
        // rinks matches leave the points columns alone.
        if (ctx.bowlsType == QLatin1Char('S')) {
            set("Team1_Points", score1);
            set("Team2_Points", score2);
        }
    }
    set("Winner", score1 > score2 ? f.team1 : score2 > score1 ? f.team2 : 0);
    set("Played", QStringLiteral("T"));
    // Marks the result as entered here unless the match already carries an import flag, which is
    // kept.
    if (f.imported.isNull())
        set("Imported", QStringLiteral("F"));
    // The match row is written before any statistics. If it no longer holds what was read this
    // throws, and no statistics row is touched.
    WriteMatchAsRead(tr, QStringLiteral("Update Matches Set ") + sets.join(QLatin1Char(',')) +
                             QStringLiteral(" where Match_ID=?"),
                     params, row);

    // The sides come from the facts just read. They agree with the row's sides, because Team_1 and
    // Team_2 are among the state columns the update above compared.
    const int teams[2] = {f.team1, f.team2};
    const double as[2] = {a1, a2}, bs[2] = {b1, b2}, scores[2] = {score1, score2};
    if (bowls && ctx.bowlsType == QLatin1Char('R')) {
        const int n = f.numRinks;
        double rinks[2][4];
        for (int s = 0; s < 2; ++s) {
            const int base = s == 0 ? 4 : 11;
            rinks[s][0] = QuickDecimal(c[base]);
            rinks[s][1] = QuickDecimal(c[base + 1]);
            rinks[s][2] = QuickDecimal(c[base + 2]);
            rinks[s][3] = QuickDecimal(c[base + 3]);
        }
        int won[2] = {0, 0}, lost[2] = {0, 0}, tied[2] = {0, 0};
        for (int k = 0; k < 4; ++k) {
            // Rink 1 counts whatever Num_Rinks says; a further rink counts only if the competition
            // has that many. With 3 rinks, k = 2 passes (3 < 3 is false) and k = 3 is skipped (3 <
            // 4).
            if (k > 0 && n < k + 1)
                continue;
            if (rinks[0][k] > rinks[1][k]) {
                ++won[0];
                ++lost[1];
            } else if (rinks[0][k] < rinks[1][k]) {
                ++lost[0];
                ++won[1];
            } else {
                // Equal scores tie the rink for both sides, and that includes a rink left at 0-0.
                ++tied[0];
                ++tied[1];
            }
        }
        for (int s = 0; s < 2; ++s) {
            if (teams[s] <= 0)
                continue;
            const int base = s == 0 ? 4 : 11;
            QVariantList values{rinks[s][0]};
            // Rinks the competition does not have are stored as NULL, not 0. With 2 rinks, Rink_2
            // gets its value (2 > 1) while Rink_3 and Rink_4 get NULL.
            for (int k = 1; k < 4; ++k)
                values << (n > k ? QVariant(rinks[s][k]) : QVariant());
            // The aggregate is stored as the cell holds it and is not added up from the rinks
            // here. The order of the values follows the column list of the statement, with the two
            // key columns last.
            values << QuickDecimal(c[base + 4]) << won[s] << lost[s] << tied[s] << row.matchId << teams[s];
            // Firebird updates the row that matches on match and team, or inserts one when there
            // is none, so saving a result again does not add a second row.
            db::exec(tr,
                     "Update or Insert into TeamStatBowls (Rink_1, Rink_2, Rink_3, Rink_4, Aggregate, Rinks_Won,"
                     " Rinks_Lost, Rinks_Tied, Match_ID, Team_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                     " matching (Match_ID, Team_ID)",
                     values);
        }
    } else if (bowls) {
        // Whole numbers, as read for the result (the save refused anything else).
        for (int s = 0; s < 2; ++s)
            SetTeamStats(tr, row.matchId, teams[s], 0, {"Stat28", "Stat29", "Stat30"},
                         {setScores.value[s][0], setScores.value[s][1],
                          setScores.entered[s][2] ? QVariant(setScores.value[s][2]) : QVariant()});
    } else if (sport == QuickSport::Basketball && ctx.basketballQuarters) {
        // Period 0 takes the side's final score and periods 1 to 4 the quarters. The total is the
        // typed score, so it need not equal the sum of the quarters.
        for (int s = 0; s < 2; ++s) {
            const int base = s == 0 ? 4 : 11;
            SetTeamStats(tr, row.matchId, teams[s], 0, {"Stat21"}, {scores[s]});
            SetTeamStats(tr, row.matchId, teams[s], 1, {"Stat21"}, {as[s]});
            SetTeamStats(tr, row.matchId, teams[s], 2, {"Stat21"}, {bs[s]});
            SetTeamStats(tr, row.matchId, teams[s], 3, {"Stat21"}, {QuickDecimal(c[base + 2])});
            SetTeamStats(tr, row.matchId, teams[s], 4, {"Stat21"}, {QuickDecimal(c[base + 3])});
        }
    } else if (sport == QuickSport::Football) {
        for (int s = 0; s < 2; ++s) {
            const int base = s == 0 ? 4 : 11;
            const int goals = int(as[s]), behinds = int(bs[s]);
            // Super goals count only if the competition uses them now; otherwise they are 0
            // whatever the cell shows, and Stat16 is left out of the update below.
            const int superGoals = f.useSuperGoals ? QuickWholeNumber(c[base + 2]) : 0;
            const TFootballScore fs = FootballScoreText(goals, behinds, superGoals, f.useSuperGoals, f.superGoalPts);
            if (f.useSuperGoals)
                SetTeamStats(tr, row.matchId, teams[s], 0, {"Stat7", "Stat8", "Stat16", "Stat44"},
                             {goals, behinds, superGoals, fs.text});
            else
                SetTeamStats(tr, row.matchId, teams[s], 0, {"Stat7", "Stat8", "Stat44"}, {goals, behinds, fs.text});
        }
    } else if (sport == QuickSport::Volleyball || sport == QuickSport::BeachVolleyball) {
        // Both sums are needed before either side is written, because each side also stores its
        // opponent's points.
        double sums[2] = {0, 0};
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 5; ++k)
                sums[s] += QuickDecimal(c[(s == 0 ? 4 : 11) + k]);
        for (int s = 0; s < 2; ++s) {
            const int base = s == 0 ? 4 : 11;
            // A set not played stays empty: a stored 0-0 would count as a drawn set.
            QStringList columns{"Stat1", "Stat2"};
            QVariantList values{QuickCellValue(c[base]), QuickCellValue(c[base + 1])};
            // The first two sets are written in any case, sets 3 to 5 only when their cell has
            // text. The set number is the offset plus 1, so offset 2 goes to Stat3.
            for (int k = 2; k < 5; ++k)
                if (!c[base + k].trimmed().isEmpty()) {
                    columns << QStringLiteral("Stat%1").arg(k + 1);
                    values << QuickDecimal(c[base + k]);
                }
            columns << "Stat6" << "Stat7";
            // Own points go to Stat6 and the opponent's to Stat7. Sets of 25, 25, 25 against 20,
            // 18, 22 give side 1 75 and 60, and side 2 60 and 75.
            values << sums[s] << sums[1 - s];
            SetTeamStats(tr, row.matchId, teams[s], 0, columns, values);
        }
    }
}

QString SidesText(const TQuickRow &row)
{
    return row.cells[QuickCol::Team1] + QStringLiteral(" v ") + row.cells[QuickCol::Team2];
}

} // namespace

QList<QDate> LoadQuickEntryDates(db::Connection &conn)
{
    QList<QDate> dates;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // A side id of 0 is a match whose side is not yet known, so it does not make its day
        // selectable; byes have negative ids and pass. Recstatus is tested on the match but not on
        // the competition.
        db::Query q(tr, "Select distinct m.Match_Date from Matches m Join Comp c on m.Comp_ID=c.Comp_ID and"
                        " c.HasResults='T' and (c.CompetitorType=1 or (c.CompetitorType=2 and c.CompStyle=3))"
                        " where m.Recstatus=1 and m.Team_1<>0 and m.Team_2<>0 order by m.Match_Date");
        for (q.open(); !q.eof(); q.next())
            if (!q.isNull(0) && q.asDate(0).isValid())
                dates << q.asDate(0);
        return dates;
    });
}

// Reads the per-day counts. The fields are taken by position, so the column order of GamesbyDay
// matters, and the descending order by its first column is what QuickEntryDayToChoose relies on.
QList<TMatchDayCount> LoadMatchDayCounts(db::Connection &conn)
{
    QList<TMatchDayCount> days;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select * from GamesbyDay order by 1 desc"));
        for (q.open(); !q.eof(); q.next())
            days.append({q.asDate(0), q.asInt(1), q.asInt(2)});
        return days;
    });
}

// Picks the index of the day to open, from a list ordered newest first; -1 when it is empty. With
// today the 10th and days 15th (2 unplayed), 8th (0) and 1st (3), the search starts at the 8th and
// moves on to the 15th, so index 0 is chosen.
int QuickEntryDayToChoose(const QList<TMatchDayCount> &days, const QDate &today)
{
    if (days.isEmpty())
        return -1;
    // Newest first: the nearest day not after today, else the oldest.
    int from = days.size() - 1;
    // In a newest-first list the first day that is not after today is also the nearest one. If all
    // days lie ahead, the start stays at the last index, the oldest day.
    for (int i = 0; i < days.size(); ++i)
        if (days[i].day <= today) {
            from = i;
            break;
        }
    // Counting down moves towards newer days, so older days with unplayed matches are not offered.
    for (int i = from; i >= 0; --i)
        if (days[i].unplayed > 0)
            return i;
    // Nothing is left to play from the starting day on, so that day itself is opened.
    return from;
}

QList<QPair<int, QString>> LoadQuickEntrySports(db::Connection &conn, const QDate &day)
{
    QList<QPair<int, QString>> sports;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // A join can meet the same sport many times, once for each competition, hence the
        // distinct.
        db::Query q(tr, "Select distinct c.Sport_ID, s.Name from Comp c join Sports s on c.Sport_ID=s.ID where"
                        " c.Comp_ID in (Select Comp_ID from Matches where Recstatus=1 and Match_Date=?)");
        q.setParams({day});
        for (q.open(); !q.eof(); q.next())
            sports << qMakePair(q.asInt(0), q.asString(1));
        return sports;
    });
}

// Counts the day's set matches and rinks matches, played ones included. The conditions repeat
// those DaySelect applies to lawn bowls, so a change to one must be made in the other for the
// counts to agree with the rows listed.
TBowlsStyleCounts CountBowlsStyles(db::Connection &conn, const QDate &day)
{
    TBowlsStyleCounts counts;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        const QString sql = QStringLiteral(
            "Select count(m.Match_ID) from Matches m join Comp c on m.Comp_ID=c.Comp_ID and c.Recstatus in (0,1)"
            " where m.Match_Date=? and m.Recstatus=1 and c.ScoreStyle=? and c.Sport_ID=3 and c.HasResults='T'"
            " and (c.CompetitorType=1 or (c.CompetitorType=2 and c.CompStyle=3))");
        counts.sets = db::scalar(tr, sql, {day, QStringLiteral("S")}).toInt();
        counts.rinks = db::scalar(tr, sql, {day, QStringLiteral("R")}).toInt();
        return counts;
    });
}

// Loads the grid for a day and works out from its rows which optional columns are in use. One
// match with super goals is enough for their columns, and the rinks follow the largest
// competition: rows with 2 and 4 rinks give 4.
TQuickDay LoadQuickEntryDay(db::Connection &conn, const QDate &day, const TQuickContext &ctx, bool unplayedOnly)
{
    TQuickDay d;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        d.rows = ReadRows(tr, day, ctx, unplayedOnly, 0);
        for (const TQuickRow &r : d.rows) {
            if (ctx.sport == QuickSport::Football && r.facts.useSuperGoals)
                d.superGoalsInUse = true;
            if (ctx.sport == QuickSport::LawnBowls && ctx.bowlsType == QLatin1Char('R'))
                d.maxRinks = std::max(d.maxRinks, r.facts.numRinks);
        }
        return d;
    });
}

// Reads one row afresh, its state included, so that it can be saved again after another user's
// change. The unplayed filter is off, since the match may have been played meanwhile. False means
// the match no longer fits the day or context; Row is then left unchanged.
bool ReloadQuickRow(db::Connection &conn, const QDate &day, const TQuickContext &ctx, TQuickRow &row)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        const QList<TQuickRow> rows = ReadRows(tr, day, ctx, false, row.matchId);
        if (rows.isEmpty())
            return false;
        row = rows.first();
        return true;
    });
}

TQuickSaveResult SaveMatchResult(db::Transaction &tr, const TQuickContext &ctx, const TQuickRow &row,
                                 const QuickWaitFactory &wait)
{
    // A score that is no whole number first: it is why nothing else could be worked out.
    if (const QString refusal = QuickWholeNumberRefusal(ctx, row.cells); !refusal.isEmpty()) {
        // The refusal comes before the transaction is used, so the match is neither read nor
        // locked.
        TQuickSaveResult refused;
        refused.error = QStringLiteral("The result of %1 was not saved.\n").arg(SidesText(row)) + refusal;
        return refused;
    }

    // A bowls side's aggregate or set points must be there before anything
    // is written.
    if (ctx.sport == QuickSport::LawnBowls)
        for (int column : {8, 15})
            if (row.cells[column].trimmed().isEmpty()) {
                // Cell 8 belongs to side 1 and cell 15 to side 2; an empty one would otherwise be
                // stored as a number. The message names the first side found without its value.
                TQuickSaveResult refused;
                refused.error = QStringLiteral("The match %1 has no %2 for %3; enter its scores before saving.")
                                    .arg(SidesText(row),
                                         ctx.bowlsType == QLatin1Char('S') ? QStringLiteral("set points")
                                                                           : QStringLiteral("aggregate"),
                                         row.cells[column == 8 ? QuickCol::Team1 : QuickCol::Team2]);
                return refused;
            }

    TQuickSaveResult result = RunQuickAction(tr, QStringLiteral("updating match data"), [&](db::Transaction &tr,
                                                                                            TQuickSaveResult &r) {
        // The match row's update checks that it still holds what was read.
        const MatchFacts f = ReadMatchFacts(tr, row.matchId);
        // A match deleted since it was read is reported in the same way as one another user has
        // changed.
        if (!f.found)
            throw db::RecordChangedError(QStringLiteral("MATCHES"));
        WriteRow(tr, ctx, row, f);
        // The two follow-up calls work from the stored match, so they come after WriteRow. The
        // facts read before the write still hold for them, because the write changes neither the
        // competition nor the group or sides.
        FollowMatchResult(tr, row.matchId);
        FollowRowResult(tr, f, row.roundNo, LoneByes::Process, wait, r);
        // Read last, so that it also includes whatever the follow-up steps wrote to the match. The
        // caller puts it in the row, or the next save of that row would be refused as changed.
        r.asRead = StateNow(tr, row.matchId);
    });
    if (!result.ok)
        result.error = QStringLiteral("The result of %1 was not saved.\n").arg(SidesText(row)) + result.error;
    return result;
}

namespace {

// The row as shown, when the action is the grid's: checked before the work,
// and its state read again after it.
struct Shown
{
    // Both pointers are null when the action is called by match id alone. They refer to the
    // caller's objects, which must outlive the action.
    const TQuickContext *ctx = nullptr;
    const TQuickRow *row = nullptr;
};

// Wraps a forfeit or its undoing in RunQuickAction. With a shown row, the check runs first, so
// Work starts on a match that holds what the user saw and is locked for the rest of the
// transaction; without one there is no comparison and no state is returned.
template <class Work>
TQuickSaveResult RunRowAction(db::Transaction &tr, const QString &where, const Shown &shown, Work &&work)
{
    return RunQuickAction(tr, where, [&](db::Transaction &tr, TQuickSaveResult &r) {
        if (shown.row)
            CheckRowAsRead(tr, *shown.row);
        work(tr, r);
        if (shown.row)
            r.asRead = StateNow(tr, shown.row->matchId);
    });
}

// Kind names who forfeits: 1 is side 1, so side 2 wins; 2 is side 2, so side 1 wins; any other
// value has no winner.
TQuickSaveResult Forfeit(db::Transaction &tr, int kind, int matchId, int compId, const Shown &shown)
{
    const auto where = QStringLiteral("updating forfeit data");
    return RunRowAction(tr, where, shown, [&](db::Transaction &tr, TQuickSaveResult &r) {
        const QVariant forWin = db::scalar(tr, "Select Forfeit_Win_For from Comp where Comp_ID=?", {compId});
        const QVariant forAgainst = db::scalar(tr, "Select Forfeit_Win_Agst from Comp where Comp_ID=?", {compId});
        // A competition without forfeit scores has NULL here, which becomes 0.
        const int win = forWin.toInt(), against = forAgainst.toInt();
        const MatchFacts f = ReadMatchFacts(tr, matchId);
        if (f.found) {
            QStringList sets;
            QVariantList params;
            // Cricket gets the forfeit and played flags alone; its scores and winner are left as
            // they are.
            if (f.sportId != QuickSport::Cricket) {
                // With 10 for and 0 against, kind 1 gives 0 to side 1 and 10 to side 2, with side
                // 2 as the winner. A double forfeit gives both sides the score against and winner
                // 0.
                const int s1 = kind == 2 ? win : against;
                const int s2 = kind == 1 ? win : against;
                const int winner = kind == 1 ? f.team2 : kind == 2 ? f.team1 : 0;
                sets << "Team_1_Score=?" << "Team_2_Score=?" << "Winner=?";
                params << s1 << s2 << winner;
            }
            // Goals and behinds typed before the forfeit are set to 0, so that they do not stand
            // beside a forfeit score.
            if (f.sportId == QuickSport::Football)
                for (int team : {f.team1, f.team2})
                    SetTeamStats(tr, matchId, team, 0, {"Stat7", "Stat8"}, {0, 0});
            sets << "Forfeit='T'" << "Played='T'";
            if (f.imported.isNull())
                sets << "Imported='F'";
            params << matchId;
            db::exec(tr, QStringLiteral("Update Matches Set ") + sets.join(QLatin1Char(',')) +
                             QStringLiteral(" where Match_ID=?"),
                     params);
            FollowMatchResult(tr, matchId);
            // The byes of the round are left alone and no progress window is shown, though the
            // ladder can still be rebuilt.
            FollowRowResult(tr, f, f.roundNo, LoneByes::Leave, {}, r);
        }
    });
}

// Forfeit of a bowls match by sets, where the winner receives the round's average winning score.
// Kinds 1 and 2 are as in Forfeit, and 3 is a double forfeit. Asked, which may be null, becomes
// true only after the user has said Yes.
TQuickSaveResult BowlsSetsForfeit(db::Transaction &tr, int kind, int matchId, bool *asked, const Shown &shown)
{
    if (asked)
        *asked = false;
    int avg = -1;
    // This runs before RunRowAction, so its database errors have to be turned into a result here.
    try {
        avg = RoundAverageScore(tr, false, matchId);
    } catch (const db::DbError &e) {
        TQuickSaveResult failed;
        failed.error = ErrorMessageText(e.message(), QStringLiteral("updating forfeit data"));
        return failed;
    }
    // -1 means there is no average yet. A double forfeit goes ahead all the same, because neither
    // side is given a score.
    if (avg == -1 && kind != 3) {
        TQuickSaveResult refused;
        refused.error = QStringLiteral("Not all games in this round are complete, no forfeit score can be allocated");
        return refused;
    }
    // The question is put before the action starts, so the action does not hold the match row
    // locked while the user decides.
    if (!ui::dialogs().confirm(QStringLiteral("Do you wish to update set scores with the average winning score for "
                                              "this round? Any existing set data will be lost."),
                               ui::Icon::Warning)) {
        TQuickSaveResult unchanged;
        // No is not a failure: the result is ok with nothing written, and the state the row
        // already had is handed back so that the row can still be saved. Asked stays false, which
        // lets the caller tell this from a forfeit that was made.
        unchanged.ok = true;
        if (shown.row)
            unchanged.asRead = shown.row->asRead;
        return unchanged;
    }
    if (asked)
        *asked = true;
    // For a double forfeit the average can be -1, which must not be stored as a score.
    const int score = std::max(avg, 0);
    // The average is shared over two sets without losing a point: 21 gives 10 and 11, and 20 gives
    // 10 and 10.
    const int half = score / 2, rest = score - half;
    const auto where = QStringLiteral("updating forfeit data");
    return RunRowAction(tr, where, shown, [&](db::Transaction &tr, TQuickSaveResult &r) {
        const MatchFacts f = ReadMatchFacts(tr, matchId);
        if (!f.found)
            throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
        // The winner's sets hold the average; the loser's and a double forfeit's are 0.
        const bool homeWins = kind == 2, awayWins = kind == 1;
        // The third set is cleared to NULL, not 0, as it was not played; any set scores entered
        // before are overwritten.
        SetTeamStats(tr, matchId, f.team1, 0, {"Stat28", "Stat29", "Stat30"},
                     {homeWins ? half : 0, homeWins ? rest : 0, QVariant()});
        SetTeamStats(tr, matchId, f.team2, 0, {"Stat28", "Stat29", "Stat30"},
                     {awayWins ? half : 0, awayWins ? rest : 0, QVariant()});
        const int winner = homeWins ? f.team1 : awayWins ? f.team2 : 0;
        // The sets won, as the full entry's forfeit stores them (the ladder counts them).
        const int home[3] = {homeWins ? half : 0, homeWins ? rest : 0, 0};
        const int away[3] = {awayWins ? half : 0, awayWins ? rest : 0, 0};
        const TBowlsSetResult sets = CalcBowlsSetResult(home, away);
        // The order follows the placeholders of the statement below: winner, the two scores, the
        // two points with 2 for the winner, and the two counts of sets won. The match key is added
        // last.
        QVariantList params{winner,           homeWins ? score : 0, awayWins ? score : 0, homeWins ? 2 : 0,
                            awayWins ? 2 : 0, sets.setsWon[0],      sets.setsWon[1]};
        QString sql = QStringLiteral("Update Matches Set Forfeit='T', Played='T', Winner=?, Team_1_Score=?,"
                                     " Team_2_Score=?, Team1_Points=?, Team2_Points=?, Team1_Bowling_Pts=?,"
                                     " Team2_Bowling_Pts=?");
        if (f.imported.isNull())
            sql += QStringLiteral(", Imported='F'");
        params << matchId;
        db::exec(tr, sql + QStringLiteral(" where Match_ID=?"), params);
        FollowMatchResult(tr, matchId);
        FollowRowResult(tr, f, f.roundNo, LoneByes::Leave, {}, r);
    });
}

// Takes a forfeit back, leaving the match unplayed. The steps run in one action: the match is
// cleared, its follow-up runs, surplus ladder rows are removed, and then rounds and ladder are
// brought up to date.
TQuickSaveResult Undo(db::Transaction &tr, int matchId, const Shown &shown)
{
    const auto where = QStringLiteral("updating forfeit data");
    return RunRowAction(tr, where, shown, [&](db::Transaction &tr, TQuickSaveResult &r) {
        const MatchFacts f = ReadMatchFacts(tr, matchId);
        if (!f.found)
            throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
        db::exec(tr,
                 "Update Matches Set Forfeit='F', Played='F', Team_1_Score=Null, Team_2_Score=Null, Team1_Points=Null,"
                 " Team2_Points=Null, Winner=Null where Match_ID=?",
                 {matchId});
        // An unplayed match has no ladder points (unless they were set by hand).
        db::exec(tr,
                 "Update Matches Set Team_1_Ladder_Pts=Null, Team_2_Ladder_Pts=Null where Match_ID=? and"
                 " Coalesce(Ladder_Pts_Locked,'F')<>'T'",
                 {matchId});
        // Has to follow the two updates above, so that it works from the match as unplayed.
        FollowMatchResult(tr, matchId);
        // Ladder rows after the new last played round go; the stored rounds
        // from this one on follow.
        if (f.compStyle != 2)
            fixtures::DeleteLaddersAfterLastPlayedRound(tr, f.compId, f.groupNo);
        // The round now has an unplayed match, so a rebuild depends on whether a stored ladder
        // reaches this round or a later one. The facts read before the update can still be used,
        // since undoing leaves the competition, group and round as they were.
        FollowRowResult(tr, f, f.roundNo, LoneByes::Leave, {}, r);
    });
}

} // namespace

// By match id alone: the forfeit is written whatever the match holds now, and the result carries
// no new state.
TQuickSaveResult ApplyForfeit(db::Transaction &tr, int kind, int matchId, int compId)
{
    return Forfeit(tr, kind, matchId, compId, {});
}

// For a grid row: the forfeit is refused if the match has changed since Shown was read, and the
// result carries the state for the row's next save.
TQuickSaveResult ApplyForfeit(db::Transaction &tr, const TQuickContext &ctx, int kind, const TQuickRow &shown)
{
    return Forfeit(tr, kind, shown.matchId, shown.compId, {&ctx, &shown});
}

// By match id alone, without a comparison to a shown row; the confirmation is still put to the
// user.
TQuickSaveResult ApplyBowlsSetsForfeit(db::Transaction &tr, int kind, int matchId, bool *asked)
{
    return BowlsSetsForfeit(tr, kind, matchId, asked, {});
}

// The grid's variant takes the match from Shown and compares it after the user has confirmed, so a
// change made while the question was open is noticed too.
TQuickSaveResult ApplyBowlsSetsForfeit(db::Transaction &tr, const TQuickContext &ctx, int kind,
                                       const TQuickRow &shown, bool *asked)
{
    return BowlsSetsForfeit(tr, kind, shown.matchId, asked, {&ctx, &shown});
}

TQuickSaveResult UndoForfeit(db::Transaction &tr, int matchId)
{
    return Undo(tr, matchId, {});
}

// The grid's variant: the match is cleared only while it still holds what Shown read.
TQuickSaveResult UndoForfeit(db::Transaction &tr, const TQuickContext &ctx, const TQuickRow &shown)
{
    return Undo(tr, shown.matchId, {&ctx, &shown});
}

// The overloads over a connection open a transaction for the one call, and the guard in
// RunQuickAction commits it. To combine an action with other writes, use the overloads that take a
// transaction.
TQuickSaveResult SaveMatchResult(db::Connection &conn, const TQuickContext &ctx, const TQuickRow &row,
                                 const QuickWaitFactory &wait)
{
    db::Transaction tr(conn);
    return SaveMatchResult(tr, ctx, row, wait);
}

TQuickSaveResult ApplyForfeit(db::Connection &conn, int kind, int matchId, int compId)
{
    db::Transaction tr(conn);
    return ApplyForfeit(tr, kind, matchId, compId);
}

TQuickSaveResult ApplyBowlsSetsForfeit(db::Connection &conn, int kind, int matchId, bool *asked)
{
    db::Transaction tr(conn);
    return ApplyBowlsSetsForfeit(tr, kind, matchId, asked);
}

TQuickSaveResult UndoForfeit(db::Connection &conn, int matchId)
{
    db::Transaction tr(conn);
    return UndoForfeit(tr, matchId);
}

TQuickSaveResult ApplyForfeit(db::Connection &conn, const TQuickContext &ctx, int kind, const TQuickRow &shown)
{
    db::Transaction tr(conn);
    return ApplyForfeit(tr, ctx, kind, shown);
}

// The transaction is opened before the question is put, so it stays open while the user decides,
// although the match is not yet locked by the forfeit.
TQuickSaveResult ApplyBowlsSetsForfeit(db::Connection &conn, const TQuickContext &ctx, int kind,
                                       const TQuickRow &shown, bool *asked)
{
    db::Transaction tr(conn);
    return ApplyBowlsSetsForfeit(tr, ctx, kind, shown, asked);
}

TQuickSaveResult UndoForfeit(db::Connection &conn, const TQuickContext &ctx, const TQuickRow &shown)
{
    db::Transaction tr(conn);
    return UndoForfeit(tr, ctx, shown);
}

} // namespace pennant::results
