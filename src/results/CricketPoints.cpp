/*
 * Turns the runs, wickets and result types of a scorecard into bonus points, totals, extras and a
 * winner. The functions keep no state: the Recalculate functions and ChooseResultType change the
 * card they are given, the others just return a value. ChooseResultType sets the match points but
 * not the totals, so RecalculateAllPoints has to run after it for the totals to follow.
 */
#include "results/CricketPoints.h"

#include <cmath>

namespace pennant::results {

double RoundPoints(double value)
{
    return std::round(value * 100.0) / 100.0;
}

double BowlingPoints(const TBonusSettings &s, int wickets1, int wickets2)
{
    if (s.wicketsPerBlock == 0)
        return 0;
    // Part blocks earn their share, unlike in BattingPoints: 7 wickets at 1 point per 2 wickets
    // give 3.5.
    const int wickets = s.secondInningsCounts ? wickets1 + wickets2 : wickets1;
    return RoundPoints(wickets * s.bowlingBonus / s.wicketsPerBlock);
}

double BattingPoints(const TBonusSettings &s, int runs1, int runs2)
{
    const int b = s.runsPerBlock;
    if (b == 0)
        return 0;
    // Integer division drops unfinished blocks, so the grouping matters: with 100 runs per block,
    // 190 and 170 give 1 + 1 = 2 blocks separately but 360 / 100 = 3 together.
    int blocks = 0;
    if (s.secondInningsCounts && s.inningsSeparately)
        blocks = runs1 / b + runs2 / b;
    else if (s.secondInningsCounts)
        blocks = (runs1 + runs2) / b;
    else
        blocks = runs1 / b;
    return RoundPoints(blocks * s.battingBonus);
}

int InningsExtras(int byes, int legByes, int wides, int noBalls, int penaltyRuns)
{
    return byes + legByes + wides + noBalls - penaltyRuns;
}

double TotalPoints(double matchPoints, double batting, double bowling, double oversPenalties, double penaltyPoints)
{
    // For example, 6 + 1.5 + 3.5 less 2 penalty overs at 0.5 each gives 10.
    return RoundPoints(matchPoints + batting + bowling - oversPenalties * penaltyPoints);
}

QString CompletionCode(int wickets, const QString &current)
{
    if (wickets == 10)
        return QStringLiteral("A/O");
    if (wickets >= 1 && wickets <= 9)
        return QStringLiteral("U/F");
    // With 0 wickets the code already entered stays, since the count alone does not tell whether
    // the innings began.
    return current;
}

THowOutFlags HowOutFlags(const QString &howOutCode)
{
    const QString code = howOutCode.trimmed().toUpper();
    // The empty test must come first, because code[0] needs at least one character. Only the first
    // letter decides.
    if (code.isEmpty() || code[0] == QLatin1Char('D'))
        return {false, false};
    const QChar c = code[0];
    if (c == QLatin1Char('N') || c == QLatin1Char('X') || c == QLatin1Char('Y'))
        return {true, true};
    return {true, false};
}

bool IsForfeitType(const QString &name)
{
    return name.toLower().contains(QStringLiteral("forfeit"));
}

const TResultType *FindResultType(const QList<TResultType> &types, int id)
{
    for (const TResultType &t : types)
        if (t.id == id)
            return &t;
    return nullptr;
}

std::optional<int> ParseCount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

void RecalculateAllPoints(TCricketPoints &card, const TBonusSettings &s)
{
    // The wickets that fell in a team's innings earn the other side its bowling points.
    card.side[1].bowling = BowlingPoints(s, card.innings[0][0].wickets, card.innings[0][1].wickets);
    // Batting points stay with the side that made the runs, so each innings pair feeds both sides.
    card.side[0].batting = BattingPoints(s, card.innings[0][0].score, card.innings[0][1].score);
    card.side[0].bowling = BowlingPoints(s, card.innings[1][0].wickets, card.innings[1][1].wickets);
    card.side[1].batting = BattingPoints(s, card.innings[1][0].score, card.innings[1][1].score);
    // Runs last because the totals use the bonuses just set. Missing match points count as 0 here
    // but stay empty on the card, where DecideWinner can still tell them from a real 0.
    for (TSidePoints &side : card.side)
        side.total = TotalPoints(side.points.value_or(0), side.batting, side.bowling, side.oversPenalties,
                                 s.penaltyPoints);
}

void RecalculateAllExtras(TCricketPoints &card)
{
    for (auto &team : card.innings)
        for (TInningsEntry &inn : team)
            inn.extras = InningsExtras(inn.byes, inn.legByes, inn.wides, inn.noBalls, inn.penalties);
}

void ChooseResultType(TCricketPoints &card, const QList<TResultType> &types, int team, int typeId)
{
    // Any value other than 2 is treated as team 1.
    const int own = team == 2 ? 1 : 0;
    const TResultType *chosen = FindResultType(types, typeId);
    card.side[own].resultType = typeId;
    // An unknown type gives 0 points rather than none, so the side counts as having points.
    card.side[own].points = chosen ? chosen->points : 0;
    // Only team 1's choice carries over to the other side; a later choice for team 2 replaces that
    // side's type and leaves team 1 alone.
    if (own == 0) {
        card.side[1].resultType = chosen ? chosen->otherTeam : 0;
        const TResultType *other = FindResultType(types, card.side[1].resultType);
        card.side[1].points = other ? other->points : 0;
    }
    // Looked up again from the card, so a forfeit on the side not being changed still counts.
    const TResultType *t1 = FindResultType(types, card.side[0].resultType);
    const TResultType *t2 = FindResultType(types, card.side[1].resultType);
    card.forfeit = (t1 && IsForfeitType(t1->name)) || (t2 && IsForfeitType(t2->name));
}

TWinnerDecision DecideWinner(const std::optional<double> &points1, const std::optional<double> &points2,
                             int team1, int team2)
{
    if (!points1 || !points2)
        return {false, std::nullopt};
    if (*points1 > *points2)
        return {true, team1};
    if (*points1 < *points2)
        return {true, team2};
    // A tie stores winner 0, which differs from the empty winner returned when points are missing.
    return {true, 0};
}

} // namespace pennant::results
