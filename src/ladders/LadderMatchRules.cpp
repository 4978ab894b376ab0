/*
 * Folds one match, or one bye, into a team's ladder row and then works out the row's percentage
 * again. addMatchSide drives a match: the forfeit path or the result-and-scores path fills a fresh
 * TMatchSideTotals, and applyMatchTotals then moves it into the row. Counters, bonus points and
 * innings columns go straight to the row, while scores, wickets and most match points wait in the
 * totals. The percentage comes last because it is computed from the accumulated row, not from the
 * single match.
 */
#include "ladders/LadderMatchRules.h"

#include "ladders/PercCalc.h"

#include <QtGlobal>

namespace pennant {

// Copies the row's running totals into a calculator as whole numbers. Sport 4 also passes the
// innings columns and sport 7 the wickets; other sports leave those two inputs untouched.
double CalcLadderPercentage(int sportId, int decPts, const TLadderRow &row)
{
    TCustomPercCalc calc;
    calc.Sport = sportId;
    // A negative count is raised to 0 first, since the unsigned cast would turn -1 into 65535.
    calc.DecPts = static_cast<std::uint16_t>(qMax(decPts, 0));
    calc.ForPts = static_cast<int>(qRound64(row.For_));
    calc.AgstPts = static_cast<int>(qRound64(row.Against));
    if (sportId == 4) {
        calc.InnFor = static_cast<int>(qRound64(row.InningsFor));
        calc.InnAgst = static_cast<int>(qRound64(row.InningsAgst));
    } else if (sportId == 7) {
        calc.InnFor = row.For2;
        calc.InnAgst = row.Against2;
    }
    if (!calc.Calculate())
        return 0.0;
    return calc.Percentage.toDouble();
}

namespace {

// Trimming drops the single blank a new row starts with, so " " becomes "W" and then "WL". The
// letters follow the order of the calls, so matches must be folded in playing order for the record
// to read correctly.
void appendLetter(TLadderRow &r, QChar letter)
{
    r.WDLRecord = r.WDLRecord.trimmed() + letter;
}

// Any side other than 1 is taken as side 2.
int sideTeam(const TLadderMatch &m, int side)
{
    return side == 1 ? m.team1 : m.team2;
}

} // namespace

void addBye(TLadderRow &r, const TLadderSettings &s)
{
    if (s.Byes_to_Played)
        ++r.Played;
    ++r.Byes;
    r.For_ += s.score_for_bye;
    r.Against += s.score_ag_bye;
    r.Points += s.Bye_Pts;
    appendLetter(r, QLatin1Char('B'));
    // Needs the bye scores already added above, as it reads For_ and Against from the row.
    r.Percentage = CalcLadderPercentage(s.Sport_ID, 5, r);
}

void addMatchResult(TLadderRow &r, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m, int side,
                    bool bothInGroup)
{
    const bool one = side == 1;
    const int team = sideTeam(m, side);
    const double ownPen = one ? m.overPen1 : m.overPen2;
    const double ownBat = one ? m.bat1 : m.bat2;
    const double ownBowl = one ? m.bowl1 : m.bowl2;
    const double ownTotal = one ? m.total1 : m.total2;
    // This adjustment goes directly to the row because MatchPoints is assigned, not added to,
    // further down and would overwrite it. With 1 penalty and 3 bonus points the row gains 2 here,
    // and the win or draw points follow in applyMatchTotals. Stored ladder points replace the
    // calculation, so then only the two separate columns change.
    if (s.Sport_ID != 7 && s.bonus_pts_innings_sep) {
        if (!s.UseTeamLadderPts)
            r.Points = r.Points - ownPen + ownBat;
        r.PenaltyPoints += ownPen;
        r.BonusPoints += ownBat;
    }
    // Here the penalty is a count multiplied by the points for each one: 2 at 0.5 adds 1. Points
    // is left alone, as this sport's match points are the side's total.
    if (s.Sport_ID == 7) {
        r.BonusPoints += ownBat + ownBowl;
        r.PenaltyPoints += ownPen * s.Penalty_Points;
    }
    // A washout still runs through the result below, so one without a winner also counts as drawn
    // and earns the draw's points.
    if (m.washout) {
        ++r.Washouts;
        if (s.Washouts_to_Played)
            ++r.Played;
    } else {
        ++r.Played;
    }
    // Lawn bowls by rinks: a winner on equal aggregates won on the rinks, and
    // the aggregates earn both the draw's points (the rinks add their own).
    // By sets the winner is the winner: equal set points decided by the tie
    // break earn the win's and the loss's points.
    if (m.winner == 0) {
        ++r.Drawn;
        appendLetter(r, QLatin1Char('D'));
        // Only score1 is tested, so a 0-0 draw earns Draw_Pts_No_Score and a 1-1 draw Draw_Pts.
        t.MatchPoints = s.Sport_ID == 7 ? ownTotal : (m.score1 > 0 ? s.Draw_Pts : s.Draw_Pts_No_Score);
    } else if (m.winner == team) {
        ++r.Won;
        if (bothInGroup)
            ++r.ConfWins;
        appendLetter(r, QLatin1Char('W'));
        if (one)
            ++r.HomeWins;
        else
            ++r.AwayWins;
        if (s.Sport_ID == 7)
            t.MatchPoints = ownTotal;
        else if (s.Sport_ID == 3 && s.RinksScoring)
            t.MatchPoints = m.score1 == m.score2 ? s.Draw_Pts : s.Win_Pts;
        else
            t.MatchPoints = s.Win_Pts;
    } else {
        ++r.Lost;
        if (bothInGroup)
            ++r.ConfLosses;
        appendLetter(r, QLatin1Char('L'));
        if (one)
            ++r.HomeLosses;
        else
            ++r.AwayLosses;
        if (s.Sport_ID == 7)
            t.MatchPoints = ownTotal;
        else if (s.Sport_ID == 3 && s.RinksScoring)
            t.MatchPoints = m.score1 == m.score2 ? s.Draw_Pts : s.Loss_Pts;
        else
            t.MatchPoints = s.Loss_Pts;
    }
}

void collectMatchScores(TLadderRow &r, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m, int side,
                        const TTeamInnings *innings, const TTeamInnings *opponentInnings)
{
    const bool one = side == 1;
    if (s.Sport_ID != 7) {
        t.ScoreFor = one ? m.score1 : m.score2;
        t.ScoreAgainst = one ? m.score2 : m.score1;
    } else {
        // Adds up to two innings: 150 for 10 and 120 for 8 give 270 for 18. A missing record or
        // first innings gives 0 for 0, and a second innings without a first is ignored.
        auto sum = [](const TTeamInnings *in, double &score, int &wkts) {
            score = 0;
            wkts = 0;
            if (!in || !in->has1)
                return;
            score = in->score1;
            wkts = in->wkts1;
            if (in->has2) {
                score += in->score2;
                wkts += in->wkts2;
            }
        };
        sum(innings, t.ScoreFor, t.WicketsFor);
        sum(opponentInnings, t.ScoreAgainst, t.WicketsAgainst);
    }
    // Bowls by sets fills the innings columns from the points fields and keeps the bowl figures as
    // sets; the other cases take the innings fields.
    if (s.Sport_ID == 3 && !s.RinksScoring) {
        r.SetsForBowls += one ? m.bowl1 : m.bowl2;
        r.SetsAgstBowls += one ? m.bowl2 : m.bowl1;
        r.InningsFor += one ? m.points1 : m.points2;
        r.InningsAgst += one ? m.points2 : m.points1;
    } else {
        r.InningsFor += one ? m.innings1 : m.innings2;
        r.InningsAgst += one ? m.innings2 : m.innings1;
    }
}

void addForfeitResult(TLadderRow &r, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m, int side)
{
    const bool one = side == 1;
    const int team = sideTeam(m, side);
    // The test for 0 keeps a forfeit without a winner from matching a team id of 0; both sides
    // then count as forfeiting.
    const bool winner = m.winner != 0 && m.winner == team;
    const double ownTotal = one ? m.total1 : m.total2;
    // Shared by the sports below; whether a forfeit also counts as a win, loss or game played
    // depends on four separate settings.
    auto counters = [&] {
        if (winner) {
            ++r.ForfeitWins;
            if (s.FWinstoWins)
                ++r.Won;
            if (s.FWinstoPlayed)
                ++r.Played;
        } else {
            ++r.Forfeits;
            if (s.FLossestoLosses)
                ++r.Lost;
            if (s.FLossestoPlayed)
                ++r.Played;
        }
    };
    switch (s.Sport_ID) {
    case 14:
        // Gaelic football: a forfeit changes nothing here.
        return;
    case 7:
        if (!s.UseTeamLadderPts)
            t.MatchPoints = ownTotal;
        counters();
        return;
    case 3:
        counters();
        if (s.RinksScoring) {
            // The whole rink award is made here because applyMatchTotals skips rink results on a
            // forfeit. With 4 rinks at 2 points and Forfeit_Pts of 3, the winner gets 11.
            if (!s.UseTeamLadderPts)
                t.MatchPoints = winner ? s.Num_Rinks * s.Rink_win_pts + s.Forfeit_Pts
                                       : s.Num_Rinks * s.Rink_loss_pts + s.Forfeit_pts_ag;
            t.ScoreFor = winner ? s.Forfeit_win_for : s.Forfeit_win_agst;
            t.ScoreAgainst = winner ? s.Forfeit_win_agst : s.Forfeit_win_for;
        } else {
            t.ScoreFor = one ? m.score1 : m.score2;
            t.ScoreAgainst = one ? m.score2 : m.score1;
            r.InningsFor += one ? m.points1 : m.points2;
            r.InningsAgst += one ? m.points2 : m.points1;
            if (winner) {
                r.SetsForBowls += one ? m.bowl1 : m.bowl2;
                r.SetsAgstBowls += one ? m.bowl2 : m.bowl1;
            }
        }
        return;
    default:
        break;
    }
    if (s.bonus_pts_innings_sep) {
        const double ownPen = one ? m.overPen1 : m.overPen2;
        const double ownBat = one ? m.bat1 : m.bat2;
        // Unlike in addMatchResult, the adjustment can wait in the totals, because the forfeit
        // points below are added to it: 0 - 1 + 3, then 4 more, makes 6.
        if (!s.UseTeamLadderPts)
            t.MatchPoints = t.MatchPoints - ownPen + ownBat;
        r.PenaltyPoints += ownPen;
        r.BonusPoints += ownBat;
    }
    t.ScoreFor = one ? m.score1 : m.score2;
    t.ScoreAgainst = one ? m.score2 : m.score1;
    counters();
    if (!s.UseTeamLadderPts)
        t.MatchPoints += winner ? s.Forfeit_Pts : s.Forfeit_pts_ag;
}

// Must run once for each side, after the totals are filled, since everything here accumulates.
void applyMatchTotals(TLadderRow &r, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m, int side,
                      const TRinkResults *rinks)
{
    const int team = sideTeam(m, side);
    r.For_ += t.ScoreFor;
    r.Against += t.ScoreAgainst;
    if (s.Sport_ID == 7) {
        r.For2 += t.WicketsFor;
        r.Against2 += t.WicketsAgainst;
    }
    // Adds to the aggregate's points already in the totals: 3 rinks won at 2 and 1 tied at 1 add
    // 7.
    if (s.Sport_ID == 3 && s.RinksScoring && !m.forfeit && rinks)
        t.MatchPoints += rinks->won * s.Rink_win_pts + rinks->lost * s.Rink_loss_pts + rinks->tied * s.Rink_tie_pts;
    // The stored points replace the calculated ones entirely, including the rink points just
    // added.
    if (s.UseTeamLadderPts)
        r.Points += team == m.team1 ? m.ladPts1 : m.ladPts2;
    else
        r.Points += t.MatchPoints;
}

void addMatchSide(TLadderRow &r, const TLadderSettings &s, const TLadderMatch &m, int side,
                  const TMatchSideFacts &facts)
{
    // Starts at zero for each side, so a path that sets nothing adds no scores or calculated
    // points.
    TMatchSideTotals t;
    if (m.forfeit) {
        addForfeitResult(r, t, s, m, side);
    } else {
        addMatchResult(r, t, s, m, side, facts.bothInGroup);
        collectMatchScores(r, t, s, m, side, facts.innings, facts.opponentInnings);
    }
    applyMatchTotals(r, t, s, m, side, facts.rinks);
    r.Percentage = CalcLadderPercentage(s.Sport_ID, 5, r);
}

} // namespace pennant
