#pragma once
// The quick results entry grid without a window: its columns and their
// layout per sport, which cells may be typed into, which keys pass, where
// Enter and Tab lead, and the cells derived after each edit (scores from
// goals and behinds, sets won, rink points, aggregates). Pure functions over
// a row's cell texts, as the grid shows them.
//
// Columns: 0 node marker, 1 competition, 2 round, 3 side 1 name, 4 to 8 side 1
// detail scores, 9 side 1 score, 10 side 2 name, 11 to 15 side 2 detail
// scores, 16 side 2 score, 17 match id, 18 competition id, 19 forfeit
// ("Yes"/"No"), 20 the competition's UseSuperGoals text, 21 its SuperGoalPts.

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

#include "results/ScoreStyles.h"

#include <array>

namespace pennant::results {

// Sports the quick entry treats apart (Comp.Sport_ID).
namespace QuickSport {
enum : int {
    Football = 1, Baseball = 2, LawnBowls = 3, Softball = 4, Basketball = 6, Cricket = 7, Volleyball = 11,
    GaelicFootball = 14, BeachVolleyball = 21
};
}

constexpr int QuickColumnCount = 22;
namespace QuickCol {
enum : int {
    Node = 0, Competition = 1, Round = 2, Team1 = 3, Score1 = 9, Team2 = 10, Score2 = 16, MatchID = 17, CompID = 18,
    Forfeit = 19, UseSuperGoals = 20, SuperGoalPts = 21
};
}

using TQuickCells = std::array<QString, QuickColumnCount>;

// What the grid is showing: the sport, the bowls match type ("R" rinks,
// "S" sets) and whether basketball is entered by quarters (the federation
// edition, client id "0003").
struct TQuickContext
{
    int sport = 0;
    QChar bowlsType = QLatin1Char('R');
    bool basketballQuarters = false;
};

// The competition values of a row's match that editing reads.
struct TQuickRowFacts
{
    bool useSuperGoals = false;
    double superGoalPts = 0;
    int numRinks = 0;
    double rinkWinPts = 0, rinkLossPts = 0, rinkTiePts = 0;
    double winPts = 0, lossPts = 0, drawPts = 0;
};

// Numbers as typed: empty (or unreadable) counts 0. Decimals are read with
// "." whatever the locale; a whole number drops the decimals.
double QuickDecimal(const QString &text, bool *ok = nullptr);
int QuickWholeNumber(const QString &text);
// A derived number as the grid shows it: "3", "2.5", "36".
QString QuickNumberText(double value);

// A true UseSuperGoals text: "T" or "Y" as first character, any case.
bool IsTrueFlagText(const QString &text);

// A cell's number as stored: NULL when empty.
QVariant QuickCellValue(const QString &text);
// Volleyball: sets 1 to 5 (columns 4-8 against 11-15); a set empty on both
// sides is skipped, the higher side counts 1, equal values 0.5 each. Writes
// the counts into columns 9 and 16.
void CalcSetsWon(TQuickCells &cells);
// Lawn bowls by sets: the set scores of a row (columns 4 to 6 against 11 to
// 13), read as the full entry reads them.
TBowlsSetScores QuickBowlsSetScores(const TQuickCells &cells);
// Scores them by the rule both windows share (CalcBowlsSetResult): the sets
// with the tie break into 9 and 16, the points of sets 1 and 2 into 8 and 15.
// Nothing while both set 1 values are 0 or a set score is no whole number.
void CalcBowlsSets(TQuickCells &cells);
// Lawn bowls by rinks: the side's points from rinks 1 to 4 (a rink shown "x"
// is skipped; the higher side gets the rink win points, the lower the loss
// points, equal values the tie points each) and from the aggregates
// (columns 8 and 15: win, loss or draw points).
double CalcRinkPoints(int side, const TQuickCells &cells, const TQuickRowFacts &facts);

// The grid's captions and hidden columns for a sport.
struct TQuickLayout
{
    std::array<QString, QuickColumnCount> captions;
    std::array<bool, QuickColumnCount> hidden{};
};
// SuperGoalsInUse: a listed football match's competition uses super goals;
// MaxRinks: the largest Num_Rinks of the listed rinks matches (0 none).
TQuickLayout QuickEntryLayout(const TQuickContext &ctx, bool superGoalsInUse, int maxRinks);

// "Bye" or "Undecided" (any case): a side whose scores cannot be entered.
bool IsPlaceholderSide(const QString &sideText);
// A score cell that cannot be entered and is painted so: the score cells of
// a row against a bye or an undecided side, and the super goal cells of a
// football row whose competition does not use super goals.
bool QuickCellLocked(int sport, const TQuickCells &cells, int column);
// Whether the cell may be typed into.
bool QuickCellEditable(const TQuickContext &ctx, const TQuickCells &cells, const TQuickRowFacts &facts, int column);
// Whether the score cells take decimals: only lawn bowls rinks (shots may be
// halved there); every other cell, bowls set scores included, takes whole numbers.
bool QuickDecimalCells(const TQuickContext &ctx);
// Digits, Backspace, Tab, line feed and Enter; "." where the cells take
// decimals. No minus.
bool QuickKeyAccepted(const TQuickContext &ctx, QChar key);
// A text put into a cell at once (pasted, say) is held to what the keys
// allow: digits only, for bowls rinks a decimal number. Empty when it is
// accepted, else the words refusing it, naming the cell by Caption.
QString QuickCellTextRefusal(const TQuickContext &ctx, const QString &caption, const QString &text);

// The detail cells stored as whole numbers (goals, behinds, innings,
// quarters, set points, bowls set scores: all but bowls rinks) take nothing
// else: a fraction there, read from a match stored so elsewhere, is neither
// cut down nor written back changed. Empty when each such cell holds a whole
// number or nothing, else the words refusing the save, naming the cell and
// its side (ReadWholeScore, as the full entry words it).
QString QuickWholeNumberRefusal(const TQuickContext &ctx, const TQuickCells &cells);

// The columns Enter and Tab step through.
QList<int> QuickColumnSet(const TQuickContext &ctx, bool rowUsesSuperGoals);
struct TQuickCellPos
{
    int row = 0;
    int column = 0;
    bool operator==(const TQuickCellPos &) const = default;
};
// Where Enter (or Tab) leads from a cell: the next shown column of the set to
// the right, else the next row's first shown column of the set (from column
// 4 on); on the last row the cursor stays in its row at that column. Rows
// count from 1 to RowCount.
TQuickCellPos QuickNextCell(const QList<int> &columnSet, const std::array<bool, QuickColumnCount> &hidden, int row,
                            int column, int rowCount);

// Recomputes the derived cells after an edit of Column (see the functions
// above). Returns true when the row counts as changed (every edit of a
// score cell).
bool QuickCellEdited(const TQuickContext &ctx, TQuickCells &cells, const TQuickRowFacts &facts, int column);

} // namespace pennant::results
