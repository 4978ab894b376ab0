#pragma once
// The knockout bracket of a competition (or of its knockout finals) as a grid:
// one column a round, each match midway between the two that feed it, the
// connector lines between them, and the text and hint of every cell.
//
// The group's matches are read by one select; the rounds are found by
// following the matches' Winnerto (winners' path) or Loserto (losers' path)
// links in memory from round 1.

#include <platform/db/Connection.h>

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <QTime>

namespace pennant::competitions {

struct TBracketMatch
{
    int matchId = 0;
    int roundNo = 0;
    int matchNumber = 0;
    int team1 = 0, team2 = 0, winner = 0;
    bool played = false;
    int winnerTo = 0, loserTo = 0;
    int team1From = 0, team2From = 0;
    QString team1HowThere, team2HowThere;
    QString roundName;
    QString side1Name, side2Name;  // team or player names ("**Deleted Team**" / "**Missing Member**")
    int seed1 = 0, seed2 = 0;
    QString resultDesc1, resultDesc2;
    QString matchDesc;             // the match type's name; empty when none
    QDate matchDate;
    QTime matchTime;
    QString venue;
    QString compName;
    int numTeams = 0;
};

struct TBracketCell
{
    int column = 0;
    int row = 0;
    int matchId = 0;
    QString text;
    QString hint;
    bool bye = false;        // a side is a bye placeholder: a double click processes or undoes it
    bool bothKnown = false;  // both sides known: a double click opens the match entry
    bool played = false;
};

struct TBracket
{
    int columns = 1;  // the fixed column and one per round
    int rows = 1;     // the fixed row and 2N for N matches in round 1
    QHash<int, QString> roundNames;   // column -> round name (fixed row)
    QHash<int, int> firstRoundNumbers; // row -> match number (fixed column)
    QList<TBracketCell> cells;         // in build order (round 1 by match number, then round 2, ...)
    QList<QPair<int, int>> connectors; // (column, row) of the empty cells with a right border
    int numTeams = 0;
    QString compName;

    const TBracketCell *cellAt(int column, int row) const;
};

// The one select of the group's current matches (parameters: competition, group).
QString BracketMatchesSql(int displayKind);
// The group's current matches, read once (DisplayKind 1 team names, 2 player names).
QList<TBracketMatch> ReadBracketMatches(db::Connection &conn, int compId, int groupNo, int displayKind);

// The competition's style and competitor type; none when it does not exist.
struct TBracketComp
{
    int compStyle = 0;
    int competitorType = 0;
};
std::optional<TBracketComp> ReadBracketComp(db::Connection &conn, int compId);
// The number of game score rows (MATCHSCORES) of a match.
int MatchScoreCount(db::Connection &conn, int matchId);

// The matches of each bracket column (index 0 is round 1) along the path.
QList<QList<TBracketMatch>> BracketRounds(const QList<TBracketMatch> &matches, bool losers);
// The number of bracket columns of the path (0 without round-1 matches).
int CountBracketRounds(const QList<TBracketMatch> &matches, bool losers);

// The grid of the path.
TBracket BuildBracket(const QList<TBracketMatch> &matches, bool losers);

// Whether the empty cell (Column, Row) of a grid of Columns columns carries
// the vertical connector: columns 2 to 6, not the last, when the row modulo
// 2^(c+1) lies between 2^(c-1) and 3 x 2^(c-1).
bool BracketConnectorAt(int column, int row, int columns);

// A cell is painted as unplayed when its text says "Unplayed".
bool BracketCellUnplayed(const QString &text);

// The pages of a printed grid: the columns and rows (not the fixed ones)
// each page holds. The fixed column 0 and row 0 are repeated on every page;
// pages run down the rows first, then across the columns. A column or row
// larger than a page gets a page of its own.
struct TGridPage
{
    QList<int> columns;
    QList<int> rows;
};
QList<TGridPage> GridPages(const QList<int> &columnWidths, const QList<int> &rowHeights, int pageWidth,
                           int pageHeight);

} // namespace pennant::competitions
