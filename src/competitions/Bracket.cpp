/*
 * Turns a group's flat list of matches into a grid that can be drawn, and splits such a grid over
 * printed pages. ReadBracketMatches fetches the list; BuildBracket has BracketRounds sort it into
 * columns, then works out rows, cell texts and connectors. The placing of matches and the test in
 * BracketConnectorAt rest on the same doubling of row spacing per column, so neither can change
 * alone. The order of the cells, and of the lines within their text, also matters outside the
 * grid, as the knockout tree report picks both by position.
 */
#include "competitions/Bracket.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Hooks.h>

#include <QSet>

#include <algorithm>

namespace pennant::competitions {

namespace {

// Bye, Lost to, def and the hint labels pass through here; the "vs" between two sides and texts
// from the database do not.
QString tr(const QString &text) { return ui::applyTerminology(text); }

QString timeText(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("h:mm ap")) : QString();
}

} // namespace

// Returns a pointer into cells, valid until that list changes or the bracket goes away. Connector
// squares and the fixed row and column have no cell and give null.
const TBracketCell *TBracket::cellAt(int column, int row) const
{
    for (const TBracketCell &c : cells)
        if (c.column == column && c.row == row)
            return &c;
    return nullptr;
}

// A kind other than 2 is read as teams. The two parameters are competition, then group. Names,
// seeds, round name, match type and ground come through left outer joins, so a match without one
// of them is still returned.
QString BracketMatchesSql(int displayKind)
{
    const bool players = displayKind == 2;
    // A null first name makes the joined name null, so Coalesce falls back to the surname and then
    // to the placeholder. A side id that finds no row gets the placeholder too, so BuildBracket
    // goes by the ids, not by an empty name, to spot an undecided side.
    const QString names =
        players ? QStringLiteral("Coalesce(t1.First_Name||' '||t1.Surname,t1.Surname,'**Missing Member**') as Side1Name,"
                                 "Coalesce(t2.First_Name||' '||t2.Surname,t2.Surname,'**Missing Member**') as Side2Name")
                : QStringLiteral("Coalesce(t1.Name,'**Deleted Team**') as Side1Name,"
                                 "Coalesce(t2.Name,'**Deleted Team**') as Side2Name");
    const QString sides = players ? QStringLiteral(" left outer join Playraw t1 on t1.Player_ID=m.Team_1"
                                                   " left outer join Playraw t2 on t2.Player_ID=m.Team_2")
                                  : QStringLiteral(" left outer join Teams t1 on t1.Team_ID=m.Team_1"
                                                   " left outer join Teams t2 on t2.Team_ID=m.Team_2");
    const QString sql =
        QStringLiteral("Select m.Match_ID,m.RoundNo,m.Winner,m.Team_1,m.Team_2,m.Match_Date,m.Match_Time,"
                       "m.Match_Number,m.ResultDesc1,m.ResultDesc2,m.Winnerto,m.LoserTo,m.Played,m.Team1From,"
                       "m.Team2From,m.Team1howThere,m.Team2HowThere,r.RoundName,")
        + names
        + QStringLiteral(",g.Name as Venue,c.Name as MatchDesc,c2.Name as CompName,c2.Num_Teams,"
                         "c3.SeedNo as Seed1,c4.SeedNo as Seed2 from Matches m join Comp c2 on c2.Comp_ID=m.Comp_ID")
        + sides
        + QStringLiteral(" left outer join competitors c3 on c3.CompID=c2.Comp_ID and m.GroupNo=c3.GroupNo and "
                         "m.Team_1=c3.CompetitorID and c3.RecStatus=1"
                         " left outer join competitors c4 on c4.CompID=c2.Comp_ID and m.GroupNo=c4.GroupNo and "
                         "m.Team_2=c4.CompetitorID and c4.RecStatus=1"
                         " left outer join RoundDesc r on r.CompID=m.Comp_ID and r.RoundNo=m.RoundNo and "
                         "m.GroupNo=r.GroupNo"
                         " left outer join Codes c on m.Match_Type_ID=c.UniqueID and c.CodeType=-20"
                         " left outer join Grounds g on m.Ground_ID=g.Ground_ID"
                         " where m.Comp_ID=? and m.GroupNo=? and m.RecStatus=1 order by m.RoundNo,m.Match_Number");
    return sql;
}

// A missing competition gives an empty optional, which keeps it apart from one whose two values
// are 0.
std::optional<TBracketComp> ReadBracketComp(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &t) -> std::optional<TBracketComp> {
        db::Query q(t, QStringLiteral("Select CompStyle,CompetitorType from Comp where Comp_ID=?"));
        q.setParams({compId});
        q.open();
        std::optional<TBracketComp> comp;
        if (!q.eof())
            comp = TBracketComp{q.asInt(0), q.asInt(1)};
        return comp;
    });
}

// Count without grouping returns a row even when nothing matches, so a match without scores gives
// 0.
int MatchScoreCount(db::Connection &conn, int matchId)
{
    return db::scalarInt(conn, QStringLiteral("Select Count(MatchID) from MatchScores where MatchID=?"), {matchId});
}

// Keeps the select's order of round, then match number. Fields are found by name after the query
// is opened, so the select's columns may be reordered, but a renamed one must be renamed here too.
QList<TBracketMatch> ReadBracketMatches(db::Connection &conn, int compId, int groupNo, int displayKind)
{
    const QString sql = BracketMatchesSql(displayKind);
    QList<TBracketMatch> out;
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<TBracketMatch> {
        db::Query q(t, sql);
        q.setParams({compId, groupNo});
        QSet<int> seen;
        q.open();
        // Field positions found once, not per row.
        const auto f = [&](const char *name) { return q.fieldIndexOrThrow(QString::fromLatin1(name)); };
        const int fId = f("MATCH_ID"), fRound = f("ROUNDNO"), fNumber = f("MATCH_NUMBER"), fTeam1 = f("TEAM_1"),
                  fTeam2 = f("TEAM_2"), fWinner = f("WINNER"), fPlayed = f("PLAYED"), fWinnerTo = f("WINNERTO"),
                  fLoserTo = f("LOSERTO"), f1From = f("TEAM1FROM"), f2From = f("TEAM2FROM"), f1How = f("TEAM1HOWTHERE"),
                  f2How = f("TEAM2HOWTHERE"), fRoundName = f("ROUNDNAME"), fSide1 = f("SIDE1NAME"),
                  fSide2 = f("SIDE2NAME"), fSeed1 = f("SEED1"), fSeed2 = f("SEED2"), fDesc1 = f("RESULTDESC1"),
                  fDesc2 = f("RESULTDESC2"), fType = f("MATCHDESC"), fDate = f("MATCH_DATE"), fTime = f("MATCH_TIME"),
                  fVenue = f("VENUE"), fComp = f("COMPNAME"), fTeams = f("NUM_TEAMS");
        for (; !q.eof(); q.next()) {
            TBracketMatch m;
            m.matchId = q.asInt(fId);
            // The row met first supplies the seeds; two matching competitors rows for a side make
            // the select return its match twice.
            if (seen.contains(m.matchId))
                continue;  // a competitor listed twice must not double its match
            seen.insert(m.matchId);
            m.roundNo = q.asInt(fRound);
            m.matchNumber = q.asInt(fNumber);
            m.team1 = q.asInt(fTeam1);
            m.team2 = q.asInt(fTeam2);
            m.winner = q.asInt(fWinner);
            m.played = q.asString(fPlayed) == QLatin1String("T");
            m.winnerTo = q.asInt(fWinnerTo);
            m.loserTo = q.asInt(fLoserTo);
            m.team1From = q.asInt(f1From);
            m.team2From = q.asInt(f2From);
            m.team1HowThere = q.asString(f1How);
            m.team2HowThere = q.asString(f2How);
            m.roundName = q.asString(fRoundName);
            m.side1Name = q.asString(fSide1);
            m.side2Name = q.asString(fSide2);
            m.seed1 = q.asInt(fSeed1);
            m.seed2 = q.asInt(fSeed2);
            m.resultDesc1 = q.asString(fDesc1);
            m.resultDesc2 = q.asString(fDesc2);
            m.matchDesc = q.asString(fType);
            m.matchDate = q.asDate(fDate);
            m.matchTime = q.asTime(fTime);
            m.venue = q.asString(fVenue);
            m.compName = q.asString(fComp);
            m.numTeams = q.asInt(fTeams);
            out << m;
        }
        return out;
    });
}

// Starts from the round 1 matches and collects the matches their links lead to, column by column.
// If matches 1 and 2 both have winnerTo 3, the winners' path is [1, 2], then [3]. A link to an id
// outside the list counts as no link.
QList<QList<TBracketMatch>> BracketRounds(const QList<TBracketMatch> &matches, bool losers)
{
    QHash<int, const TBracketMatch *> byId;
    for (const TBracketMatch &m : matches)
        byId.insert(m.matchId, &m);
    QList<QList<TBracketMatch>> rounds;
    QList<TBracketMatch> current;
    for (const TBracketMatch &m : matches)
        if (m.roundNo == 1)
            current << m;
    if (current.isEmpty())
        return rounds;
    const auto byNumber = [](const TBracketMatch &a, const TBracketMatch &b) { return a.matchNumber < b.matchNumber; };
    std::sort(current.begin(), current.end(), byNumber);
    rounds << current;
    // Ids that already have a column. Skipping them puts a match in the bracket once and ends the
    // loop even if links run in a circle, since a pass that finds nothing new breaks out.
    QSet<int> placed;
    for (const TBracketMatch &m : current)
        placed.insert(m.matchId);
    for (;;) {
        QList<TBracketMatch> next;
        QSet<int> ids;
        for (const TBracketMatch &m : rounds.last()) {
            const int link = losers ? m.loserTo : m.winnerTo;
            if (link > 0 && !ids.contains(link) && !placed.contains(link) && byId.contains(link)) {
                ids.insert(link);
                next << *byId.value(link);
            }
        }
        if (next.isEmpty())
            break;
        // The winners' last round also holds the play-off its semi-finals' losers go to.
        bool last = true;
        for (const TBracketMatch &m : next)
            if ((losers ? m.loserTo : m.winnerTo) > 0 && byId.contains(losers ? m.loserTo : m.winnerTo))
                last = false;
        // Example: semi-finals 5 and 6 have winnerTo 7 and loserTo 8. The walk finds 7, sees that
        // it leads nowhere, and adds 8 here provided 8 has the same roundNo as 7.
        if (last && !losers) {
            for (const TBracketMatch &m : rounds.last()) {
                const int link = m.loserTo;
                if (link > 0 && !ids.contains(link) && !placed.contains(link) && byId.contains(link)
                    && byId.value(link)->roundNo == next.first().roundNo) {
                    ids.insert(link);
                    next << *byId.value(link);
                }
            }
        }
        if (last) {
            // The final (reached by winners) before a play-off (reached by losers).
            std::stable_sort(next.begin(), next.end(), [](const TBracketMatch &a, const TBracketMatch &b) {
                // Descending text order puts a text starting with W before one starting with L.
                // With equal texts the stable sort keeps the final first, as it was appended
                // first.
                return a.team1HowThere > b.team1HowThere;
            });
        } else {
            // BuildBracket places matches by their position in this list, not by their links, so
            // this order decides which feeders a match is drawn between.
            std::sort(next.begin(), next.end(), byNumber);
        }
        for (int id : ids)
            placed.insert(id);
        rounds << next;
        if (last)
            break;
    }
    return rounds;
}

int CountBracketRounds(const QList<TBracketMatch> &matches, bool losers)
{
    return int(BracketRounds(matches, losers).size());
}

// In column 2 the span is 8 and low is 2, so rows 2 to 6, 10 to 14 and so on pass: the stretch
// from the match on row 2 to the one on row 6, around their next match on row 4. Column 3 doubles
// this to rows 4 to 12 of every 16.
bool BracketConnectorAt(int column, int row, int columns)
{
    if (column < 2 || column > 6 || column >= columns - 1)
        return false;
    const int span = 1 << (column + 1);
    const int low = 1 << (column - 1);
    const int r = row % span;
    return r >= low && r <= 3 * low;
}

// Case-sensitive search of the text passed in; the cell's played flag plays no part.
bool BracketCellUnplayed(const QString &text) { return text.contains(QLatin1String("Unplayed")); }

// With 4 matches in round 1 there are 9 rows: round 1 takes rows 1, 3, 5 and 7, round 2 takes 2
// and 6, and the final takes 4. Without round 1 matches, just the fixed row and column remain.
TBracket BuildBracket(const QList<TBracketMatch> &matches, bool losers)
{
    TBracket b;
    // Covers the whole list and not just this path, because a side's feeder may lie outside the
    // path being drawn.
    QHash<int, int> numberOf;
    for (const TBracketMatch &m : matches)
        numberOf.insert(m.matchId, m.matchNumber);
    const QList<QList<TBracketMatch>> rounds = BracketRounds(matches, losers);
    b.columns = int(rounds.size()) + 1;
    if (rounds.isEmpty())
        return b;
    b.rows = 2 * int(rounds.first().size()) + 1;
    b.numTeams = rounds.first().first().numTeams;
    b.compName = rounds.first().first().compName;

    // Row distance between neighbouring matches of a column, doubled after each round. In round 3
    // it is 8, so the second match would land on 2 * 8 - 4 = 12.
    int w = 2;
    for (int p = 1; p <= rounds.size(); ++p) {
        const QList<TBracketMatch> &round = rounds.at(p - 1);
        const bool lastRound = p == rounds.size();
        b.roundNames.insert(p, round.first().roundName);
        for (int j = 1; j <= round.size(); ++j) {
            const TBracketMatch &m = round.at(j - 1);
            int row = j * w - w / 2;
            // A play-off sharing the last column would fall below the grid by the formula: row 12
            // of a grid with 9 rows. It goes on the bottom row, 8, instead.
            if (lastRound && j == 2)
                row = b.rows - 1;
            if (p == 1)
                b.firstRoundNumbers.insert(row, m.matchNumber);
            // Round 1 shows the seed, as in Reds(2); later rounds show where the side came from.
            // With a how-there text of W and a feeder numbered 5, a known side reads Reds(W5) and
            // an undecided one W5.
            const auto sideText = [&](const QString &name, int side, int seed) {
                if (p == 1)
                    return seed > 0 ? name + QStringLiteral("(%1)").arg(seed) : name;
                const QString how = side == 1 ? m.team1HowThere : m.team2HowThere;
                const int from = side == 1 ? m.team1From : m.team2From;
                const QString feed = how + (numberOf.contains(from) ? QString::number(numberOf.value(from)) : QString());
                return name.isEmpty() ? feed : name + QLatin1Char('(') + feed + QLatin1Char(')');
            };
            QString text = QString::number(m.matchNumber) + QStringLiteral(". ");
            // A negative id is a bye, 0 a side not yet known, and a positive id a team or player.
            if (m.team1 < 0)
                text += tr(QStringLiteral("Bye"));
            else if (m.team1 > 0)
                text += sideText(m.side1Name, 1, m.seed1);
            else
                text += sideText(QString(), 1, 0);
            // A bye or an unknown side 2 is settled before the winner is looked at. The wording
            // takes side 1's view: with team1 4 and team2 9, winner 9 gives "Lost to", winner 4
            // gives "def" and winner 0 gives "vs".
            if (m.team2 < 0)
                text += QStringLiteral(" vs ") + tr(QStringLiteral("Bye"));
            else if (m.team2 == 0)
                text += QStringLiteral(" vs ") + sideText(QString(), 2, 0);
            else if (m.team1 != 0 && m.winner != 0 && m.winner == m.team2)
                text += QLatin1Char(' ') + tr(QStringLiteral("Lost to")) + QLatin1Char(' ') + sideText(m.side2Name, 2, m.seed2);
            else if (m.team1 != 0 && m.winner != 0 && m.winner == m.team1)
                text += QLatin1Char(' ') + tr(QStringLiteral("def")) + QLatin1Char(' ') + sideText(m.side2Name, 2, m.seed2);
            else
                text += QStringLiteral(" vs ") + sideText(m.side2Name, 2, m.seed2);
            text += QLatin1Char('\r') + (m.winner != 0 && m.winner == m.team2 ? m.resultDesc2 : m.resultDesc1);
            if (!m.matchDesc.isEmpty())
                text += QLatin1Char('\r') + m.matchDesc;

            TBracketCell cell;
            cell.column = p;
            cell.row = row;
            cell.matchId = m.matchId;
            cell.text = text;
            cell.hint = text + QLatin1Char('\r') + tr(QStringLiteral("Date")) + QStringLiteral(" : ")
                + (m.matchDate.isValid() ? m.matchDate.toString(QStringLiteral("dd/MM/yyyy")) : QString())
                + QStringLiteral("\r\n") + tr(QStringLiteral("Time")) + QStringLiteral(" : ") + timeText(m.matchTime)
                + QLatin1Char('\r') + tr(QStringLiteral("Venue")) + QStringLiteral(" : ") + m.venue;
            cell.bye = m.team1 < 0 || m.team2 < 0;
            // A bye's negative id counts as known here, so bye and bothKnown can both be true.
            cell.bothKnown = m.team1 != 0 && m.team2 != 0;
            cell.played = m.played;
            b.cells << cell;
        }
        w *= 2;
    }
    QSet<quint64> occupied;
    for (const TBracketCell &c : b.cells)
        occupied.insert((quint64(c.column) << 32) | quint32(c.row));
    // Squares holding a match are skipped: between matches on rows 2 and 6 of column 2, the
    // connectors are rows 3, 4 and 5.
    for (int c = 2; c < b.columns; ++c)
        for (int r = 1; r < b.rows; ++r)
            if (!occupied.contains((quint64(c) << 32) | quint32(r)) && BracketConnectorAt(c, r, b.columns))
                b.connectors << qMakePair(c, r);
    return b;
}

// Pairs every run of columns with every run of rows. If either list has nothing beyond its fixed
// item, there are no pages.
QList<TGridPage> GridPages(const QList<int> &columnWidths, const QList<int> &rowHeights, int pageWidth,
                           int pageHeight)
{
    // Splits items 1.. into runs that fit beside the fixed item 0.
    const auto runs = [](const QList<int> &sizes, int room) {
        QList<QList<int>> out;
        const int fixed = sizes.isEmpty() ? 0 : sizes.first();
        QList<int> run;
        int used = fixed;
        for (int i = 1; i < sizes.size(); ++i) {
            // With a fixed size of 50, items of 40 and room for 140, two items fit (130) and the
            // third starts a new run. An empty run is not closed, so an oversized item stands
            // alone without a blank page before it.
            if (!run.isEmpty() && used + sizes.at(i) > room) {
                out << run;
                run.clear();
                used = fixed;
            }
            run << i;
            used += sizes.at(i);
        }
        if (!run.isEmpty())
            out << run;
        return out;
    };
    QList<TGridPage> pages;
    const QList<QList<int>> across = runs(columnWidths, pageWidth);
    const QList<QList<int>> down = runs(rowHeights, pageHeight);
    for (const QList<int> &columns : across)
        for (const QList<int> &rows : down)
            pages << TGridPage{columns, rows};
    return pages;
}

} // namespace pennant::competitions
