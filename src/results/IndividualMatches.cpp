/*
 * Turns a competition's template into the game rows of a match, checks typed scores and keeps the
 * games in step with the line-ups. ParseGameTemplate yields the lines that CreateGamesFromTemplate
 * stores, using a map from line-up number to player for each side. Two stored values link the
 * database functions: -1 in a player slot means nobody, and MatchStatus 'N' means no result yet.
 * The text and score checks need no database; the rest runs in the caller's transaction.
 */
#include "results/IndividualMatches.h"

#include <platform/db/Query.h>

#include <QRegularExpression>
#include <QSet>

namespace pennant::results {

// All or nothing: the first bad line sets the error and drops the lines read so far. An empty text
// is valid and gives an empty list, so the caller must tell that apart from a refusal.
std::optional<QList<TGameLine>> ParseGameTemplate(const QString &method, QString &error)
{
    // The pattern only checks the shape. It lets "1,,2" and "1 2" through as player lists; the
    // number conversion below refuses them.
    static const QRegularExpression lineRx(QStringLiteral("^\\s*(\\d+)\\s+([0-9 ,]+)V([0-9 ,]+)\\s*$"));
    QList<TGameLine> lines;
    // The two-character break comes first in the pattern, so it counts as one line and the line
    // number in an error matches what the user sees. Blank lines are counted too.
    const QStringList texts = method.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < texts.size(); ++i) {
        // Upper case makes "3 1v2" acceptable; the error message still quotes the line as typed.
        const QString text = texts[i].toUpper();
        if (text.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = lineRx.match(text);
        auto refuse = [&] {
            error = QStringLiteral("Line %1 of the match template is not a game (\"%2\"): it must read as the game "
                                   "number, a space, the players of team 1, V and the players of team 2, such as "
                                   "3 1V2.")
                        .arg(i + 1)
                        .arg(texts[i].trimmed());
            return std::nullopt;
        };
        if (!m.hasMatch())
            return refuse();
        TGameLine line;
        line.gameNo = m.captured(1).toInt();
        for (int s = 0; s < 2; ++s) {
            const QStringList parts = m.captured(2 + s).split(QLatin1Char(','));
            for (const QString &p : parts) {
                bool ok = false;
                const int n = p.trimmed().toInt(&ok);
                if (!ok || n < 1)
                    return refuse();
                line.numbers[s] << n;
            }
        }
        // Only side 1 decides the type: "7 1,2V3,4" has one comma there and becomes 'D'; two or
        // more commas give 'T'.
        const int commas = int(m.captured(2).count(QLatin1Char(',')));
        line.gameType = commas == 0 ? QLatin1Char('S') : commas == 1 ? QLatin1Char('D') : QLatin1Char('T');
        lines << line;
    }
    return lines;
}

// Numbers 1, 3, 2 and an empty one are complete for n = 3; 1, 1, 2 are not, because 3 is missing.
// With n = 0 the answer is always true, and above 255 always false.
bool LineupNumbersComplete(const QStringList &playerNumbers, int n)
{
    if (playerNumbers.size() < n)
        return false;
    QSet<int> present;
    for (const QString &t : playerNumbers) {
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        if (ok && v >= 1 && v <= 255)
            present.insert(v);
    }
    for (int k = 1; k <= n; ++k)
        if (!present.contains(k))
            return false;
    return true;
}

// With a winning score of 11, a typed 7 gives 11, a typed 10 gives 12, and 11 gives nothing.
std::optional<int> CompleteSetScore(int value, int winningScore)
{
    if (value >= winningScore)
        return std::nullopt;
    return winningScore - value == 1 ? winningScore + 1 : winningScore;
}

QString GameEntryProblems(const TGameEntry &g, int ws, bool racquet)
{
    QString p;
    const QString row = QString::number(g.row);
    auto add = [&](const QString &text) { p += text + QLatin1Char('\n'); };
    for (int s = 0; s < 9; ++s) {
        const QString a = g.sets[0][s].trimmed(), b = g.sets[1][s].trimmed();
        // Tested for the first set only, so the message appears at most once per match.
        if (s == 0 && !a.isEmpty() && g.result == QLatin1String("Unplayed"))
            add(QStringLiteral("Match %1 is flagged as unplayed but has some scores entered.").arg(row));
        if (a.isEmpty() && !b.isEmpty())
            add(QStringLiteral("Match %1 has a score for Team 2 but not for Team 1 in Set %2").arg(row).arg(s + 1));
        else if (!a.isEmpty() && b.isEmpty())
            add(QStringLiteral("Match %1 has a score for Team 1 but not for Team 2 in Set %2").arg(row).arg(s + 1));
        // Empty or non-numeric cells count as 0 in the checks below.
        const int va = a.toInt(), vb = b.toInt();
        // With a winning score of 21, 25-20 is reported because play past 21 should end two apart;
        // 21-10 is not, since neither side exceeds 21.
        if (ws > 0 && racquet && (va > ws || vb > ws) && std::abs(va - vb) > 2)
            add(QStringLiteral("Match %1 has a winning margin which may be too large in set %2").arg(row).arg(s + 1));
        // A set short of the winning score is reported only when the next set has both scores, so
        // the last one entered may be unfinished. The s < 8 test must stay ahead of the s + 1
        // accesses, which would otherwise run past the nine sets.
        if (ws > 0 && va < ws && vb < ws && s < 8 && !g.sets[0][s + 1].trimmed().isEmpty() &&
            !g.sets[1][s + 1].trimmed().isEmpty())
            add(QStringLiteral("Match %1, neither team seems to have achieved a winning score in Set %2")
                    .arg(row)
                    .arg(s + 1));
    }
    return p;
}

QString NotesAfterGames(const QString &notes, const QString &summary)
{
    // Notes starting with "1." are taken for an earlier summary and replaced. Trimming first keeps
    // leading blank lines from hiding it.
    const QString firstLine = notes.trimmed().section(QLatin1Char('\n'), 0, 0);
    if (notes.trimmed().isEmpty() || firstLine.contains(QLatin1String("1.")))
        return summary;
    return notes;
}

void CreateGamesFromTemplate(db::Transaction &tr, int matchId, const QList<TGameLine> &lines,
                             const QMap<int, int> lineup[2])
{
    db::Query q(tr, QStringLiteral("Insert into MatchScores (MatchID,GameNo,GameType,P1T1,P2T1,P3T1,P1T2,P2T2,P3T2,"
                                   "P1T1NO,P2T1NO,P3T1NO,P1T2NO,P2T2NO,P3T2NO,MatchStatus) values (?,?,?,?,?,?,?,?,?,"
                                   "?,?,?,?,?,?,'N')"));
    for (const TGameLine &line : lines) {
        QVariantList players, numbers;
        // Side outside and slot inside must match the column order P1T1, P2T1, P3T1, P1T2 and so
        // on. For "3 1V2" with players 50 and 60 the IDs are 50,-1,-1,60,-1,-1 and the numbers
        // 1,-1,-1,2,-1,-1. A fourth number on a side is not stored.
        for (int s = 0; s < 2; ++s)
            for (int slot = 0; slot < 3; ++slot) {
                if (slot < line.numbers[s].size() && lineup[s].contains(line.numbers[s][slot])) {
                    players << lineup[s].value(line.numbers[s][slot]);
                    numbers << line.numbers[s][slot];
                } else {
                    players << -1;
                    numbers << -1;
                }
            }
        q.setParams(QVariantList{matchId, line.gameNo, QString(line.gameType)} + players + numbers);
        q.execute();
    }
}

// Any side other than 1 is read as side 2. Pass a real player: -1 would match empty slots. A null
// status fails the <>'N' test, so such a game does not count as played.
bool PlayerInGames(db::Transaction &tr, int matchId, int playerId, int side, bool playedOnly)
{
    const QString s = side == 1 ? QStringLiteral("1") : QStringLiteral("2");
    db::Query q(tr, QStringLiteral("Select Count(MatchID) from MatchScores m where m.MatchID=? and (m.P1T%1=? or "
                                   "m.P2T%1=? or m.P3T%1=?)%2")
                        .arg(s, playedOnly ? QStringLiteral(" and m.MatchStatus<>'N'") : QString()));
    q.setParams({matchId, playerId, playerId, playerId});
    q.open();
    return !q.eof() && q.asInt(0) > 0;
}

// Each slot is its own column, hence three updates. The slot's number column, such as P1T1NO,
// keeps its value, as do the scores and status. The side becomes part of the column name and must
// be 1 or 2.
void RemovePlayerFromGames(db::Transaction &tr, int matchId, int playerId, int side)
{
    for (int slot = 1; slot <= 3; ++slot) {
        db::Query q(tr, QStringLiteral("Update MatchScores Set P%1T%2=-1 where P%1T%2=? and MatchID=?").arg(slot).arg(side));
        q.setParams({playerId, matchId});
        q.execute();
    }
}

int CountPlayedGames(db::Transaction &tr, int matchId)
{
    // A null status counts as 'N', so a game without any status is not played.
    db::Query q(tr, QStringLiteral("Select Count(*) from MatchScores where MatchID=? and Coalesce(MatchStatus,'N')"
                                   "<>'N'"));
    q.setParams({matchId});
    q.open();
    return q.eof() ? 0 : q.asInt(0);
}

} // namespace pennant::results
