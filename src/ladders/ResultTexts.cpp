// Result descriptions and score texts of matches.
#include "ladders/ResultTexts.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>

#include <cmath>

namespace pennant {
namespace {

// A number column in its own shortest text form ("84", "72.5"); empty when null.
QString asStored(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A value that arrives as text is passed on as it stands, without a trip through double.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    const double d = v.toDouble();
    // Whole numbers are written as integers, 84.0 as "84". The limit of 1e15 keeps the cast well
    // inside 64 bits; anything larger, and fractions such as 72.5, take the general format.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

// A number column as a whole number (null counts as 0), rounded half away from zero.
qint64 wholeValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    return std::llround(v.toDouble());
}

QString whole(const QVariant &v)
{
    return QString::number(wholeValue(v));
}

bool hasValue(const QVariant &v)
{
    return v.isValid() && !v.isNull();
}

// Detailed side texts may hold hyphens themselves, so they are parted by " to " to stay readable:
// "12-8-80 to 10-6-66" against a plain "80-66".
QString joined(const QString &own, const QString &other, bool detailed)
{
    return own + (detailed ? QStringLiteral(" to ") : QStringLiteral("-")) + other;
}

// Gives the first row of the team, or null when it has none. The pointer leads into s.rows and is
// good only while that list is left unchanged.
const TResultStatRow *rowOf(const TResultSource &s, int team)
{
    for (const TResultStatRow &r : s.rows)
        if (hasValue(r.teamId) && r.teamId.toInt() == team)
            return &r;
    return nullptr;
}

// A set value of a team's statistics row; Missing when the team has no row
// or the column is empty.
double setValue(const TResultSource &s, int team, int statNo, double missing)
{
    const TResultStatRow *r = rowOf(s, team);
    if (!r)
        return 0;  // no row read: the value reads as 0
    const QVariant &v = r->stat[statNo];
    return hasValue(v) ? v.toDouble() : missing;
}

// The set scores of bowls (Stat28..30, empty reads -1, stop below 0) or
// volleyball (Stat1..5, empty reads 0, stop below 1), for the side asked.
void setTexts(const TResultSource &s, int side, int firstStat, int sets, double missing, double lowest,
              QString &ownText, QString &description)
{
    const int own = side == 1 ? s.team1 : s.team2;
    const int other = side == 1 ? s.team2 : s.team1;
    for (int n = 0; n < sets; ++n) {
        const double a = setValue(s, own, firstStat + n, missing);
        const double b = setValue(s, other, firstStat + n, missing);
        // The first set in which either side is below the limit ends the list, and later sets are
        // not looked at. In bowls, sets of 21-15 and 18-21 followed by an empty third (-1) give
        // "21,18" as the own text and "21-15,18-21" as the description. A bowls score of 0 still
        // counts as a set, while in volleyball it ends the list.
        if (a < lowest || b < lowest)
            break;
        const QString ownPts = QString::number(std::llround(a)), otherPts = QString::number(std::llround(b));
        if (!ownText.isEmpty())
            ownText += QLatin1Char(',');
        ownText += ownPts;
        if (!description.isEmpty())
            description += QLatin1Char(',');
        description += ownPts + QLatin1Char('-') + otherPts;
    }
}

// An innings of 250 for 6 with the code DEC reads "250/6 DEC" in style "R" and "6/250 DEC"
// otherwise. N/I replaces the text only while runs and wickets are both 0; once there is a score,
// the score is shown without the code.
QString inningsText(const TResultStatRow &r, const QString &scoreStyle)
{
    const QString wkts = hasValue(r.wkts) ? whole(r.wkts) : QStringLiteral("0");
    const QString score = hasValue(r.score) ? whole(r.score) : QStringLiteral("0");
    // Only "R" puts the runs first; an empty, "W" or any other style writes
    // wickets first.
    QString text = scoreStyle == QLatin1String("R") ? score + QLatin1Char('/') + wkts : wkts + QLatin1Char('/') + score;
    const QString code = r.finalisationCode.trimmed();
    if (code == QLatin1String("DEC") || code == QLatin1String("C/C"))
        text += QLatin1Char(' ') + code;
    else if (code == QLatin1String("N/I") && text == QLatin1String("0/0"))
        text = QStringLiteral("N/I");
    return text;
}

} // namespace

// A set counts only when both sides have a score; an incomplete one is passed over and the later
// sets are still read. The asked side's score comes first, so 6-4, 3-6, 7-5 reads "4-6,6-3,5-7"
// for side 2.
QString GameSetScores(const TMatchScoresRow &row, int side)
{
    QString text;
    for (int n = 0; n < 9; ++n) {
        if (!row.side1[n] || !row.side2[n])
            continue;
        const int a = side == 1 ? *row.side1[n] : *row.side2[n];
        const int b = side == 1 ? *row.side2[n] : *row.side1[n];
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(a) + QLatin1Char('-') + QString::number(b);
    }
    return text;
}

// Works on the source alone and reads no database. Side1Text and side2Text belong to Team_1 and
// Team_2 whichever side is asked, while the description puts the asked side first. Where a result
// is told by sets, only the asked side's text is filled, so a caller that needs both has to call
// once for each side. Each sport either leaves two side texts to be joined at the end or builds
// the description itself.
void TStatsModule::GetResultTexts(const TResultSource &s, int side, QString &side1Text, QString &side2Text,
                                  QString &description)
{
    side1Text.clear();
    side2Text.clear();
    description.clear();
    // No rows and one row are treated alike: detail needs rows for both teams, so below two the
    // match's own figures are used.
    const int rowCount = qMax(1, int(s.rows.size()));
    bool detailed = false;
    auto wholeScores = [&] {
        side1Text = whole(s.score1);
        side2Text = whole(s.score2);
        detailed = false;
    };
    // Once set, the joining at the end is skipped. Without it, a set list would be overwritten and
    // a description meant to be empty would become a lone "-".
    bool finalDescription = false;  // the description is built already

    switch (s.sportId) {
    case 1: {  // football
        if (rowCount == 1) {
            side1Text = asStored(s.score1);
            side2Text = asStored(s.score2);
            break;
        }
        // Empty columns are left out instead of shown as 0. Stat7 of 12, Stat8 of 8 and a score of
        // 80 give "12-8-80"; Stat16 goes in front when the competition uses super goals.
        auto sideText = [&](const TResultStatRow &r, const QVariant &score) {
            QStringList parts;
            if (s.useSuperGoals && hasValue(r.stat[16]))
                parts << whole(r.stat[16]);
            if (hasValue(r.stat[7]))
                parts << whole(r.stat[7]);
            if (hasValue(r.stat[8]))
                parts << whole(r.stat[8]);
            if (hasValue(score))
                parts << asStored(score);
            return parts.join(QLatin1Char('-'));
        };
        for (const TResultStatRow &r : s.rows) {
            if (!hasValue(r.teamId))
                continue;
            if (r.teamId.toInt() == s.team1)
                side1Text = sideText(r, s.score1);
            else if (r.teamId.toInt() == s.team2)
                side2Text = sideText(r, s.score2);
        }
        // Detail is kept only when both teams have it. Otherwise both sides go back to the plain
        // score, so a detailed text is not set against a bare one.
        if (!side1Text.isEmpty() && !side2Text.isEmpty()) {
            detailed = true;
        } else {
            side1Text = asStored(s.score1);
            side2Text = asStored(s.score2);
        }
        break;
    }
    case 3: {  // lawn bowls
        const QString style = s.scoreStyle.trimmed();
        if (style == QLatin1String("R")) {
            // The score is followed by the total points to one decimal, an empty total counting as
            // 0: 25 and 6 give "25(6.0)".
            auto text = [](const QVariant &score, const QVariant &total) {
                return asStored(score) + QLatin1Char('(') +
                       QString::number(hasValue(total) ? total.toDouble() : 0.0, 'f', 1) + QLatin1Char(')');
            };
            side1Text = text(s.score1, s.total1);
            side2Text = text(s.score2, s.total2);
        } else if (style == QLatin1String("S") && rowCount >= 2) {
            // Fills the text of the asked side only; the other side's stays empty in this call.
            setTexts(s, side, 28, 3, -1, 0, side == 1 ? side1Text : side2Text, description);
            finalDescription = true;
        } else {
            finalDescription = true;  // no texts
        }
        break;
    }
    case 7: {  // cricket
        // Cricket falls back on the total points, not on the match scores that the other sports
        // use.
        if (rowCount == 1) {
            side1Text = asStored(s.total1);
            side2Text = asStored(s.total2);
            break;
        }
        QStringList innings1, innings2;
        // Innings are added in the order of the rows, which the reading query sorts by innings
        // number, so a side's two innings read "6/250 DEC & 3/120".
        for (const TResultStatRow &r : s.rows) {
            if (!hasValue(r.teamId))
                continue;
            if (r.teamId.toInt() == s.team1)
                innings1 << inningsText(r, s.scoreStyle.trimmed());
            else if (r.teamId.toInt() == s.team2)
                innings2 << inningsText(r, s.scoreStyle.trimmed());
        }
        side1Text = innings1.join(QStringLiteral(" & "));
        side2Text = innings2.join(QStringLiteral(" & "));
        if (!side1Text.isEmpty() && !side2Text.isEmpty()) {
            detailed = true;
        } else {
            side1Text = asStored(s.total1);
            side2Text = asStored(s.total2);
        }
        break;
    }
    case 11:
    case 21: {  // volleyball
        // The whole scores are the starting point. With two rows or more they are cleared and the
        // sets are tried; when no set can be listed, both texts are still empty and the scores are
        // put back below.
        wholeScores();
        if (rowCount > 1) {
            side1Text.clear();
            side2Text.clear();
            setTexts(s, side, 1, 5, 0, 1, side == 1 ? side1Text : side2Text, description);
            if (!description.isEmpty()) {
                finalDescription = true;
                break;
            }
        }
        if (side1Text.isEmpty() && side2Text.isEmpty())
            wholeScores();
        break;
    }
    case 13:
    case 15:
    case 16:
    case 17: {  // racquet sports
        // These matches take their text from the game scores that ReadResultSource has already
        // fetched for each side. The two side texts stay empty.
        if (s.competitorType == 2) {
            description = side == 1 ? s.gameScore1 : s.gameScore2;
            finalDescription = true;
            break;
        }
        if (rowCount == 1 || s.scoreStyle.trimmed() == QLatin1String("B")) {
            wholeScores();
            break;
        }
        // Joins Stat2, Stat4 and Stat5, leaving out empty ones. A team without a row gives an
        // empty text, which sends both sides to the whole scores.
        auto sideText = [](const TResultStatRow *r) {
            QStringList parts;
            if (r)
                for (int n : {2, 4, 5})
                    if (hasValue(r->stat[n]))
                        parts << whole(r->stat[n]);
            return parts.join(QLatin1Char('-'));
        };
        side1Text = sideText(rowOf(s, s.team1));
        side2Text = sideText(rowOf(s, s.team2));
        if (!side1Text.isEmpty() && !side2Text.isEmpty())
            detailed = true;
        else
            wholeScores();
        break;
    }
    default:
        wholeScores();
        break;
    }
    // The asked side comes first: a match of 84 to 72 reads "84-72" for side 1 and "72-84" for
    // side 2.
    if (!finalDescription)
        description = side == 1 ? joined(side1Text, side2Text, detailed) : joined(side2Text, side1Text, detailed);
}

// Status X gives the forfeit to side 1 and Y to side 2. A side text that already has sets keeps
// them, with the forfeit word in brackets; an empty one becomes the full phrase for winning or
// losing that way. The cut to 60 characters comes last, so it covers the added words too.
TMatchScoreTexts TStatsModule::MatchScoresQueryCalcFields(const TMatchScoresRow &row)
{
    TMatchScoreTexts t;
    t.matchScore1 = GameSetScores(row, 1);
    t.matchScore2 = GameSetScores(row, 2);
    const QString status = row.matchStatus.trimmed();
    auto winner = [](QString &text) {
        text = text.isEmpty() ? ResultWords::WonOnForfeit : text + QLatin1Char('(') + ResultWords::Forfeit + QLatin1Char(')');
    };
    auto loser = [](QString &text) {
        text = text.isEmpty() ? ResultWords::LostByForfeit : text + QLatin1Char('(') + ResultWords::Forfeit + QLatin1Char(')');
    };
    if (status == QLatin1String("X")) {
        winner(t.matchScore1);
        loser(t.matchScore2);
    } else if (status == QLatin1String("Y")) {
        winner(t.matchScore2);
        loser(t.matchScore1);
    }
    t.matchScore1.truncate(60);
    t.matchScore2.truncate(60);
    return t;
}

namespace {

// The query must stand on a row. A null score leaves its entry unset instead of 0, which is how
// GameSetScores tells a set that was not played from one lost to nil. A column missing from the
// result raises an error.
TMatchScoresRow readGame(const db::Query &q)
{
    TMatchScoresRow row;
    for (int n = 0; n < 9; ++n) {
        const int i1 = q.fieldIndexOrThrow(QStringLiteral("S%1T1").arg(n + 1));
        const int i2 = q.fieldIndexOrThrow(QStringLiteral("S%1T2").arg(n + 1));
        if (!q.isNull(i1))
            row.side1[n] = q.asInt(i1);
        if (!q.isNull(i2))
            row.side2[n] = q.asInt(i2);
    }
    row.matchStatus = q.asString("MATCHSTATUS");
    return row;
}

} // namespace

QString TStatsModule::GetMatchScoreText(db::Transaction &tr, int matchId, int side)
{
    db::OwnRun own(tr);
    return GetMatchScoreText(own.run, matchId, side);
}

// Reads the first game by GameNo and no other; a match without games gives an empty text.
QString TStatsModule::GetMatchScoreText(db::Run &run, int matchId, int side)
{
    db::Query &q = run("Select * from MatchScores where MatchID=:MatchID order by GameNo");
    q.setParam("MatchID", matchId);
    q.open();
    if (q.eof())
        return {};
    const TMatchScoreTexts t = MatchScoresQueryCalcFields(readGame(q));
    q.close();
    return side == 1 ? t.matchScore1 : t.matchScore2;
}

QString TStatsModule::GetMatchScoreText(int matchId, int side)
{
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        const QString text = GetMatchScoreText(tr, matchId, side);
        return text;
    });
}

// Fills s for GetResultTexts. The source is reset first, so nothing from an earlier match remains.
// The sport is read on its own beforehand because it decides which table the main query joins.
// False means that the match is missing, not current or not played.
bool TStatsModule::ReadResultSource(db::Run &run, int matchId, TResultSource &s)
{
    s = TResultSource();
    int sport = 0;
    {
        db::Query &q = run("Select c.Sport_ID from Matches m join Comp c on m.Comp_ID=c.Comp_ID where m.Match_ID=:MID");
        q.setParam("MID", matchId);
        q.open();
        if (q.eof())
            return false;
        sport = q.asInt(0);
        q.close();
    }
    const bool cricket = sport == 7;
    // Both queries use an outer join, so a match without statistics still gives one row with its
    // scores. For the same reason the PeriodNo condition belongs to the join: in the where clause
    // it would drop such a match altogether.
    QString sql;
    if (cricket)
        sql = ("Select m.Match_ID,m.Team1_Total_Pts,m.Team2_Total_Pts,t.Team_ID,t.Innings_Num,t.Score,t.Wkts,"
                 "c.CompetitorType,c.Sport_ID,m.Team_1,m.Team_2,c.ScoreStyle,t.Finalisation_Code,m.Forfeit,m.Washout,"
                 "m.Team_1_Score,m.Team_2_Score,c.UseSuperGoals\n"
                 "from matches m\n"
                 "join Comp c on (m.Comp_ID=c.Comp_ID)\n"
                 "left outer join TeamInnings t on (m.Match_ID=t.Match_ID)\n"
                 "where m.Match_ID=:MatchID and m.Recstatus=1 and m.Played='T'\n"
                 "Order by t.Team_ID,t.Innings_Num");
    else
        sql = ("Select m.Match_ID,t.*,m.Team_1_Score,m.Team_2_Score,m.Team1_Total_Pts,m.Team2_Total_Pts,"
                 "c.CompetitorType,c.Sport_ID,c.ScoreStyle,c.UseSuperGoals,m.Team_1,m.Team_2,m.Forfeit,m.Washout\n"
                 "from matches m\n"
                 "join Comp c on (m.Comp_ID=c.Comp_ID)\n"
                 "left outer join TeamStat t on (m.Match_ID=t.MatchID) and (t.PeriodNo=0)\n"
                 "where m.Match_ID=:MatchID\n"
                 "and m.Recstatus=1 and m.Played='T'\n"
                 "order by t.TeamID");
    db::Query &q = run(sql);
    q.setParam("MatchID", matchId);
    q.open();
    if (q.eof())
        return false;
    // The match and competition columns repeat on every joined row, so they are taken once from
    // the first.
    s.matchId = matchId;
    s.sportId = q.asInt("SPORT_ID");
    s.competitorType = q.isNull("COMPETITORTYPE") ? 1 : q.asInt("COMPETITORTYPE");
    s.scoreStyle = q.asString("SCORESTYLE").trimmed();
    s.useSuperGoals = q.asString("USESUPERGOALS").trimmed() == QLatin1String("T");
    s.team1 = q.asInt("TEAM_1");
    s.team2 = q.asInt("TEAM_2");
    s.score1 = q.asVariant("TEAM_1_SCORE");
    s.score2 = q.asVariant("TEAM_2_SCORE");
    s.total1 = q.asVariant("TEAM1_TOTAL_PTS");
    s.total2 = q.asVariant("TEAM2_TOTAL_PTS");
    s.forfeit = q.asString("FORFEIT").trimmed() == QLatin1String("T");
    s.washout = q.asString("WASHOUT").trimmed() == QLatin1String("T");
    const int iTeam = q.fieldIndexOrThrow(cricket ? QStringLiteral("TEAM_ID") : QStringLiteral("TEAMID"));
    // Positions are looked up once, before the rows are read. Slot 0 is unused, so that index n
    // stands for STATn.
    std::array<int, 31> statIndex{};
    if (!cricket)
        for (int n = 1; n <= 30; ++n)
            statIndex[n] = q.fieldIndexOrThrow(QStringLiteral("STAT%1").arg(n));
    for (; !q.eof(); q.next()) {
        if (q.isNull(iTeam))
            continue;  // the match's row without statistics
        TResultStatRow r;
        r.teamId = q.asInt(iTeam);
        if (cricket) {
            r.inningsNum = q.asInt("INNINGS_NUM");
            r.score = q.asVariant("SCORE");
            r.wkts = q.asVariant("WKTS");
            r.finalisationCode = q.asString("FINALISATION_CODE");
        } else {
            for (int n = 1; n <= 30; ++n)
                r.stat[n] = q.asVariant(statIndex[n]);
        }
        s.rows << r;
    }
    q.close();
    // The sports and the type here must match the racquet branch of GetResultTexts, which shows
    // these two texts and has no other source for them. They are read after the main query has
    // been closed.
    if (s.competitorType == 2 && (s.sportId == 13 || s.sportId == 15 || s.sportId == 16 || s.sportId == 17)) {
        s.gameScore1 = GetMatchScoreText(run, matchId, 1);
        s.gameScore2 = GetMatchScoreText(run, matchId, 2);
    }
    return true;
}

void TStatsModule::UpdateResultDescriptions(db::Transaction &tr, int matchId)
{
    db::OwnRun own(tr);
    UpdateResultDescriptions(own.run, matchId);
}

// Does nothing for a match that ReadResultSource turns down, so its stored texts stay as they are.
// Otherwise each side is worked out and written by itself.
void TStatsModule::UpdateResultDescriptions(db::Run &run, int matchId)
{
    TResultSource s;
    if (!ReadResultSource(run, matchId, s))
        return;
    // With a negative team id on either side no result is described: both descriptions get the
    // same fixed word and the scorers are not touched.
    if (s.team1 < 0 || s.team2 < 0) {
        db::Query &q = run("Update Matches Set ResultDesc1=:RD1,ResultDesc2=:RD2 where Match_ID=:MID");
        q.setParams({ResultWords::Processed, ResultWords::Processed, matchId});
        q.execute();
        return;
    }
    // One call for each side, as the description is turned round and, for set results, only the
    // asked side's text is filled.
    for (int side = 1; side <= 2; ++side) {
        QString side1, side2, description;
        GetResultTexts(s, side, side1, side2, description);
        // The notes are added before the test for an empty description, so a forfeit or washout
        // without any score text is still written. When both apply, the forfeit comes first.
        if (s.forfeit)
            description += QStringLiteral(" (") + ResultWords::Forfeit + QLatin1Char(')');
        if (s.washout)
            description += QStringLiteral(" (") + ResultWords::Washout + QLatin1Char(')');
        // Nothing to say for this side: the stored description and scorer are left alone instead
        // of being blanked.
        if (description.isEmpty())
            continue;
        db::Query &q =
            run(side == 1 ? QStringLiteral("Update Matches Set ResultDesc1= :RD,Home_Scorer=:HS where Match_ID= :MID")
                          : QStringLiteral("Update Matches Set ResultDesc2= :RD,Away_Scorer=:AS where Match_ID= :MID"));
        // The descriptions hold 100 characters and the scorers 40: a longer
        // text is cut rather than failing the save of the result.
        q.setParams({description.left(100), (side == 1 ? side1 : side2).left(40), matchId});
        q.execute();
    }
}

void TStatsModule::UpdateResultDescriptions(int matchId)
{
    // Both sides are written in one action, so they are saved together or not at all.
    db::inAction(conn_, [&](db::Transaction &tr) { UpdateResultDescriptions(tr, matchId); });
}

} // namespace pennant
