/*
 * Turns typed or stored result values into numbers, then decides sets, rubbers and whole matches
 * from them. The lenient readers turn unreadable text into 0, while the whole-number reader hands
 * back a refusal that the caller has to check before scoring. For bowls the order is read,
 * validate, calculate, since the calculation sees only numbers and not which cells were blank.
 * Rubbers are decided one at a time from their sets; the match result is worked out separately
 * from totals per side. No state is kept between calls.
 */
#include "results/ScoreStyles.h"

#include <QLocale>

#include <cmath>

namespace pennant::results {

double ReadScoreNumber(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLocale().groupSeparator());
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// A refused value comes back with entered true and value 0, so a caller that skips the refusal
// would score it as 0.
TWholeScore ReadWholeScore(const QVariant &value, const QString &caption, const QString &side)
{
    TWholeScore s;
    QString shown;
    double v = 0;
    bool ok = true;
    if (value.isNull() || !value.isValid())
        return s;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        shown = value.toString().trimmed();
        if (shown.isEmpty())
            return s;
        // The C locale makes the reading independent of the user's regional settings; "12.0"
        // passes as the whole number 12.
        v = QLocale::c().toDouble(shown, &ok);
    } else {
        v = value.toDouble(&ok);
        shown = QLocale::c().toString(v, 'g', 15);
    }
    s.entered = true;
    // The parse can succeed on texts such as "inf" or "nan", so success alone is not enough to go
    // on.
    if (!ok || !std::isfinite(v)) {
        s.refusal = QStringLiteral("%1 of %2 holds \"%3\", but it takes a whole number: type the whole number "
                                   "there, then save again.")
                        .arg(caption, side, shown);
        return s;
    }
    // The bound keeps v inside a 32-bit int (at most 2,147,483,647), since converting a double
    // beyond that range is undefined. 7.5 is refused because trunc gives 7.
    if (v != std::trunc(v) || std::fabs(v) > 2e9) {
        s.refusal = QStringLiteral("%1 of %2 holds %3, but it takes a whole number: type the whole number there, "
                                   "then save again.")
                        .arg(caption, side, shown);
        return s;
    }
    s.value = int(v);
    return s;
}

// Only whole numbers parse, so "11" gives 11 but "10.5" gives 0, not 10.
int ReadSetScore(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString BowlsSetCaption(int set)
{
    return set == 2 ? QStringLiteral("Tie Break") : QStringLiteral("Set %1").arg(set + 1);
}

TBowlsSetScores ReadBowlsSetScores(const QVariant values[2][3], const QString sides[2])
{
    TBowlsSetScores r;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) {
            const TWholeScore w = ReadWholeScore(values[s][k], BowlsSetCaption(k), sides[s]);
            r.value[s][k] = w.value;
            r.entered[s][k] = w.entered;
            // The first refusal is kept, side 1's three sets coming before side 2's. The loop
            // still runs on, so value and entered are filled for all six cells.
            if (r.refusal.isEmpty())
                r.refusal = w.refusal;
        }
    return r;
}

TFootballScore FootballScoreText(int goals, int behinds, int superGoals, bool useSuperGoals, double superGoalPts)
{
    TFootballScore s;
    if (useSuperGoals) {
        // The super goal part is rounded by itself before the rest is added. One super goal worth
        // 9, 10 goals and 8 behinds give 9 + 60 + 8 = 77.
        s.total = static_cast<int>(std::lround(superGoals * superGoalPts)) + goals * 6 + behinds;
        s.text = QStringLiteral("%1.%2.%3-%4").arg(superGoals).arg(goals).arg(behinds).arg(s.total);
    } else {
        s.total = goals * 6 + behinds;
        s.text = QStringLiteral("%1.%2-%3").arg(goals).arg(behinds).arg(s.total);
    }
    return s;
}

int GaelicScore(double goals, double points)
{
    return int(std::lround(goals * 3 + points));
}

// Text that is no number still counts as filled in and compares as 0, so "abc" against "3" gives
// Team2. A blank on either side gives no choice, which is not the same as a draw.
std::optional<MatchChoice> ChoiceFromScoreTexts(const QString &score1, const QString &score2)
{
    if (score1.trimmed().isEmpty() || score2.trimmed().isEmpty())
        return std::nullopt;
    const double a = ReadScoreNumber(score1), b = ReadScoreNumber(score2);
    if (a > b)
        return MatchChoice::Team1;
    if (a < b)
        return MatchChoice::Team2;
    return MatchChoice::Draw;
}

// Neither refusal nor entered is looked at here, so the caller must stop on a refusal first.
TBowlsSetResult CalcBowlsSetResult(const TBowlsSetScores &scores)
{
    return CalcBowlsSetResult(scores.value[0], scores.value[1]);
}

// With sets 21-15 and 10-12 and a tie break of 5-3, points and setsWon are 1-1, sets is 2-1, score
// is 31-27 and the choice is Team1.
TBowlsSetResult CalcBowlsSetResult(const int side1[3], const int side2[3])
{
    TBowlsSetResult r;
    auto playSet = [&](int k) {
        if (side1[k] > side2[k]) {
            r.points[0] += 1.0;
            ++r.setsWon[0];
        } else if (side1[k] < side2[k]) {
            r.points[1] += 1.0;
            ++r.setsWon[1];
        } else {
            r.points[0] += 0.5;
            r.points[1] += 0.5;
        }
    };
    playSet(0);
    // Starting from a fresh result throws away the half points playSet just gave for the 0-0 set.
    // Scores in set 2 or the tie break are then ignored.
    if (side1[0] == 0 && side2[0] == 0) {
        r = TBowlsSetResult{};
        r.choice = MatchChoice::Draw;
        return r;
    }
    playSet(1);
    // The tie break is added to copies, so points keeps the result of the first two sets only.
    double d1 = r.points[0], d2 = r.points[1];
    if (side1[1] > 0 || side2[1] > 0) {
        if (side1[2] > side2[2])
            d1 += 1.0;
        else if (side1[2] < side2[2])
            d2 += 1.0;
    }
    r.winnerSet = true;
    if (d1 == 0 && d2 == 0) {
        r.choice = MatchChoice::Draw;
        r.points[0] = r.points[1] = 0;
        r.setsWon[0] = r.setsWon[1] = 0;
        return r;
    }
    r.written = true;
    r.sets[0] = d1;
    r.sets[1] = d2;
    r.score[0] = side1[0] + side1[1];
    r.score[1] = side2[0] + side2[1];
    r.choice = d1 > d2 ? MatchChoice::Team1 : d1 < d2 ? MatchChoice::Team2 : MatchChoice::Draw;
    return r;
}

// Works from the entered flags as well as the values: a typed 0 counts as filled in, a blank does
// not.
bool ValidateBowlsSets(const TBowlsSetScores &scores, bool knockout, QString &reason)
{
    reason.clear();
    bool allEmpty = true;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
            allEmpty = allEmpty && !scores.entered[s][k];
    if (allEmpty)
        return true;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
            if (!scores.entered[s][k]) {
                reason = QStringLiteral("Set 1 or Set 2 information is not complete");
                return false;
            }
    const auto &v = scores.value;
    // +1 side 1 won the set, -1 side 2, 0 tied.
    auto won = [&](int k) { return v[0][k] > v[1][k] ? 1 : v[0][k] < v[1][k] ? -1 : 0; };
    const int set1 = won(0), set2 = won(1);
    const bool tiePresent = scores.entered[0][2] || scores.entered[1][2];
    const bool tieIncomplete = !scores.entered[0][2] || !scores.entered[1][2];
    // decided and split are opposites. A tied set and a won set make 1.5 to 0.5, which is decided;
    // one set each, or two tied sets, leave the sides level, which is split.
    const bool decided = (set1 != 0 && set1 == set2) || (set1 == 0 && set2 != 0) || (set2 == 0 && set1 != 0);
    const bool split = (set1 != 0 && set2 == -set1) || (set1 == 0 && set2 == 0);
    // This holds outside knockouts too, and a score in one tie break cell is enough to trigger it.
    if (tiePresent && decided) {
        reason = QStringLiteral("Tie Breaker score is present when one team appears to have won the match in the "
                                "first 2 sets");
        return false;
    }
    // Outside a knockout a split match may stand as a draw, so only a knockout insists on both tie
    // break cells.
    if (knockout && split && tieIncomplete) {
        reason = QStringLiteral("Tie Breaker score is not completed when it appears that it should be entered");
        return false;
    }
    if (knockout && split && v[0][2] == v[1][2]) {
        reason = QStringLiteral("The tiebreaker score may not be tied");
        return false;
    }
    return true;
}

// DecideGameFromSets compares these texts exactly and GameResultStatus maps them back to letters,
// so rewording one also affects results already held as text.
QString GameResultText(QChar status)
{
    switch (status.toUpper().unicode()) {
    case 'N': return QStringLiteral("Unplayed");
    case 'D': return QStringLiteral("Defeated");
    case 'L': return QStringLiteral("Lost to");
    case 'I': return QStringLiteral("Incomplete");
    case 'X': return QStringLiteral("Won on forfeit");
    case 'Y': return QStringLiteral("Lost by forfeit");
    default: return {};
    }
}

// Looks the text up through GameResultText, so both directions share one table. Case is ignored,
// and blank or unknown text becomes 'N'.
QChar GameResultStatus(const QString &text)
{
    for (QChar c : {QChar('N'), QChar('D'), QChar('L'), QChar('I'), QChar('X'), QChar('Y')})
        if (GameResultText(c).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return QChar('N');
}

TGameSets DecideGameFromSets(const TGameSets &game, int setsPerMatch, int winningScore, bool winPointsStyle)
{
    TGameSets r = game;
    // More than half of an odd number of sets: 3 of 5, 2 of 3.
    const int setsToWin = (setsPerMatch + 1) / 2;
    int s1 = 0, s2 = 0;
    // Counting stops at side 1's first blank set, so sets typed after a gap are not counted. A set
    // missing from side 2's list counts as 0 for that side.
    for (int k = 0; k < setsPerMatch && k < game.side1.size() && !game.side1.at(k).trimmed().isEmpty(); ++k) {
        const int a = ReadSetScore(game.side1.at(k));
        const int b = k < game.side2.size() ? ReadSetScore(game.side2.at(k)) : 0;
        if (a > b && a >= winningScore)
            ++s1;
        else if (b > a && b >= winningScore)
            ++s2;
    }
    const QString wonOnForfeit = GameResultText('X'), lostByForfeit = GameResultText('Y');
    const bool forfeited = game.result == wonOnForfeit || game.result == lostByForfeit;
    // Everything nobody won is in here, including tied sets and sets below winningScore. At 3-1 in
    // a best of five it is 1, so the winner gets 4 points, or 3 in win points style.
    const int unplayed = setsPerMatch - s1 - s2;
    if (s1 > s2 && s1 >= setsToWin && game.result != wonOnForfeit) {
        r.result = GameResultText('D');
        r.points1 = winPointsStyle ? s1 : s1 + unplayed;
        r.points2 = s2;
    } else if (s2 > s1 && s2 >= setsToWin && game.result != lostByForfeit) {
        r.result = GameResultText('L');
        r.points1 = s1;
        r.points2 = winPointsStyle ? s2 : s2 + unplayed;
    } else if ((s1 > 0 || s2 > 0) && s1 < setsToWin && s2 < setsToWin && !forfeited) {
        r.result = GameResultText('I');
        r.points1 = s1;
        r.points2 = s2;
    }
    return r;
}

// The two styles work in opposite directions: "W" finds the winner first and derives the scores
// from it, the other adds up the scores first and reads the winner from them.
TGamesResult CalcResultFromGames(int sportId, const TSideGameStats &side1, const TSideGameStats &side2,
                                 const TCompPoints &comp)
{
    TGamesResult r;
    const bool racquet = sportId == 13 || sportId == 15 || sportId == 16 || sportId == 17;
    if (comp.scoreStyle.trimmed().toUpper() == QLatin1String("W")) {
        // Games won, then sets won, then set points won decide.
        const double a[3] = {side1.stat2, side1.stat4, side1.stat5};
        const double b[3] = {side2.stat2, side2.stat4, side2.stat5};
        r.choice = MatchChoice::Draw;
        // A later figure counts only when the earlier ones are level: 3-3 games and 10-9 sets give
        // Team1. For other sports the loop does not run, so the choice stays Draw and both sides
        // get drawPts.
        for (int i = 0; racquet && i < 3; ++i) {
            const int ai = int(a[i]), bi = int(b[i]);
            if (ai != bi) {
                r.choice = ai > bi ? MatchChoice::Team1 : MatchChoice::Team2;
                break;
            }
        }
        const double result1 = r.choice == MatchChoice::Team1   ? comp.winPts
                                : r.choice == MatchChoice::Team2 ? comp.lossPts
                                                                 : comp.drawPts;
        const double result2 = r.choice == MatchChoice::Team2   ? comp.winPts
                                : r.choice == MatchChoice::Team1 ? comp.lossPts
                                                                 : comp.drawPts;
        r.score1 = int(side1.stat2) * comp.bonus1 + int(side1.stat4) * comp.bonus2 + result1;
        r.score2 = int(side2.stat2) * comp.bonus1 + int(side2.stat4) * comp.bonus2 + result2;
        return r;
    }
    double v1 = int(side1.stat7) + comp.bonus1 * int(side1.stat2);
    double v2 = int(side2.stat7) + comp.bonus1 * int(side2.stat2);
    if (int(side1.stat2) > int(side2.stat2))
        v1 += comp.bonus2;
    else if (int(side1.stat2) < int(side2.stat2))
        v2 += comp.bonus2;
    // The totals decide, not the rubbers. With bonus1 1 and bonus2 2, 20 game points and 2 rubbers
    // make 22, beating 12 game points and 4 rubbers at 12 + 4 + 2 = 18.
    r.choice = v1 > v2 ? MatchChoice::Team1 : v1 < v2 ? MatchChoice::Team2 : MatchChoice::Draw;
    r.score1 = v1;
    r.score2 = v2;
    return r;
}

// The choice is taken as given and not checked against the scores. One score is enough for the
// match to count as played; a draw yields winner 0, distinct from no winner at all.
TMatchOutcome DecideMatchOutcome(const QVariant &score1, const QVariant &score2, MatchChoice choice, int team1,
                                 int team2)
{
    TMatchOutcome o;
    if (score1.isNull() && score2.isNull())
        return o;
    o.winner = choice == MatchChoice::Team1 ? team1 : choice == MatchChoice::Team2 ? team2 : 0;
    o.played = true;
    return o;
}

} // namespace pennant::results
