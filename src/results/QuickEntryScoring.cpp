/*
 * Holds the rules of the entry grid as functions over one row's cell texts: which columns a sport
 * shows, what may be typed where, how text becomes numbers and how totals follow from details. The
 * two sides lie in mirrored blocks, columns 4 to 9 and 11 to 16, so one offset from 4 or 11 means
 * the same cell for either side. After an edit QuickCellEdited rewrites the derived cells in
 * place, using the scoring functions of the other results headers where a sport has its own rule.
 * Nothing is kept between calls; the context, the cells and the row facts carry everything.
 */
#include "results/QuickEntryScoring.h"

#include "results/BowlsScoring.h"
#include "results/PeriodStats.h"
#include "results/ScoreStyles.h"

#include <QLocale>

#include <algorithm>

#include <cmath>

namespace pennant::results {

namespace {

// The gap at column 10 is the second side's name, which lies between the two score blocks.
bool IsScoreColumn(int column)
{
    return (column >= 4 && column <= 9) || (column >= 11 && column <= 16);
}

// The side (1 or 2) of a detail or score column; 0 for any other.
int SideOf(int column)
{
    if (column >= 4 && column <= 9)
        return 1;
    if (column >= 11 && column <= 16)
        return 2;
    return 0;
}

} // namespace

// Blank text counts as a good 0, while unreadable text also returns 0 but sets ok to false, so a
// caller that must tell them apart has to pass ok. The C locale keeps the point as decimal sign
// whatever the workstation's regional settings.
double QuickDecimal(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool good = false;
    const double v = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// Cuts the fraction off instead of rounding: "7.9" gives 7. Blank or unreadable text gives 0.
int QuickWholeNumber(const QString &text)
{
    return static_cast<int>(std::trunc(QuickDecimal(text)));
}

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as "0.3", and a whole value
// gets no decimals: 57 shows as "57".
QString QuickNumberText(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

// Only the first letter counts, in either case: "True", "t" and "yes" are true, while blank text
// and "1" are false.
bool IsTrueFlagText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    return t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y'));
}

// Blank becomes a null value, so a set not entered stays distinct from one entered as 0.
// Unreadable text does not become null but 0.
QVariant QuickCellValue(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(QuickDecimal(text));
}

void CalcSetsWon(TQuickCells &cells)
{
    // Counted on the set points as they stand in the cells (and are stored),
    // by the full entry's rule.
    QVariant side1[5], side2[5];
    for (int set = 0; set < 5; ++set) {
        side1[set] = QuickCellValue(cells[4 + set]);
        side2[set] = QuickCellValue(cells[11 + set]);
    }
    const TVolleyballTotals t = VolleyballSetTotals(side1, side2);
    cells[QuickCol::Score1] = QuickNumberText(t.sets[0]);
    cells[QuickCol::Score2] = QuickNumberText(t.sets[1]);
}

// The cell texts are passed on unconverted, because QuickDecimal would turn an unreadable score
// into 0 and ReadBowlsSetScores could then no longer refuse it.
TBowlsSetScores QuickBowlsSetScores(const TQuickCells &cells)
{
    QVariant values[2][3];
    for (int k = 0; k < 3; ++k) {
        values[0][k] = cells[4 + k];
        values[1][k] = cells[11 + k];
    }
    const QString sides[2] = {cells[QuickCol::Team1], cells[QuickCol::Team2]};
    return ReadBowlsSetScores(values, sides);
}

void CalcBowlsSets(TQuickCells &cells)
{
    // Scored by the one rule of both result windows; a set score that is no
    // whole number leaves the derived cells alone (the save refuses it).
    const TBowlsSetScores scores = QuickBowlsSetScores(cells);
    if (!scores.refusal.isEmpty())
        return;
    const TBowlsSetResult r = CalcBowlsSetResult(scores);
    // A result not marked as written leaves the four derived cells with their earlier contents;
    // they are not blanked.
    if (!r.written)
        return;
    cells[QuickCol::Score1] = QuickNumberText(r.sets[0]);
    cells[QuickCol::Score2] = QuickNumberText(r.sets[1]);
    cells[8] = QuickNumberText(r.score[0]);
    cells[15] = QuickNumberText(r.score[1]);
}

// Reads the aggregates from cells 8 and 15 instead of adding up the rinks, so both must be current
// before the call.
double CalcRinkPoints(int side, const TQuickCells &cells, const TQuickRowFacts &facts)
{
    // The rinks the competition plays (the others show "x"), with the aggregates as typed.
    double rinks[2][5] = {};
    int n = 0;
    for (int rink = 0; rink < 4; ++rink) {
        // Side 1's cell alone decides whether a rink is skipped, and the rinks kept are packed
        // together: "12", "x", "9", "x" gives two rinks, 12 and 9. A blank cell is not skipped; it
        // counts as a rink with 0.
        if (cells[4 + rink].trimmed() == QLatin1String("x"))
            continue;
        rinks[0][n] = QuickDecimal(cells[4 + rink]);
        rinks[1][n] = QuickDecimal(cells[11 + rink]);
        ++n;
    }
    TRinkSettings settings;
    settings.numRinks = n;
    settings.rinkWin = facts.rinkWinPts;
    settings.rinkLoss = facts.rinkLossPts;
    settings.rinkTie = facts.rinkTiePts;
    settings.win = facts.winPts;
    settings.loss = facts.lossPts;
    settings.draw = facts.drawPts;
    const TRinkResult r = ScoreRinks(rinks[0], rinks[1], QuickDecimal(cells[8]), QuickDecimal(cells[15]), settings);
    return r.side[side == 1 ? 0 : 1].points;
}

TQuickLayout QuickEntryLayout(const TQuickContext &ctx, bool superGoalsInUse, int maxRinks)
{
    TQuickLayout l;
    const char *initial[QuickColumnCount] = {"",      "Competition", "Round", "Team 1", "Goals", "Behds",
                                             "Set 3", "Set 4",       "Set 5", "Score",  "Team 2", "Goals",
                                             "Behds", "Set 3",       "Set 4", "Set 5",  "Score",  "MatchID",
                                             "CompID", "Forfeit",    "UseSuperGoals", "SuperGoalPts"};
    for (int c = 0; c < QuickColumnCount; ++c)
        l.captions[c] = QString::fromLatin1(initial[c]);
    // These columns are hidden but still carry data: the edit checks read the match number and the
    // super goals flag from the row's cells.
    for (int c : {QuickCol::MatchID, QuickCol::CompID, QuickCol::UseSuperGoals, QuickCol::SuperGoalPts})
        l.hidden[c] = true;

    // Columns 4 to 9 of side 1; side 2 mirrors them in 11 to 16. An empty
    // caption hides the column.
    std::array<QString, 6> detail;
    switch (ctx.sport) {
    case QuickSport::Football:
        detail = {"Goals", "Behds", superGoalsInUse ? "Spr Gls" : "", "", "", "Score"};
        break;
    case QuickSport::Baseball:
    case QuickSport::Softball:
        detail = {"Innings", "", "", "", "", "Score"};
        break;
    case QuickSport::LawnBowls:
        if (ctx.bowlsType == QLatin1Char('S')) {
            detail = {BowlsSetCaption(0), BowlsSetCaption(1), BowlsSetCaption(2), "", "Set Points", "Sets"};
        } else {
            detail = {"Rink 1", "Rink 2", "Rink 3", "Rink 4", "Agg", "Score"};
            // With maxRinks 2 the captions of rinks 3 and 4 are cleared, which hides columns 6, 7,
            // 13 and 14. A negative count is taken as 0, and 4 or more hides none.
            for (int rink = std::max(maxRinks, 0); rink < 4; ++rink)
                detail[rink].clear();
        }
        break;
    case QuickSport::Basketball:
        if (ctx.basketballQuarters) {
            detail = {"Qtr 1", "Qtr 2", "Qtr 3", "Qtr 4", "", "Score"};
            break;
        }
        detail = {"", "", "", "", "", "Score"};
        break;
    case QuickSport::Volleyball:
    case QuickSport::BeachVolleyball:
        detail = {"Set 1", "Set 2", "Set 3", "Set 4", "Set 5", "Score"};
        break;
    default:
        detail = {"", "", "", "", "", "Score"};
        break;
    }
    for (int i = 0; i < 6; ++i)
        for (int c : {4 + i, 11 + i}) {
            l.hidden[c] = detail[i].isEmpty();
            if (!detail[i].isEmpty())
                l.captions[c] = detail[i];
        }
    return l;
}

// "Bye" must match in exact case, while "Undecided" matches in any case.
bool IsPlaceholderSide(const QString &sideText)
{
    const QString t = sideText.trimmed();
    return t == QLatin1String("Bye") || t.compare(QLatin1String("Undecided"), Qt::CaseInsensitive) == 0;
}

// Works from the cells alone, so the super goals flag is read from its hidden column, where
// QuickCellEditable takes it from the row facts. One placeholder side locks the score cells of
// both sides.
bool QuickCellLocked(int sport, const TQuickCells &cells, int column)
{
    if (!IsScoreColumn(column))
        return false;
    if (IsPlaceholderSide(cells[QuickCol::Team1]) || IsPlaceholderSide(cells[QuickCol::Team2]))
        return true;
    return sport == QuickSport::Football && (column == 6 || column == 13) &&
           !IsTrueFlagText(cells[QuickCol::UseSuperGoals]);
}

bool QuickCellEditable(const TQuickContext &ctx, const TQuickCells &cells, const TQuickRowFacts &facts, int column)
{
    if (!IsScoreColumn(column) || cells[QuickCol::MatchID].isEmpty())
        return false;
    if (IsPlaceholderSide(cells[QuickCol::Team1]) || IsPlaceholderSide(cells[QuickCol::Team2]))
        return false;
    const int offset = SideOf(column) == 1 ? column - 4 : column - 11; // 0 to 5
    switch (ctx.sport) {
    case QuickSport::LawnBowls:
        if (ctx.bowlsType == QLatin1Char('S'))
            return offset <= 2;
        // With 3 rinks, offsets 0 to 2 are open, which are columns 4 to 6 and 11 to 13. The
        // aggregate and score further right are calculated, not typed.
        return offset < std::max(facts.numRinks, 0);
    case QuickSport::Football:
        return offset != 2 || facts.useSuperGoals;
    default:
        return true;
    }
}

bool QuickDecimalCells(const TQuickContext &ctx)
{
    return ctx.sport == QuickSport::LawnBowls && ctx.bowlsType != QLatin1Char('S');
}

bool QuickKeyAccepted(const TQuickContext &ctx, QChar key)
{
    // isDigit also accepts the digits of other scripts, so the code is limited to ASCII here.
    if (key.isDigit())
        return key.unicode() < 128;
    switch (key.unicode()) {
    case 8:   // Backspace
    case 9:   // Tab
    case 10:  // line feed
    case 13:  // Enter
        return true;
    case '.':
        return QuickDecimalCells(ctx);
    default:
        return false;
    }
}

// Returns an empty string when the text is acceptable, blank text included. The whole text is
// tested again because pasted text need not have passed the key filter; isPrint turns away the
// control characters that QuickKeyAccepted lets through as keys.
QString QuickCellTextRefusal(const TQuickContext &ctx, const QString &caption, const QString &text)
{
    const QString t = text.trimmed();
    bool accepted = true;
    for (QChar c : t)
        accepted = accepted && c.isPrint() && QuickKeyAccepted(ctx, c);
    // Text such as "1.2.3" passes the test of each character, so only reading it as a number finds
    // the fault.
    if (accepted && QuickDecimalCells(ctx))
        QuickDecimal(t, &accepted);
    if (accepted)
        return {};
    return QuickDecimalCells(ctx)
               ? QStringLiteral("\"%1\" cannot be entered in %2: it takes a number without a sign (digits and one "
                                "decimal point).")
                     .arg(t, caption)
               : QStringLiteral("\"%1\" cannot be entered in %2: it takes a whole number without a sign (digits "
                                "only).")
                     .arg(t, caption);
}

QString QuickWholeNumberRefusal(const TQuickContext &ctx, const TQuickCells &cells)
{
    if (QuickDecimalCells(ctx))
        return {};
    // Asking for super goals and 4 rinks keeps the football captions complete, so a refusal can
    // name the column. The first bad cell in column order is the one reported.
    const TQuickLayout layout = QuickEntryLayout(ctx, true, 4);
    for (int column : QuickColumnSet(ctx, true)) {
        if (column == QuickCol::Score1 || column == QuickCol::Score2)
            continue;
        const QString side = cells[SideOf(column) == 1 ? QuickCol::Team1 : QuickCol::Team2];
        if (const TWholeScore w = ReadWholeScore(cells[column], layout.captions[column], side); !w.refusal.isEmpty())
            return w.refusal;
    }
    return {};
}

// Each list is in ascending order, which QuickNextCell relies on to find the next column to the
// right. A list may hold columns the layout hides, so a caller moving the cursor must check for
// that.
QList<int> QuickColumnSet(const TQuickContext &ctx, bool rowUsesSuperGoals)
{
    switch (ctx.sport) {
    case QuickSport::Football:
        if (rowUsesSuperGoals)
            return {4, 5, 6, 11, 12, 13};
        return {4, 5, 11, 12};
    case QuickSport::Baseball:
    case QuickSport::Softball:
        return {4, 5, 11, 12};
    case QuickSport::LawnBowls:
        if (ctx.bowlsType == QLatin1Char('S'))
            return {4, 5, 6, 11, 12, 13};
        return {4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
    case QuickSport::Volleyball:
    case QuickSport::BeachVolleyball:
        return {4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
    case QuickSport::Basketball:
        if (ctx.basketballQuarters)
            return {4, 5, 6, 7, 9, 11, 12, 13, 14, 16};
        return {9, 16};
    default:
        return {9, 16};
    }
}

// With columns 4, 5, 11 and 12 visible, column 5 leads to 11 in the same row, and 12 leads to
// column 4 of the next row. In row rowCount it goes back to that row's first column instead. When
// no listed column is visible the column stays as it was.
TQuickCellPos QuickNextCell(const QList<int> &columnSet, const std::array<bool, QuickColumnCount> &hidden, int row,
                            int column, int rowCount)
{
    for (int c : columnSet)
        if (c > column && !hidden[c])
            return {row, c};
    int first = column;
    for (int c : columnSet)
        if (c >= 4 && !hidden[c]) {
            first = c;
            break;
        }
    if (row < rowCount)
        return {row + 1, first};
    return {row, first};
}

// Returns false for a column outside the score blocks, with nothing changed.
bool QuickCellEdited(const TQuickContext &ctx, TQuickCells &cells, const TQuickRowFacts &facts, int column)
{
    const int side = SideOf(column);
    if (side == 0)
        return false;
    // A score typed directly stands as typed; it is replaced only when a later detail edit
    // recalculates it.
    if (column == QuickCol::Score1 || column == QuickCol::Score2)
        return true;
    const int base = side == 1 ? 4 : 11;
    switch (ctx.sport) {
    case QuickSport::Basketball:
        if (ctx.basketballQuarters) {
            double sum = 0;
            // Quarters of 20, 15, blank and 22 give 57, as a blank adds 0.
            for (int q = 0; q < 4; ++q)
                sum += QuickDecimal(cells[base + q]);
            cells[base + 5] = QuickNumberText(sum);
        }
        break;
    case QuickSport::LawnBowls:
        if (ctx.bowlsType == QLatin1Char('S')) {
            CalcBowlsSets(cells);
        } else {
            double agg = 0;
            for (int rink = 0; rink < 4; ++rink)
                agg += QuickDecimal(cells[base + rink]);
            // The aggregate must be stored before CalcRinkPoints runs, since that reads it from
            // the cell. Both sides' points are then recalculated, because a rink score on one side
            // can change what the other side earns. An "x" adds 0 to the sum.
            cells[base + 4] = QuickNumberText(agg);
            cells[QuickCol::Score1] = QuickNumberText(CalcRinkPoints(1, cells, facts));
            cells[QuickCol::Score2] = QuickNumberText(CalcRinkPoints(2, cells, facts));
        }
        break;
    case QuickSport::Football: {
        // Only the edited side's total is rewritten. Whether super goals count comes from the row
        // facts, not from the hidden flag cell.
        const TFootballScore s = FootballScoreText(QuickWholeNumber(cells[base]), QuickWholeNumber(cells[base + 1]),
                                                   QuickWholeNumber(cells[base + 2]), facts.useSuperGoals,
                                                   facts.superGoalPts);
        cells[base + 5] = QString::number(s.total);
        break;
    }
    case QuickSport::Volleyball:
    case QuickSport::BeachVolleyball:
        CalcSetsWon(cells);
        break;
    default:
        break;
    }
    return true;
}

} // namespace pennant::results
