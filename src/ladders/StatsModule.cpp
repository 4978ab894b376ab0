/*
 * Builds the stored ladder of a competition round by round in Ladders2 and offers this, with
 * related season tasks, through one module object. A rebuild deletes the round's rows, seeds a row
 * per team, adds matches and adjustments, inserts the rows, and then lets SQL compute the
 * template's fields and the positions on what was stored. A round can start from earlier stored
 * rows, so rounds have to be built in ascending order. A Session shares statements and template
 * facts between the rounds of one call, and a RebuildContext holds the state of a single round.
 */
#include "ladders/StatsModule.h"
#include "fixtures/DrawDriver.h"

#include "ladders/ByesForfeitsAdjustment.h"
#include "ladders/LadderSQL.h"
#include "ladders/PlayerContracts.h"
#include "ladders/PercCalc.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pennant {

// ------------------------------------------------------------------ helpers

TFormGuide ComputeFormGuide(const QString &wdlRecord, QChar rule, int seededStreak)
{
    // The record reads from oldest to newest, one letter a match. "WWBLW" gives Last5 "WWBLW" with
    // the bye kept, while streak and counts work on "WWLW": streak 1, three wins, one loss.
    TFormGuide g;
    const QString r = wdlRecord.trimmed();
    g.Last5 = r.right(5);
    QString results = r;
    results.remove(QLatin1Char('B'));
    // A record that is empty or holds only byes has no result to count from, so the streak handed
    // in stays.
    g.Streak = seededStreak;
    if (!results.isEmpty()) {
        const QChar c = results.back();
        // The letters that continue the streak. Under rule 'N' draws and wins run together, so
        // "LWDW" is a streak of 3; under another rule the same record gives 1. There a last D
        // leaves the set empty and the streak is 0.
        QString set;
        if (rule == QLatin1Char('N')) {
            if (c == QLatin1Char('D') || c == QLatin1Char('W'))
                set = QStringLiteral("DW");
            else if (c == QLatin1Char('L'))
                set = QStringLiteral("L");
        } else {
            if (c == QLatin1Char('L'))
                set = QStringLiteral("L");
            else if (c == QLatin1Char('W'))
                set = QStringLiteral("W");
        }
        int run = 0;
        for (int i = results.size() - 1; i >= 0 && !set.isEmpty() && set.contains(results[i]); --i)
            ++run;
        // Losing runs are stored as negative numbers: "WLL" gives -2.
        g.Streak = (c == QLatin1Char('D') || c == QLatin1Char('W')) ? run : -run;
    }
    // Taken from the record without byes, so it may reach further back than Last5. "WLBBWDW" has
    // Last5 "BBWDW", but the counts come from "WLWDW": three wins, one loss, one draw. A letter
    // other than W and L counts as a draw.
    const QString last = results.right(5);
    for (QChar ch : last) {
        if (ch == QLatin1Char('W'))
            ++g.Last5Wins;
        else if (ch == QLatin1Char('L'))
            ++g.Last5Losses;
        else
            ++g.Last5Draws;
    }
    return g;
}

namespace {

// Rows written by one update of the calculated columns and the positions.
constexpr int kRowsPerUpdate = 64;

struct CalcField
{
    // The column is kept trimmed and in upper case, to be compared with the column names of the
    // database. The formula is SQL text.
    QString column, formula;
};

// What one call of the module works with: its run (the transaction and the
// statements, prepared once and run again for every round and row) and the
// template facts it has read. Lives as long as the call.
struct Session
{
    explicit Session(db::Run &r) : run(r), tr(r.tr) {}
    db::Run &run;
    db::Transaction &tr;
    // Statements are looked up by their text, so code that wants to share one has to build exactly
    // the same string each time. This is why values go in as parameters.
    db::Query &q(const QString &sql) { return run(sql); }
    QHash<int, QList<CalcField>> calcFields;        // by template
    QHash<QPair<int, int>, QString> positionSql;     // by template and selector
    // The teams with a counted match up to the round last rebuilt, by
    // competition and group: the next round adds its own matches to them.
    QHash<QPair<int, int>, QPair<int, QSet<int>>> countedTeams;
};

bool isT(const db::Query &q, const char *name)
{
    // Trimmed first, because a fixed-width character column comes back padded with blanks and
    // would not equal "T".
    return q.asString(name).trimmed() == QLatin1String("T");
}

// The sums of TSTAT1..12 per team for a round of a group: the whole-match
// statistics rows (period 0) of every counted match of the phase up to the round.
QHash<int, std::array<double, 12>> teamStatSums(Session &ss, int compId, int roundNo, int groupNo,
                                                bool *hasStatement)
{
    // The sums cover the whole phase and not just one group: for group 5 the matches of groups 1
    // to 99 count, for group 103 those of 101 to 999. The group number never enters the text, so
    // all groups of a phase share one statement.
    QHash<int, std::array<double, 12>> sums;
    QString groups;
    if (groupNo == -1)
        groups = QStringLiteral("m.GroupNo=-1");
    else if (groupNo >= 0 && groupNo <= 99)
        groups = QStringLiteral("m.GroupNo Between 1 and 99");
    else if (groupNo >= 100 && groupNo <= 999)
        groups = QStringLiteral("m.GroupNo Between 101 and 999");
    *hasStatement = !groups.isEmpty();
    // A group number outside the three ranges has no statement. The empty result then reads as
    // zero for each team, and hasStatement tells the caller why.
    if (groups.isEmpty())
        return sums;
    QString sql = QStringLiteral("select t.teamid");
    for (int n = 1; n <= 12; ++n)
        sql += QStringLiteral(",sum(t.stat%1)").arg(n);
    sql += QStringLiteral(" from teamstat t join matches m on (t.teamid=m.team_1 or t.teamid=m.team_2) and "
                          "m.match_id=t.matchid where m.Include_in_Stats='T' and m.Recstatus=1 and ") +
           groups + QStringLiteral(" and m.Comp_ID=:CompID and m.RoundNo<=:RoundNo and t.PeriodNo=0 group by t.teamid");
    db::Query &q = ss.q(sql);
    q.setParam("CompID", compId);
    q.setParam("RoundNo", roundNo);
    for (q.open(); !q.eof(); q.next()) {
        // Column 0 is the team, so the sum of stat n stands in column n and goes to index n-1. A
        // null sum, from rows without a value, counts as 0.
        std::array<double, 12> a{};
        for (int n = 0; n < 12; ++n)
            a[n] = q.isNull(n + 1) ? 0.0 : q.asDouble(n + 1);
        sums.insert(q.asInt(0), a);
    }
    return sums;
}

using MatchRec = TLadderMatch;

using MatchTeam = QPair<int, int>;

// Everything one rebuild of one round of one group works on.
struct RebuildContext
{
    Session &ss;
    db::Transaction &tr;
    TLadderSettings s;
    int compId = 0, roundNo = 0, groupNo = 0;
    // May be false although the caller asked for an incremental rebuild: rebuildRound clears it
    // when the round still has unplayed matches.
    bool onlyThisRound = false;

    QHash<int, QString> groupCompetitors;     // current competitors of the group -> LadderRecordHidden
    QSet<int> teamsWithRoundMatch;            // teams with a current match in this round and group
    QHash<int, TLadderRow> sourceRows;        // incremental: each team's latest earlier row
    bool sourceRowsOfRoundBefore = false;     // only the round before's rows read so far
    // A std::map keeps references to its rows valid while others are added, which the reference
    // returned by row() relies on. It also makes the rows go out in team order.
    std::map<int, TLadderRow> rows;           // the rows being built, by team
    QHash<int, int> seededFromRound;          // round of the row a team's row was seeded from (0: none)
    // Keyed by match and team, and filled only for sport 7. The rink results below are filled only
    // for sport 3 with rink scoring.
    QHash<MatchTeam, TTeamInnings> innings;     // cricket
    QHash<MatchTeam, TRinkResults> bowls;

    explicit RebuildContext(Session &session) : ss(session), tr(session.tr) {}

    bool isGroupCompetitor(int team) const { return groupCompetitors.contains(team); }

    // The way to reach a team's row: the first request seeds it, later ones return the same row.
    // Calling seed() directly for a known team would leave the stored row as it is but overwrite
    // its seededFromRound entry.
    TLadderRow &row(int team)
    {
        auto it = rows.find(team);
        if (it != rows.end())
            return it->second;
        return seed(team);
    }

    // Creates the team's row, either blank or, when incremental, as a copy of its latest earlier
    // row, so that the totals of past rounds carry over. Round 1 has nothing to start from and is
    // built blank.
    TLadderRow &seed(int team)
    {
        TLadderRow r;
        int from = 0;
        if (onlyThisRound && roundNo > 1) {
            // A team missing from the round before may still have an older row. In a rebuild of
            // round 8, a team last stored in round 5 is found only by the wider query, which has
            // to run before the lookup below because it fills the same hash.
            if (sourceRowsOfRoundBefore && !sourceRows.contains(team))
                loadEveryEarlierRow();
            auto src = sourceRows.constFind(team);
            if (src != sourceRows.constEnd()) {
                r = *src;
                from = src->RoundNo;
                // Columns filled by the finishing steps start empty.
                r.GroupPosition = QVariant();
                r.Last5 = QVariant();
                // The sums are taken afresh over all rounds later, so the copied ones must not
                // remain.
                for (double &t : r.TStat)
                    t = 0;
            }
        }
        // The keys are set after the copy, since a copied row still carries the number of its
        // earlier round.
        r.TeamID = team;
        r.CompID = compId;
        r.RoundNo = roundNo;
        r.GroupNo = groupNo;
        // Remembered for applyAdjustments, which must not add again what the copied row already
        // contains. 0 means that nothing was copied.
        seededFromRound.insert(team, from);
        return rows.emplace(team, r).first->second;
    }

    void addByeTo(int team)
    {
        TLadderRow &r = row(team);
        addBye(r, s);
        r.IncludeinLadder = isGroupCompetitor(team);
    }

    void loadEveryEarlierRow();

    // Used for group -1. A current competitor belongs unless its LadderRecordHidden is something
    // other than 'F'; a team that is no competitor belongs only while it has a current match in
    // this round.
    bool belongsInLadder(int team) const
    {
        auto it = groupCompetitors.constFind(team);
        if (it != groupCompetitors.constEnd())
            return *it == QLatin1String("F");
        return teamsWithRoundMatch.contains(team);
    }

    // Called twice per match, once from each side. With teams -1 and 8, the first call sees a
    // negative team and gives 8 a bye; the second sees a negative opponent and does nothing. So
    // the bye is counted once.
    void accumulateSide(const MatchRec &m, int team, int opponent, int side, bool bothInGroup)
    {
        if (team < 0 || opponent < 0) {
            if (team < 0)
                addByeTo(opponent);
            return;
        }
        TMatchSideFacts facts;
        facts.bothInGroup = bothInGroup;
        if (s.Sport_ID == 7) {
            // The facts hold pointers into the hashes, null when the match has no such record.
            // They stay valid because both hashes are filled before the first match is added and
            // do not change during the loop.
            auto own = innings.constFind(MatchTeam(m.matchId, team));
            auto other = innings.constFind(MatchTeam(m.matchId, opponent));
            facts.innings = own == innings.constEnd() ? nullptr : &*own;
            facts.opponentInnings = other == innings.constEnd() ? nullptr : &*other;
        }
        if (s.Sport_ID == 3 && s.RinksScoring) {
            auto it = bowls.constFind(MatchTeam(m.matchId, team));
            facts.rinks = it == bowls.constEnd() ? nullptr : &*it;
        }
        // An opponent from outside the group gets a row as well. In a numbered group the flag set
        // below then keeps it out of the ladder, since only current competitors of the group are
        // included.
        TLadderRow &r = row(team);
        addMatchSide(r, s, m, side, facts);
        r.IncludeinLadder = groupNo == -1 ? belongsInLadder(team) : isGroupCompetitor(team);
    }
};

void loadGroupFacts(RebuildContext &c)
{
    {
        // A team's presence in this hash is what makes it a group competitor, so it has to be
        // filled before any row is seeded or any match is added.
        db::Query &q = c.ss.q("Select CompetitorID,LadderRecordHidden from Competitors where Recstatus=1 and CompID=:CompID"
                          " and GroupNo=:GroupNo");
        q.setParam("CompID", c.compId);
        q.setParam("GroupNo", c.groupNo);
        for (q.open(); !q.eof(); q.next())
            c.groupCompetitors.insert(q.asInt(0), q.asString(1).trimmed());
    }
    // Only belongsInLadder needs these teams, and it is asked only for group -1, so other groups
    // save the query.
    if (c.groupNo == -1) {
        db::Query &q = c.ss.q("Select Team_1,Team_2 from Matches where Recstatus=1 and Comp_ID=:CompID and RoundNo=:RoundNo"
                          " and GroupNo=:GroupNo");
        q.setParam("CompID", c.compId);
        q.setParam("RoundNo", c.roundNo);
        q.setParam("GroupNo", c.groupNo);
        for (q.open(); !q.eof(); q.next()) {
            // A side not yet filled in is null and names no team.
            if (!q.isNull(0))
                c.teamsWithRoundMatch.insert(q.asInt(0));
            if (!q.isNull(1))
                c.teamsWithRoundMatch.insert(q.asInt(1));
        }
    }
}

// Last5, GroupPosition and the TStat sums are not read, because seed() starts them empty and the
// finishing steps fill them again.
TLadderRow readRow(const db::Query &q)
{
    TLadderRow r;
    r.TeamID = q.asInt("TEAMID");
    r.CompID = q.asInt("COMPID");
    r.RoundNo = q.asInt("ROUNDNO");
    r.GroupNo = q.asInt("GROUPNO");
    r.Played = q.asInt("PLAYED");
    r.Won = q.asInt("WON");
    r.Lost = q.asInt("LOST");
    r.Drawn = q.asInt("DRAWN");
    r.Byes = q.asInt("BYES");
    r.Forfeits = q.asInt("FORFEITS");
    r.ForfeitWins = q.asInt("FORFEITWINS");
    r.Washouts = q.asInt("WASHOUTS");
    r.For_ = q.asDouble("FOR_");
    r.Against = q.asDouble("AGAINST");
    r.For2 = q.asInt("FOR2");
    r.Against2 = q.asInt("AGAINST2");
    r.InningsFor = q.asDouble("INNINGSFOR");
    r.InningsAgst = q.asDouble("INNINGSAGST");
    r.SetsForBowls = q.asDouble("SETSFORBOWLS");
    r.SetsAgstBowls = q.asDouble("SETSAGSTBOWLS");
    r.Points = q.asDouble("POINTS");
    r.BonusPoints = q.asDouble("BONUSPOINTS");
    r.PenaltyPoints = q.asDouble("PENALTYPOINTS");
    r.Percentage = q.asDouble("PERCENTAGE");
    r.HomeWins = q.asInt("HOMEWINS");
    r.HomeLosses = q.asInt("HOMELOSSES");
    r.AwayWins = q.asInt("AWAYWINS");
    r.AwayLosses = q.asInt("AWAYLOSSES");
    r.ConfWins = q.asInt("CONFWINS");
    r.ConfLosses = q.asInt("CONFLOSSES");
    // A missing record becomes a single blank, so that letters can be added to it.
    // ComputeFormGuide trims it off again.
    r.WDLRecord = q.isNull("WDLRECORD") ? QStringLiteral(" ") : q.asString("WDLRECORD");
    r.IncludeinLadder = q.asString("INCLUDEINLADDER").trimmed() == QLatin1String("T");
    r.Posn = q.asInt("POSN");
    r.Last5Wins = q.asInt("LAST5WINS");
    r.Last5Draws = q.asInt("LAST5DRAWS");
    r.Last5Losses = q.asInt("LAST5LOSSES");
    r.Streak = q.asInt("STREAK");
    return r;
}

// The rows a round starts from: the round before's, which is each team's
// latest earlier row where the team has one; a team without one there sends
// the rebuild to its latest row of any earlier round (loadEveryEarlierRow).
void loadSourceRows(RebuildContext &c)
{
    db::Query &q = c.ss.q("Select * from Ladders2 where CompID=:CompID and GroupNo=:GroupNo and RoundNo=:RoundNo");
    q.setParam("CompID", c.compId);
    q.setParam("GroupNo", c.groupNo);
    // A rebuild of round 8 reads round 7 here. Reading one round is enough as long as each team
    // asked for has a row in it.
    q.setParam("RoundNo", c.roundNo - 1);
    for (q.open(); !q.eof(); q.next()) {
        TLadderRow r = readRow(q);
        c.sourceRows.insert(r.TeamID, r);
    }
    // Tells seed() that a missing team is not yet proof that it has no earlier row.
    c.sourceRowsOfRoundBefore = true;
}

void RebuildContext::loadEveryEarlierRow()
{
    // Cleared first, so the wide query runs at most once per rebuild; after it, a team that is
    // still missing really has no earlier row.
    sourceRowsOfRoundBefore = false;
    RebuildContext &c = *this;
    // The inner select finds each team's last stored round before this one, and the join fetches
    // that row. Teams already read from the round before are simply replaced by the same row, so
    // rows seeded so far remain correct.
    db::Query &q = c.ss.q("Select l.* from (Select TeamID,Max(RoundNo) as LastRound from Ladders2 where CompID=:CompID"
                      " and GroupNo=:GroupNo and RoundNo<:RoundNo and RoundNo>=1 group by TeamID) x"
                      " join Ladders2 l on l.CompID=:CompID and l.TeamID=x.TeamID and l.RoundNo=x.LastRound"
                      " and l.GroupNo=:GroupNo");
    q.setParam("CompID", c.compId);
    q.setParam("GroupNo", c.groupNo);
    q.setParam("RoundNo", c.roundNo);
    for (q.open(); !q.eof(); q.next()) {
        TLadderRow r = readRow(q);
        c.sourceRows.insert(r.TeamID, r);
    }
}

QString matchSelect(int groupNo, bool onlyThisRound)
{
    QString sql = QStringLiteral(
        "Select Forfeit,team_1,team_2,team_1_score,team_2_score\n"
        ",team1_total_pts,team2_total_pts,winner,match_id,Comp_id,played,include_in_stats\n"
        ",roundNo,Innings,Innings_2,team1_overspenalties,team2_overspenalties\n"
        ",team1_batting_pts,team2_batting_pts,team1_bowling_pts,team2_bowling_pts,GroupNo\n"
        ",Match_Date,Match_Time,Washout,Team_1_Ladder_pts,Team_2_Ladder_pts,Team1_Points,Team2_Points\n"
        "from Matches\n"
        "where Recstatus=1 and comp_id=:compid\n"
        "and (played='T' or Washout='T') and Include_in_Stats='T'");
    // A numbered group reads its whole hundred: group 5 gives 0 to 99, group 103 gives 100 to 199.
    // That brings in matches between groups, and rebuildRound then drops those that do not concern
    // this group.
    if (groupNo == -1) {
        sql += QStringLiteral(" and GroupNo=-1");
    } else {
        const int b = (groupNo / 100) * 100;
        sql += QStringLiteral("\nand (GroupNo>=%1 and GroupNo<=%2)").arg(b).arg(b + 99);
    }
    // Both modes fold in round, date and time order (match id last), so a
    // round rebuilt on its own gives the same record as a full rebuild.
    sql += onlyThisRound ? QStringLiteral("\nand roundNo = :roundno") : QStringLiteral("\nand roundNo <= :roundno and roundNo>0");
    sql += QStringLiteral(" order by RoundNo ASC,Match_Date ASC,Match_Time ASC,Match_ID ASC");
    return sql;
}

// Scores and points not entered yet are null and add nothing.
double num(const db::Query &q, int i)
{
    return q.isNull(i) ? 0.0 : q.asDouble(i);
}

QVector<MatchRec> loadMatches(RebuildContext &c)
{
    QVector<MatchRec> out;
    db::Query &q = c.ss.q(matchSelect(c.groupNo, c.onlyThisRound));
    q.setParam("compid", c.compId);
    q.setParam("roundno", c.roundNo);
    // The positions are looked up once, before the loop, instead of by name for each row. A column
    // missing from the select throws here and not halfway through the matches.
    const int iForfeit = q.fieldIndexOrThrow("FORFEIT"), iT1 = q.fieldIndexOrThrow("TEAM_1"),
              iT2 = q.fieldIndexOrThrow("TEAM_2"), iS1 = q.fieldIndexOrThrow("TEAM_1_SCORE"),
              iS2 = q.fieldIndexOrThrow("TEAM_2_SCORE"), iTot1 = q.fieldIndexOrThrow("TEAM1_TOTAL_PTS"),
              iTot2 = q.fieldIndexOrThrow("TEAM2_TOTAL_PTS"), iWin = q.fieldIndexOrThrow("WINNER"),
              iId = q.fieldIndexOrThrow("MATCH_ID"), iRound = q.fieldIndexOrThrow("ROUNDNO"),
              iInn1 = q.fieldIndexOrThrow("INNINGS"), iInn2 = q.fieldIndexOrThrow("INNINGS_2"),
              iPen1 = q.fieldIndexOrThrow("TEAM1_OVERSPENALTIES"), iPen2 = q.fieldIndexOrThrow("TEAM2_OVERSPENALTIES"),
              iBat1 = q.fieldIndexOrThrow("TEAM1_BATTING_PTS"), iBat2 = q.fieldIndexOrThrow("TEAM2_BATTING_PTS"),
              iBowl1 = q.fieldIndexOrThrow("TEAM1_BOWLING_PTS"), iBowl2 = q.fieldIndexOrThrow("TEAM2_BOWLING_PTS"),
              iGroup = q.fieldIndexOrThrow("GROUPNO"), iWash = q.fieldIndexOrThrow("WASHOUT"),
              iLad1 = q.fieldIndexOrThrow("TEAM_1_LADDER_PTS"), iLad2 = q.fieldIndexOrThrow("TEAM_2_LADDER_PTS"),
              iP1 = q.fieldIndexOrThrow("TEAM1_POINTS"), iP2 = q.fieldIndexOrThrow("TEAM2_POINTS");
    for (q.open(); !q.eof(); q.next()) {
        MatchRec m;
        // An empty forfeit column counts as not forfeited.
        m.forfeit = q.asString(iForfeit).trimmed() == QLatin1String("T");
        m.washout = q.asString(iWash).trimmed() == QLatin1String("T");
        m.team1 = q.asInt(iT1);
        m.team2 = q.asInt(iT2);
        m.score1 = num(q, iS1);
        m.score2 = num(q, iS2);
        m.total1 = num(q, iTot1);
        m.total2 = num(q, iTot2);
        // A null winner is held as 0.
        m.winner = q.isNull(iWin) ? 0 : q.asInt(iWin);
        m.matchId = q.asInt(iId);
        m.roundNo = q.asInt(iRound);
        m.innings1 = num(q, iInn1);
        m.innings2 = num(q, iInn2);
        m.overPen1 = num(q, iPen1);
        m.overPen2 = num(q, iPen2);
        m.bat1 = num(q, iBat1);
        m.bat2 = num(q, iBat2);
        m.bowl1 = num(q, iBowl1);
        m.bowl2 = num(q, iBowl2);
        m.groupNo = q.asInt(iGroup);
        m.ladPts1 = num(q, iLad1);
        m.ladPts2 = num(q, iLad2);
        m.points1 = num(q, iP1);
        m.points2 = num(q, iP2);
        out.push_back(m);
    }
    return out;
}

// The condition that picks the counted matches of the rebuild, for the
// side tables (innings, rinks) read with them.
QString matchFilter(const RebuildContext &c)
{
    // Has to stay in step with matchSelect: a match counted there but left out here would be added
    // without its innings or rinks. The round condition has no lower bound, which does no harm,
    // since records of matches that were not loaded are never looked up.
    QString f = QStringLiteral("m.Recstatus=1 and m.Comp_ID=:CompID and (m.Played='T' or m.Washout='T') and "
                               "m.Include_in_Stats='T'");
    if (c.groupNo == -1) {
        f += QStringLiteral(" and m.GroupNo=-1");
    } else {
        const int b = (c.groupNo / 100) * 100;
        f += QStringLiteral(" and m.GroupNo between %1 and %2").arg(b).arg(b + 99);
    }
    f += c.onlyThisRound ? QStringLiteral(" and m.RoundNo=:RoundNo") : QStringLiteral(" and m.RoundNo<=:RoundNo");
    return f;
}

void loadInnings(RebuildContext &c)
{
    // The two innings of a team come as separate rows and are folded into one record per match and
    // team. Only numbers 1 and 2 are selected, so the else branch below can be nothing but the
    // second innings.
    db::Query &q = c.ss.q(QStringLiteral("Select i.Match_ID,i.Team_ID,i.Innings_Num,i.Score,i.Wkts from TeamInnings i "
                                     "join Matches m on m.Match_ID=i.Match_ID where i.Innings_Num in (1,2) and ") +
                          matchFilter(c));
    q.setParam("CompID", c.compId);
    q.setParam("RoundNo", c.roundNo);
    for (q.open(); !q.eof(); q.next()) {
        TTeamInnings &rec = c.innings[MatchTeam(q.asInt(0), q.asInt(1))];
        if (q.asInt(2) == 1) {
            // The flag separates an innings that was recorded with a score of 0 from one that has
            // no row.
            rec.has1 = true;
            rec.score1 = q.asInt(3);
            rec.wkts1 = q.asInt(4);
        } else {
            rec.has2 = true;
            rec.score2 = q.asInt(3);
            rec.wkts2 = q.asInt(4);
        }
    }
}

void loadBowls(RebuildContext &c)
{
    // The three columns fill TRinkResults by position, so the order won, lost, tied in the select
    // has to match that type.
    db::Query &q = c.ss.q(QStringLiteral("Select b.Match_ID,b.Team_ID,b.Rinks_Won,b.Rinks_Lost,b.Rinks_Tied from "
                                     "TeamStatBowls b join Matches m on m.Match_ID=b.Match_ID where ") +
                          matchFilter(c));
    q.setParam("CompID", c.compId);
    q.setParam("RoundNo", c.roundNo);
    for (q.open(); !q.eof(); q.next())
        c.bowls.insert(MatchTeam(q.asInt(0), q.asInt(1)), TRinkResults{num(q, 2), num(q, 3), num(q, 4)});
}

// Adds each team's manual adjustment. A row seeded from the team's row of
// round S already holds the adjustments that start in rounds up to S, so it
// takes those starting after S up to this round; a row built from nothing
// takes every adjustment starting in or before the round.
void applyAdjustments(RebuildContext &c)
{
    db::Query &q = c.ss.q("Select * from Laddadj where Comp_ID=:CompID and GroupNo=:GroupNo and RoundNo<=:RoundNo");
    q.setParam("CompID", c.compId);
    q.setParam("GroupNo", c.groupNo);
    q.setParam("RoundNo", c.roundNo);
    for (q.open(); !q.eof(); q.next()) {
        // An adjustment never creates a row: a team without a counted match in the group up to
        // this round, and so without a row, is passed over.
        auto it = c.rows.find(q.asInt("TEAM_ID"));
        if (it == c.rows.end())
            continue;
        // For a row seeded from round 4 and a rebuild of round 6, adjustments of rounds 5 and 6
        // are added and those up to 4 skipped. With nothing copied the limit is 0.
        if (q.asInt("ROUNDNO") <= c.seededFromRound.value(it->first, 0))
            continue;
        TLadderRow &r = it->second;
        r.Played += q.asInt("PLAYED");
        r.Won += q.asInt("WON");
        r.Lost += q.asInt("LOST");
        r.Drawn += q.asInt("DRAWN");
        r.Byes += q.asInt("BYES");
        r.Washouts += q.asInt("WASHOUTS");
        r.Forfeits += q.asInt("FORFEITS");
        r.ForfeitWins += q.asInt("FORFEITWINS");
        r.PenaltyPoints += q.asDouble("PENALTY_POINTS");
        r.BonusPoints += q.asDouble("BONUSPOINTS");
        r.For_ += q.asDouble("FOR_");
        r.Against += q.asDouble("AGAINST");
        // The points column of an adjustment excludes bonus and penalty, so both are worked in
        // here: 4 points, 1 bonus and 2 penalty raise the total by 3.
        r.Points += q.asDouble("POINTS") + q.asDouble("BONUSPOINTS") - q.asDouble("PENALTY_POINTS");
        r.For2 += q.asInt("FOR2");
        r.Against2 += q.asInt("AGAINST2");
        r.InningsFor += q.asDouble("INNINGS_FOR");
        r.InningsAgst += q.asDouble("INNINGS_AGST");
        // Worked out again after each adjustment, because the totals it rests on have just
        // changed. It has to stay below those additions.
        r.Percentage = CalcLadderPercentage(c.s.Sport_ID, 5, r);
        // The adjustment's letters go in front, as if those results had come first: "WW" before
        // "LW" gives "WWLW". The end of the record, from which streak and recent form are read,
        // stays that of the matches.
        r.WDLRecord = q.asString("WDLRECORD") + r.WDLRecord;
    }
}

// With finished false, the case of a group without counted matches, the twelve TStat columns are
// written as null instead of 0.
void insertRows(RebuildContext &c, bool finished)
{
    // These 39 names and the value list in the loop below pair up by position, followed by the
    // twelve TStat columns. A column added or moved in one list needs the same change in the
    // other, or values land in the wrong column.
    QString cols = QStringLiteral(
        "TeamID,CompID,RoundNo,GroupNo,Played,Won,Lost,Drawn,For_,Against,For2,Against2,Byes,Forfeits,"
        "PenaltyPoints,Percentage,InningsFor,InningsAgst,Points,Posn,IncludeInLadder,BonusPoints,ForfeitWins,"
        "HomeWins,HomeLosses,AwayWins,AwayLosses,Last5Wins,Last5Draws,Last5Losses,Streak,WDLRecord,ConfWins,"
        "ConfLosses,SetsForBowls,SetsAgstBowls,Washouts,Last5,GroupPosition");
    for (int n = 1; n <= 12; ++n)
        cols += QStringLiteral(",TStat%1").arg(n);
    const QStringList names = cols.split(QLatin1Char(','));
    QString vals;
    for (int i = 0; i < names.size(); ++i)
        vals += (i ? QStringLiteral(",?") : QStringLiteral("?"));
    // The text is the same for each round and group, so the session can run one prepared insert
    // throughout.
    db::Query &ins = c.ss.q(QStringLiteral("Insert into Ladders2 (") + cols + QStringLiteral(") Values (") + vals +
                            QLatin1Char(')'));
    // Points add up in fractions (0.1 a block of runs): stored to the hundredth the
    // points are kept to, not with what adding binary fractions leaves over.
    const auto points = [](double v) { return std::round(v * 100.0) / 100.0; };
    for (const auto &[team, r] : c.rows) {
        const QVariantList v = {r.TeamID, r.CompID, r.RoundNo, r.GroupNo, r.Played, r.Won, r.Lost, r.Drawn,
                                r.For_, r.Against, r.For2, r.Against2, r.Byes, r.Forfeits, points(r.PenaltyPoints),
                                r.Percentage, r.InningsFor, r.InningsAgst, points(r.Points), r.Posn,
                                r.IncludeinLadder ? QStringLiteral("T") : QStringLiteral("F"), points(r.BonusPoints),
                                r.ForfeitWins, r.HomeWins, r.HomeLosses, r.AwayWins, r.AwayLosses, r.Last5Wins,
                                r.Last5Draws, r.Last5Losses, r.Streak, r.WDLRecord, r.ConfWins, r.ConfLosses,
                                r.SetsForBowls, r.SetsAgstBowls, r.Washouts, r.Last5, r.GroupPosition};
        // The first 39 marks come from the list; the sums follow from index v.size() on, here 39
        // to 50.
        for (int i = 0; i < v.size(); ++i)
            ins.setParam(i, v[i]);
        for (int n = 0; n < 12; ++n)
            ins.setParam(v.size() + n, finished ? QVariant(r.TStat[n]) : QVariant());
        ins.run();
    }
}

bool roundComplete(Session &ss, int compId, int roundNo, int groupNo)
{
    // Looks at this exact group only. A round without any match counts as complete, since nothing
    // in it is waiting to be played.
    db::Query &q = ss.q("Select Count(Comp_ID) from Matches where Recstatus=1 and Comp_ID=:CompID and RoundNo=:RoundNo"
                    " and GroupNo=:GroupNo and Played='F'");
    q.setParam("CompID", compId);
    q.setParam("RoundNo", roundNo);
    q.setParam("GroupNo", groupNo);
    q.open();
    return q.asInt64(0) == 0;
}


// The statement comes from the caller, so a rebuild can use the one its session keeps while
// LoadLadderSettings brings its own. Its text must select all columns of the competition and take
// CompID.
TLadderSettings loadSettings(db::Query &q, int compId)
{
    q.setParam("CompID", compId);
    q.open();
    // Without settings no points can be given, so a missing competition stops the action by an
    // exception.
    if (q.eof())
        throw std::runtime_error(QStringLiteral("Competition %1 does not exist").arg(compId).toStdString());
    TLadderSettings s;
    s.Sport_ID = q.asInt("SPORT_ID");
    s.Ladder_ID = q.asInt("LADDER_ID");
    s.Win_Pts = q.asDouble("WIN_PTS");
    s.Loss_Pts = q.asDouble("LOSS_PTS");
    s.Draw_Pts = q.asDouble("DRAW_PTS");
    s.Draw_Pts_No_Score = q.asDouble("DRAW_PTS_NO_SCORE");
    s.Bye_Pts = q.asDouble("BYE_PTS");
    s.Forfeit_Pts = q.asDouble("FORFEIT_PTS");
    s.Penalty_Points = q.asDouble("PENALTY_POINTS");
    s.Byes_to_Played = isT(q, "BYES_TO_PLAYED");
    s.Washouts_to_Played = isT(q, "WASHOUTS_TO_PLAYED");
    s.Forfeit_win_for = q.asInt("FORFEIT_WIN_FOR");
    s.Forfeit_win_agst = q.asInt("FORFEIT_WIN_AGST");
    s.Forfeit_pts_ag = q.asDouble("FORFEIT_PTS_AG");
    s.Rink_win_pts = q.asDouble("RINK_WIN_PTS");
    s.Rink_loss_pts = q.asDouble("RINK_LOSS_PTS");
    s.Rink_tie_pts = q.asDouble("RINK_TIE_PTS");
    s.Num_Rinks = q.asInt("NUM_RINKS");
    s.score_for_bye = q.asDouble("SCORE_FOR_BYE");
    s.score_ag_bye = q.asDouble("SCORE_AG_BYE");
    s.bonus_pts_innings_sep = isT(q, "BONUS_PTS_INNINGS_SEP");
    s.FWinstoWins = isT(q, "FWINSTOWINS");
    s.FWinstoPlayed = isT(q, "FWINSTOPLAYED");
    s.FLossestoLosses = isT(q, "FLOSSESTOLOSSES");
    s.FLossestoPlayed = isT(q, "FLOSSESTOPLAYED");
    s.CompStyle = q.asInt("COMPSTYLE");
    // Any text starting with T or Y, in either case, switches this on, so "yes" and "True" work as
    // well as "T".
    const QString useTeam = q.asString("USETEAMLADDERPTS").trimmed().toUpper();
    s.UseTeamLadderPts = useTeam.startsWith(QLatin1Char('T')) || useTeam.startsWith(QLatin1Char('Y'));
    s.RinksScoring = q.asString("SCORESTYLE").trimmed() == QLatin1String("R");
    // Only style 3 has groups to number. For other styles 0 makes the loops over groups at the end
    // of rebuildRound run not even once.
    s.NumGroups = s.CompStyle == 3 ? q.asInt("NUMGROUPS") : 0;
    // Only the first letter decides the rule, and an empty setting means 'N'.
    const QString streak = q.asString("STREAKTYPE").trimmed();
    s.StreakRule = streak.isEmpty() ? QLatin1Char('N') : streak.at(0);
    // The same statement is opened again for the next round of a session, so its cursor is not
    // left open.
    q.close();
    return s;
}

const char *const kSettingsSql = "Select * from comp d where d.Comp_id=:CompID";

// Fills the template's calculated columns for the stored rows of one round and group. It reads
// Ladders2, so the rows must have been inserted before.
void calculateFields(Session &ss, int ladderId, int compId, int roundNo, int groupNo)
{
    if (!ss.calcFields.contains(ladderId)) {
        QList<CalcField> fields;
        db::Query &q = ss.q(QStringLiteral(
            "Select f.CalcFieldName,f.Formula from LadderFields f join LadderStruct s on s.Field_ID=f.Field_ID where "
            "s.Ladder_ID=:LadderID and f.Calculated='T' and f.CalcFieldName is not null order by s.Field_Order"));
        q.setParam("LadderID", ladderId);
        // The raw list is held apart until the column names are checked, because a column name
        // cannot be passed as a parameter and goes into the update as text.
        QList<CalcField> all;
        for (q.open(); !q.eof(); q.next())
            all.push_back({q.asString(0).trimmed().toUpper(), q.asString(1)});
        q.close();
        if (!all.isEmpty()) {
            // The target must be a value column of LADDERS2 (never a key column).
            QSet<QString> columns;
            db::Query &c = ss.q(QStringLiteral(
                "Select Trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name='LADDERS2'"));
            for (c.open(); !c.eof(); c.next())
                columns.insert(c.asString(0).toUpper());
            c.close();
            // A formula written into a key column would move rows to another team or round, so
            // these names are taken out of the permitted set.
            for (const char *key : {"COMPID", "TEAMID", "ROUNDNO", "GROUPNO"})
                columns.remove(QString::fromLatin1(key));
            for (const CalcField &f : all)
                if (columns.contains(f.column))
                    fields.push_back(f);
        }
        // An empty list is stored too, so a template without calculated fields is asked only once
        // per session.
        ss.calcFields.insert(ladderId, fields);
    }
    const QList<CalcField> &fields = ss.calcFields[ladderId];
    if (fields.isEmpty())
        return;
    // A formula is an expression over the row's own columns, kept as text in
    // the template catalogue. It is only ever evaluated inside a select of
    // exactly the expected columns (anything else it might spell is refused
    // before it runs), and the values go back as parameters into the column
    // checked above. One select computes it for every row of the round; when
    // it fails for any row, each row is computed on its own and a row whose
    // evaluation fails gets 0.
    struct Value
    {
        int team;
        QVariant value;
    };
    // Preparing tells the kind of statement and its number of columns without running it, so a
    // formula that closes the bracket and adds something of its own is recognised before it can
    // have an effect.
    auto isSelectOf = [](db::Query &q, int columns) {
        q.prepare();
        return q.kind() == db::StatementKind::Select && q.fieldCount() == columns;
    };
    // The fields go in template order, and each one is written back before the next is selected. A
    // formula can therefore use a column calculated before it, and changing the order can change
    // results.
    for (const CalcField &f : fields) {
        QList<Value> values;
        bool evaluated = false;
        try {
            // A query of its own and not one from the session, because the parameter check has to
            // be switched off before the text is set. The formula is free text, and only the
            // positional marks are filled.
            db::Query all(ss.tr);
            all.setParamCheck(false);
            all.setSql(QStringLiteral("Select TeamID,(") + f.formula +
                       QStringLiteral(") from Ladders2 where CompID=? and RoundNo=? and GroupNo=?"));
            if (isSelectOf(all, 2)) {
                all.setParams({compId, roundNo, groupNo});
                for (all.open(); !all.eof(); all.next())
                    values.push_back({all.asInt(0), all.asVariant(1)});
                evaluated = true;
            }
        } catch (const db::DbError &e) {
            // The formula fails for some row: each row is computed on its own.
            if (!db::isStatementFault(e))
                throw;
        }
        if (!evaluated) {
            // A failure may come after some rows were already read. They are dropped, or those
            // teams would appear twice.
            values.clear();
            QList<int> teams;
            {
                db::Query &q = ss.q(QStringLiteral(
                    "Select TeamID from Ladders2 where CompID=:CompID and RoundNo=:RoundNo and GroupNo=:GroupNo"));
                q.setParams({compId, roundNo, groupNo});
                for (q.open(); !q.eof(); q.next())
                    teams << q.asInt(0);
                q.close();
            }
            std::unique_ptr<db::Query> one;
            try {
                one = std::make_unique<db::Query>(ss.tr);
                one->setParamCheck(false);
                one->setSql(QStringLiteral("Select (") + f.formula +
                            QStringLiteral(") from Ladders2 where CompID=? and RoundNo=? and GroupNo=? and TeamID=?"));
                // When even the single-row form is not a plain select of one column, no query is
                // kept and each team gets the 0.0 set at the top of the loop.
                if (!isSelectOf(*one, 1))
                    one.reset();
            } catch (const db::DbError &e) {
                if (!db::isStatementFault(e))
                    throw;
                one.reset();
            }
            for (int team : teams) {
                QVariant v = 0.0;
                if (one) {
                    try {
                        one->close();
                        one->setParams({compId, roundNo, groupNo, team});
                        one->open();
                        // A row that is no longer there gives null, not 0; 0 is kept for an
                        // evaluation that fails.
                        v = one->eof() ? QVariant() : one->asVariant(0);
                    } catch (const db::DbError &e) {
                        if (!db::isStatementFault(e))
                            throw;
                        v = 0.0;
                    }
                }
                values.push_back({team, v});
            }
        }
        // The formula's value as a number: null stays null, anything that is
        // not a number gives 0. Updates write the round's values, each team's
        // as a parameter, up to kRowsPerUpdate teams per statement.
        for (int from = 0; from < values.size(); from += kRowsPerUpdate) {
            // 150 teams are written as 64, 64 and 22. The full batches produce the same text and
            // so share one statement; only the last needs another.
            const int count = qMin(kRowsPerUpdate, int(values.size()) - from);
            // The cast gives the bare parameter a type inside the CASE. The else branch keeps the
            // column as it is for teams of the round that are in another batch; without it they
            // would be set to null.
            QString sql = QStringLiteral("Update Ladders2 set ") + f.column + QStringLiteral("=case TeamID");
            for (int i = 0; i < count; ++i)
                sql += QStringLiteral(" when ? then cast(? as double precision)");
            sql += QStringLiteral(" else ") + f.column +
                   QStringLiteral(" end where CompID=? and RoundNo=? and GroupNo=?");
            db::Query &upd = ss.q(sql);
            // Counts through the marks in the order they stand in the text: team and value for
            // each row, then the three keys.
            int p = 0;
            for (int i = from; i < from + count; ++i) {
                const Value &v = values[i];
                // Left invalid for a null result, which stores null; text that does not convert is
                // stored as 0.
                QVariant number;
                if (v.value.isValid() && !v.value.isNull()) {
                    bool ok = false;
                    const double d = v.value.toDouble(&ok);
                    number = ok ? d : 0.0;
                }
                upd.setParam(p++, v.team);
                upd.setParam(p++, number);
            }
            upd.setParam(p++, compId);
            upd.setParam(p++, roundNo);
            upd.setParam(p++, groupNo);
            upd.run();
        }
    }
}

// Numbers the rows of a round in the template's sort order. Selector -1 takes all groups, 0 groups
// 1 to 99, 100 groups 101 to 199, and any other number just that group. The first three write
// Posn, a single group writes GroupPosition.
void setPositions(Session &ss, int ladderId, int compId, int roundNo, int selector)
{
    // The text depends only on template and selector, so later rounds of the session reuse it with
    // other parameters.
    const QPair<int, int> key(ladderId, selector);
    if (!ss.positionSql.contains(key)) {
        QStringList lines;
        BuildLadderSQL(ss.tr, ladderId, lines, false, 1);
        // The order line comes last and is taken off, so that the group condition can be placed in
        // front of it, and is then put back.
        QString order = lines.takeLast();
        if (selector == 0)
            lines << QStringLiteral(" and l.GroupNo between 1 and 99");
        else if (selector == 100)
            lines << QStringLiteral(" and l.GroupNo between 101 and 199");
        else if (selector != -1)
            lines << QStringLiteral(" and l.GroupNo=") + QString::number(selector);
        // Rows equal in every sort column keep one stable order: by team id.
        order = order.isEmpty() ? QStringLiteral("order by 3 ASC") : order + QStringLiteral(",3 ASC");
        lines << order;
        ss.positionSql.insert(key, lines.join(QLatin1Char('\n')));
    }
    struct Key
    {
        int team, group;
    };
    QList<Key> keys;
    {
        db::Query &q = ss.q(ss.positionSql.value(key));
        q.setParam("compid", compId);
        q.setParam("roundNo", roundNo);
        // Column 2 is the team and column 6 the group, counted from 0. The team is therefore the
        // third column, the one that "order by 3" refers to.
        for (q.open(); !q.eof(); q.next())
            keys.push_back({q.asInt(2), q.asInt(6)});
        q.close();
    }
    if (keys.isEmpty())
        return;
    // Updates number the rows in the order read, each row's number a
    // parameter, up to kRowsPerUpdate rows per statement.
    const bool overall = selector == -1 || selector == 0 || selector == 100;
    const QString column = overall ? QStringLiteral("Posn") : QStringLiteral("GroupPosition");
    // Runs on over the batches, so the first row of the second batch gets position 65 and does not
    // start again at 1.
    int n = 0;
    for (int from = 0; from < keys.size(); from += kRowsPerUpdate) {
        const int count = qMin(kRowsPerUpdate, int(keys.size()) - from);
        // Team and group together pick the row, because an overall ladder covers several groups
        // and a team can have a row in more than one of them.
        QString sql = QStringLiteral("Update Ladders2 set ") + column + QStringLiteral("=case");
        for (int i = 0; i < count; ++i)
            sql += QStringLiteral(" when TeamID=? and GroupNo=? then cast(? as integer)");
        sql += QStringLiteral(" else ") + column +
               QStringLiteral(" end where CompID=? and RoundNo=? and GroupNo between ? and ?");
        db::Query &upd = ss.q(sql);
        // The lowest and highest group of the batch limit the update. For groups 3, 1 and 2 that
        // is 1 to 3; rows in that range without a matching pair keep their value through the else
        // branch.
        int p = 0, low = keys[from].group, high = low;
        for (int i = from; i < from + count; ++i) {
            upd.setParam(p++, keys[i].team);
            upd.setParam(p++, keys[i].group);
            upd.setParam(p++, ++n);
            low = qMin(low, keys[i].group);
            high = qMax(high, keys[i].group);
        }
        upd.setParam(p++, compId);
        upd.setParam(p++, roundNo);
        upd.setParam(p++, low);
        upd.setParam(p++, high);
        upd.run();
    }
}

// Rebuilds one round of one group from start to end. The order matters: facts before seeding,
// seeding before matches, matches before adjustments, and the form guide after both. Calculated
// fields and positions come last, as they work on the inserted rows. With onlyThisRound the stored
// rows of earlier rounds must already be right, because their totals are carried over.
void rebuildRound(Session &ss, int compId, int roundNo, int groupNo, bool onlyThisRound)
{
    db::Transaction &tr = ss.tr;
    tr.ensureStarted();
    RebuildContext c(ss);
    c.s = loadSettings(ss.q(QString::fromLatin1(kSettingsSql)), compId);
    c.compId = compId;
    c.roundNo = roundNo;
    c.groupNo = groupNo;
    // A round not yet complete cannot be added on top of the previous round:
    // it is rebuilt from every match instead.
    c.onlyThisRound = onlyThisRound && roundComplete(ss, compId, roundNo, groupNo);

    {
        // The old rows go first, so the insert at the end meets none with the same keys. Rows of
        // earlier rounds, the source of an incremental rebuild, are not touched.
        db::Query &del = ss.q(QStringLiteral("Delete from Ladders2 where CompID=:CompID and RoundNo=:RoundNo and GroupNo=:GroupNo"));
        del.setParam("CompID", compId);
        del.setParam("RoundNo", roundNo);
        del.setParam("GroupNo", groupNo);
        del.run();
    }
    loadGroupFacts(c);
    if (c.onlyThisRound && roundNo > 1)
        loadSourceRows(c);

    // Seed a row for each current competitor of the group that has a counted
    // match (played or not) in the group up to the round. A session that
    // rebuilt the round before adds this round's matches to its teams.
    {
        const QPair<int, int> key(compId, groupNo);
        const auto known = ss.countedTeams.constFind(key);
        // Only the round directly before will do. With round 6 stored, round 7 adds its own
        // matches to the set; a jump to round 9 reads all matches up to 9 instead.
        const bool fromRoundBefore = known != ss.countedTeams.constEnd() && known->first == roundNo - 1;
        QSet<int> counted = fromRoundBefore ? known->second : QSet<int>();
        db::Query &q = ss.q(fromRoundBefore
                                ? QStringLiteral("Select Team_1,Team_2 from Matches where Recstatus=1 and "
                                                 "Comp_ID=:CompID and GroupNo=:GroupNo and RoundNo=:RoundNo and "
                                                 "Include_in_Stats='T'")
                                : QStringLiteral("Select Team_1,Team_2 from Matches where Recstatus=1 and "
                                                 "Comp_ID=:CompID and GroupNo=:GroupNo and RoundNo<=:RoundNo and "
                                                 "Include_in_Stats='T'"));
        q.setParam("CompID", compId);
        q.setParam("GroupNo", groupNo);
        q.setParam("RoundNo", roundNo);
        for (q.open(); !q.eof(); q.next()) {
            counted.insert(q.asInt(0));
            counted.insert(q.asInt(1));
        }
        q.close();
        // Stored before the early return below, so a round in which nothing was played still hands
        // its teams to the next one.
        ss.countedTeams.insert(key, {roundNo, counted});
        // Seeding here gives a row to teams whose matches are not played yet, which the match loop
        // would never reach. Teams that meet the group without being competitors get theirs in
        // that loop.
        for (auto it = c.groupCompetitors.constBegin(); it != c.groupCompetitors.constEnd(); ++it)
            if (counted.contains(it.key()))
                c.row(it.key());
    }

    const QVector<MatchRec> matches = loadMatches(c);
    if (matches.isEmpty()) {
        // Nothing played: the seeded rows stay as seeded.
        insertRows(c, false);
        return;
    }
    // The side records must be in place before the matches are added, since accumulateSide only
    // looks them up and treats a missing one as absent.
    if (c.s.Sport_ID == 7)
        loadInnings(c);
    if (c.s.Sport_ID == 3 && c.s.RinksScoring)
        loadBowls(c);

    for (const MatchRec &m : matches) {
        // The match query covers the whole hundred. For group 3, a match filed under group 5
        // counts only when at least one side is a competitor of group 3.
        if (m.groupNo != groupNo && !c.isGroupCompetitor(m.team1) && !c.isGroupCompetitor(m.team2))
            continue;
        // Tells the scoring whether this is a meeting within the group. Group -1 has no division,
        // so there it is always true.
        const bool bothInGroup = groupNo == -1 || (c.isGroupCompetitor(m.team1) && c.isGroupCompetitor(m.team2));
        c.accumulateSide(m, m.team1, m.team2, 1, bothInGroup);
        c.accumulateSide(m, m.team2, m.team1, 2, bothInGroup);
    }

    // After the matches, so the percentage is worked out on complete totals, and before the form
    // guide, which reads the record with the adjustment's letters in it.
    applyAdjustments(c);

    bool hasStatSums = false;
    const auto sums = teamStatSums(ss, compId, roundNo, groupNo, &hasStatSums);
    for (auto &[team, r] : c.rows) {
        const auto it = sums.constFind(team);
        // Zeros are written for a team without statistics rows, so a finished ladder has no empty
        // sums.
        for (int n = 0; n < 12; ++n)
            r.TStat[n] = it == sums.constEnd() ? 0.0 : (*it)[n];
        // The row's own streak is passed as the fallback: a team with only byes in its record
        // keeps what it was seeded with.
        const TFormGuide g = ComputeFormGuide(r.WDLRecord, c.s.StreakRule, r.Streak);
        r.Last5 = g.Last5;
        r.Last5Wins = g.Last5Wins;
        r.Last5Draws = g.Last5Draws;
        r.Last5Losses = g.Last5Losses;
        r.Streak = g.Streak;
    }
    insertRows(c, true);

    calculateFields(ss, c.s.Ladder_ID, compId, roundNo, groupNo);
    // After a rebuild of group 2 in a competition with 4 groups, the overall order of groups 1 to
    // 99 is numbered, then groups 1, 2, 3 and 4. The overall order spans them all, so a change in
    // one group can move rows of another.
    if (groupNo >= 1 && groupNo <= 99) {
        setPositions(ss, c.s.Ladder_ID, compId, roundNo, 0);
        for (int g = 1; g <= c.s.NumGroups; ++g)
            setPositions(ss, c.s.Ladder_ID, compId, roundNo, g);
    } else if (groupNo >= 101 && groupNo <= 199) {
        // The second hundred works alike, with groups counted from 101: three groups give 101 to
        // 103.
        setPositions(ss, c.s.Ladder_ID, compId, roundNo, 100);
        for (int g = 101; g <= 100 + c.s.NumGroups; ++g)
            setPositions(ss, c.s.Ladder_ID, compId, roundNo, g);
    } else {
        setPositions(ss, c.s.Ladder_ID, compId, roundNo, -1);
    }
}

} // namespace

// ------------------------------------------------------------------ module

TStatsModule::TStatsModule(db::Connection &connection) : conn_(connection) {}
TStatsModule::~TStatsModule() = default;

TLadderSettings TStatsModule::LoadLadderSettings(int compId)
{
    // Runs the overload below in a read-only transaction of its own, for callers that have none
    // open.
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        TLadderSettings s = LoadLadderSettings(tr, compId);
        return s;
    });
}

TLadderSettings TStatsModule::LoadLadderSettings(db::Transaction &tr, int compId)
{
    db::Query q(tr, QString::fromLatin1(kSettingsSql));
    return loadSettings(q, compId);
}

void TStatsModule::RebuildLadder(int compId, int roundNo, int groupNo, bool onlyThisRound)
{
    db::inAction(conn_, [&](db::Transaction &tr) { RebuildLadder(tr, compId, roundNo, groupNo, onlyThisRound); });
}

// Builds rounds 1 to lastRound in one action and one session, so an error in a late round undoes
// the earlier ones as well. Round 1 is built in full and the others on top of the round before. A
// lastRound below 1 does nothing.
void TStatsModule::RebuildLadderRounds(int compId, int lastRound, int groupNo)
{
    db::inAction(conn_, [&](db::Transaction &tr) {
        db::OwnRun own(tr);
        Session ss(own.run);
        for (int r = 1; r <= lastRound; ++r)
            rebuildRound(ss, compId, r, groupNo, r > 1);
    });
}

void TStatsModule::RebuildLadder(db::Transaction &tr, int compId, int roundNo, int groupNo, bool onlyThisRound)
{
    db::OwnRun own(tr);
    RebuildLadder(own.run, compId, roundNo, groupNo, onlyThisRound);
}

void TStatsModule::RebuildLadder(db::Run &run, int compId, int roundNo, int groupNo, bool onlyThisRound)
{
    // The session ends with the call. Template facts are therefore read again by the next call,
    // and changes to a template made in between are seen.
    Session ss(run);
    rebuildRound(ss, compId, roundNo, groupNo, onlyThisRound);
}

// Rebuilds a round and whatever is stored after it, because later rows carry the totals of earlier
// ones. Returns the last round covered. A roundNo below 1 with nothing stored rebuilds nothing and
// returns 0 or that lower maximum of 0.
int TStatsModule::RebuildLadderOnward(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    tr.ensureStarted();
    db::OwnRun own(tr);
    Session ss(own.run);
    QSet<int> stored;
    int lastStored = 0;
    {
        db::Query &q = ss.q(QStringLiteral("Select distinct RoundNo from Ladders2 where CompID=:CompID and "
                                           "GroupNo=:GroupNo and RoundNo>=1"));
        q.setParam("CompID", compId);
        q.setParam("GroupNo", groupNo);
        for (q.open(); !q.eof(); q.next()) {
            stored.insert(q.asInt(0));
            lastStored = qMax(lastStored, q.asInt(0));
        }
        q.close();
    }
    int first = qMax(roundNo, 1);
    // Moves the start back to the first gap. With rounds 1, 2 and 4 stored and round 5 asked for,
    // round 3 is missing, so 3, 4 and 5 are rebuilt; otherwise round 5 would start from totals
    // that never saw round 3 in sequence.
    for (int r = 1; r < first; ++r)
        if (!stored.contains(r)) {
            first = r;
            break;
        }
    // Stored rounds after the one asked for are included, and a round beyond the last stored one
    // is still built.
    const int last = qMax(roundNo, lastStored);
    for (int r = first; r <= last; ++r)
        rebuildRound(ss, compId, r, groupNo, true);
    return last;
}

bool TStatsModule::HasStoredLadderFrom(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    // rdb$database has exactly one row, so the count is 1 or 0, and the exists can stop at the
    // first ladder row instead of counting them all.
    return db::scalarInt(tr, QStringLiteral("Select count(*) from rdb$database where exists (Select 1 from Ladders2 "
                                            "where CompID=? and GroupNo=? and RoundNo>=?)"),
                         {compId, groupNo, roundNo}) > 0;
}

// ------------------------------------------------------------------ finishing steps

void TStatsModule::FillLadderTeamStats(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    db::OwnRun own(tr);
    Session ss(own.run);
    bool hasStatement = false;
    // The same sums as in a rebuild, here written to rows that are already stored.
    const auto sums = teamStatSums(ss, compId, roundNo, groupNo, &hasStatement);
    QString sql = QStringLiteral("Update Ladders2 set ");
    for (int n = 1; n <= 12; ++n)
        sql += QStringLiteral("%1TStat%2=?").arg(n > 1 ? QStringLiteral(",") : QString()).arg(n);
    sql += QStringLiteral(" where CompID=? and RoundNo=? and GroupNo=? and TeamID=?");
    // The teams are listed first, so the cursor on Ladders2 is finished before its rows are
    // updated.
    QList<int> teams;
    {
        db::Query q(tr, "Select TeamID from Ladders2 where CompID=:CompID and RoundNo=:RoundNo and GroupNo=:GroupNo");
        q.setParam("CompID", compId);
        q.setParam("RoundNo", roundNo);
        q.setParam("GroupNo", groupNo);
        for (q.open(); !q.eof(); q.next())
            teams << q.asInt(0);
    }
    db::Query upd(tr, sql);
    upd.prepare();
    for (int team : teams) {
        const auto it = sums.constFind(team);
        // Parameters 0 to 11 are the sums and 12 to 15 the keys, in the order of the text built
        // above. A team without sums is set to 0, which clears an older value.
        for (int n = 0; n < 12; ++n)
            upd.setParam(n, it == sums.constEnd() ? 0.0 : (*it)[n]);
        upd.setParam(12, compId);
        upd.setParam(13, roundNo);
        upd.setParam(14, groupNo);
        upd.setParam(15, team);
        upd.run();
    }
}

void TStatsModule::CalculateLadderFields(db::Transaction &tr, int ladderId, int compId, int roundNo, int groupNo)
{
    // Unlike a rebuild, this leaves positions as they are. If the sort uses a calculated column,
    // SetLadderPositions has to follow.
    db::OwnRun own(tr);
    Session ss(own.run);
    calculateFields(ss, ladderId, compId, roundNo, groupNo);
}

void TStatsModule::SetLadderPositions(db::Transaction &tr, int ladderId, int compId, int roundNo, int selector)
{
    // The selector is that of setPositions, not simply a group number: 0, 100 and -1 each stand
    // for a range.
    db::OwnRun own(tr);
    Session ss(own.run);
    setPositions(ss, ladderId, compId, roundNo, selector);
}

void TStatsModule::SetLadderFormGuide(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    // Holds when the competition has no row or an empty streak type, the same default as in
    // loadSettings.
    QChar rule = QLatin1Char('N');
    {
        db::Query q(tr, "Select StreakType from Comp where Comp_ID=:CompID");
        q.setParam("CompID", compId);
        q.open();
        if (!q.eof()) {
            const QString s = q.asString(0).trimmed();
            if (!s.isEmpty())
                rule = s.at(0);
        }
    }
    struct Item
    {
        int team;
        TFormGuide g;
    };
    // All guides are worked out before the first update. The stored streak goes in as the
    // fallback, so a record with only byes keeps it.
    QList<Item> items;
    {
        db::Query q(tr, "Select TeamID,WDLRecord,Streak from Ladders2 where CompID=:CompID and RoundNo=:RoundNo and "
                        "GroupNo=:GroupNo");
        q.setParam("CompID", compId);
        q.setParam("RoundNo", roundNo);
        q.setParam("GroupNo", groupNo);
        for (q.open(); !q.eof(); q.next())
            items.push_back({q.asInt(0), ComputeFormGuide(q.asString(1), rule, q.asInt(2))});
    }
    db::Query upd(tr, "Update Ladders2 set Last5=?,Last5Wins=?,Last5Draws=?,Last5Losses=?,Streak=? where CompID=? and"
                      " RoundNo=? and GroupNo=? and TeamID=?");
    upd.prepare();
    for (const Item &i : items) {
        upd.setParams({i.g.Last5, i.g.Last5Wins, i.g.Last5Draws, i.g.Last5Losses, i.g.Streak, compId, roundNo, groupNo,
                       i.team});
        upd.run();
    }
}

// ------------------------------------------------------------------ statistic values

QVariant TStatsModule::EvalStatSQL(db::Transaction &tr, const QString &sql, int kind, int playerId, int teamId,
                                   int compId)
{
    // The kind decides three things: how a value is converted, what a refused snippet gives, and
    // whether an error is swallowed at all. A kind not listed is Other and passes its value
    // through unchanged.
    enum class K { Text, Number, DateTime, Other };
    const K k = (kind == 1 || kind == 16)                                            ? K::Text
                : (kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 25)   ? K::Number
                : (kind == 9 || kind == 11)                                          ? K::DateTime
                                                                                     : K::Other;
    auto statementFailure = [&]() -> QVariant {
        switch (k) {
        case K::Text: return QString();
        case K::Number: return 0.0;
        default: return QVariant();
        }
    };
    db::Query q(tr);
    try {
        q.setSql(sql);
        // A parameter is set only if the snippet mentions it, because the three are optional. The
        // test uses lower case so that ":PlayerID" is found in any spelling.
        const QString lower = sql.toLower();
        if (lower.contains(QLatin1String(":playerid")))
            q.setParam("PlayerID", playerId);
        if (lower.contains(QLatin1String(":teamid")))
            q.setParam("TeamID", teamId);
        if (lower.contains(QLatin1String(":compid")))
            q.setParam("CompID", compId);
        q.open();
    } catch (const db::DbError &e) {
        // A snippet the engine refuses gives its kind's fallback; anything
        // else (a lock, a lost connection) fails the caller's action.
        if (k == K::Other || !db::isStatementFault(e))
            throw;
        // Text gives an empty string, a number 0 and a date null.
        return statementFailure();
    }
    // No row and a null value are treated alike. Text becomes empty, while the other kinds give
    // null, so a missing number can be told from the 0 of a refused snippet.
    if (q.eof() || q.isNull(0)) {
        return k == K::Text ? QVariant(QString()) : QVariant();
    }
    switch (k) {
    // Longer text is cut to its first 50 characters without notice.
    case K::Text: return q.asString(0).left(50);
    case K::Number: {
        bool ok = false;
        // Read as a variant, since the snippet may return its number as text; what does not
        // convert gives 0.
        const double d = q.asVariant(0).toDouble(&ok);
        return ok ? d : 0.0;
    }
    case K::DateTime: {
        const QDateTime dt = q.asDateTime(0);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case K::Other: return q.asVariant(0);
    }
    return QVariant();
}

void TStatsModule::GenerateRoundRobin(const fixtures::RoundRobinRequest &request, const fixtures::DrawSettings &settings)
{
    // The generator lives only for this call and works on the module's connection with the
    // settings given, so no state of a draw is kept in the module. The two functions below work in
    // the same way.
    fixtures::DrawGenerator(conn_, settings).GenerateRoundRobin(request);
}

void TStatsModule::GenerateKnockout(const fixtures::KnockoutRequest &request, const fixtures::DrawSettings &settings)
{
    fixtures::DrawGenerator(conn_, settings).GenerateKnockout(request);
}

void TStatsModule::SetFinalsTeams(int compId, const fixtures::DrawSettings &settings)
{
    fixtures::DrawGenerator(conn_, settings).SetFinalsTeams(compId);
}

// ------------------------------------------------------------ season end

int TStatsModule::ApplyByesForfeitsAdjustments(const QList<int> &compIds, WaitProgress *progress)
{
    return db::inAction(conn_, [&](db::Transaction &tr) {
        // The qualified name is needed: inside the class the bare name would find this member
        // function and not the free one. The module is passed along with the transaction, and the
        // count is returned through inAction.
        return pennant::ApplyByesForfeitsAdjustments(*this, tr, compIds, progress);
    });
}

void TStatsModule::CalculateClubChampionship(const QString &mode, WaitProgress *progress)
{
    // Only turns the text into a mode; the overload below opens the action.
    CalculateClubChampionship(ClubChampModeFromText(mode), progress);
}

void TStatsModule::CalculateClubChampionship(TClubChampMode mode, WaitProgress *progress)
{
    db::inAction(conn_, [&](db::Transaction &tr) { pennant::CalculateClubChampionship(tr, mode, progress); });
}

int TStatsModule::UpdateContractsFromTemplate(int templateContractId, int playerId)
{
    return db::inAction(conn_, [&](db::Transaction &tr) {
        return CopyContractFromTemplate(tr, templateContractId, playerId);
    });
}

// ------------------------------------------------------------------ the program's instance

namespace {
// Points to a module that belongs to someone else. It is never deleted here, and null means that
// none is registered.
TStatsModule *g_statsModule = nullptr;
}

TStatsModule::Registration::Registration(TStatsModule *m) : module(m)
{
    // The first module to register stays the shared one; a second created beside it works on its
    // own without replacing it.
    if (!g_statsModule)
        g_statsModule = m;
}

TStatsModule::Registration::~Registration()
{
    // Only the module that holds the place clears it, so destroying a second one leaves the first
    // reachable.
    if (g_statsModule == module)
        g_statsModule = nullptr;
}

TStatsModule &StatsModule()
{
    // An exception instead of a null pointer, so callers can use the reference without testing it.
    // Code that may run before the module exists can ask StatsModuleExists first.
    if (!g_statsModule)
        throw std::logic_error("The statistics module has not been created.");
    return *g_statsModule;
}

bool StatsModuleExists()
{
    return g_statsModule != nullptr;
}

} // namespace pennant
