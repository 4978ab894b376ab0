/*
 * Reads and changes the status flags and ladder points of matches directly in the Matches table.
 * MatchStatusColumn ties each flag to its column, and both the reading and the writing loop walk
 * the flags by index through it. An update turns the typed points into numbers first, then writes
 * the flags for every match and the points for a single one. When the caller gives the points it
 * read earlier, they also guard the write against a change made in between.
 */
#include "results/MatchStatus.h"

#include "core/EPYCException.h"
#include "core/SqlHelpers.h"

#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QLocale>

#include <cmath>

namespace pennant::results {

QString MatchStatusColumn(MatchStatusFlag flag)
{
    switch (flag) {
    case MatchStatusFlag::IncludeInLadder: return QStringLiteral("Include_in_Stats");
    case MatchStatusFlag::IncludePlayerStats: return QStringLiteral("Include_Player_Stats");
    case MatchStatusFlag::Locked: return QStringLiteral("Locked");
    case MatchStatusFlag::LadderPtsLocked: return QStringLiteral("Ladder_Pts_Locked");
    case MatchStatusFlag::PlaytraceUpload: return QStringLiteral("UploadtoPTX");
    case MatchStatusFlag::TallyboardUpload: return QStringLiteral("UploadtoTYX");
    }
    // Reached only by a value outside the enumeration. A new flag needs a case here and a higher
    // MatchStatusFlagCount, or the loops would miss it or build a statement without a column name.
    return {};
}

bool TMatchStatusChange::any() const
{
    for (const auto &f : flags)
        if (f)
            return true;
    // A points text that is present but empty still counts as a change. The points read earlier do
    // not, since they only guard a write.
    return team1Points.has_value() || team2Points.has_value();
}

TMatchStatus ReadMatchStatus(db::Connection &conn, int matchId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        TMatchStatus status;
        QString columns;
        // Flag i lands in result column i, so the six flags are columns 0 to 5 and the points
        // follow at 6 and 7.
        for (int i = 0; i < MatchStatusFlagCount; ++i)
            columns += MatchStatusColumn(MatchStatusFlag(i)) + QLatin1Char(',');
        db::Query q(tr, QStringLiteral("Select ") + columns +
                            QStringLiteral("Team_1_Ladder_Pts,Team_2_Ladder_Pts from Matches where Match_ID=:MID"));
        q.setParam(QStringLiteral("MID"), matchId);
        q.open();
        if (!q.eof()) {
            for (int i = 0; i < MatchStatusFlagCount; ++i)
                status.flags[size_t(i)] = VarIsTrue(q.asVariant(i));
            status.team1Points = q.asDouble(MatchStatusFlagCount);
            status.team2Points = q.asDouble(MatchStatusFlagCount + 1);
        }
        return status;
    });
}

double ReadLadderPoints(const QString &text)
{
    // The C locale makes the result independent of the user's settings: "2.5" is read, while "2,5"
    // and "1,000" are refused.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    // The conversion also accepts "inf" and "nan", which must not reach the ladder.
    if (!ok || !std::isfinite(value))
        throw EPYCException(QStringLiteral("%1 is not a valid number").arg(text));
    return value;
}

QString LadderPointsText(double points)
{
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as "0.3", and trailing
    // zeros are dropped.
    return QString::number(points, 'g', 15);
}

void UpdateMatchStatus(db::Connection &conn, const QList<int> &matchIds, const TMatchStatusChange &change)
{
    // An exception from any step leaves the action, so flags already written are not kept when a
    // points write fails.
    db::inAction(conn, [&](db::Transaction &tr) { UpdateMatchStatus(tr, matchIds, change); });
}

void UpdateMatchStatus(db::Transaction &tr, const QList<int> &matchIds, const TMatchStatusChange &change)
{
    // Every number first: a bad one leaves the matches as they were.
    const bool onePoints = matchIds.size() == 1;
    // With several matches the points texts are not even read, so a bad one raises no error and
    // the flags are still written.
    std::optional<double> points1, points2;
    if (onePoints && change.team1Points)
        points1 = ReadLadderPoints(*change.team1Points);
    if (onePoints && change.team2Points)
        points2 = ReadLadderPoints(*change.team2Points);
    if (matchIds.isEmpty() || !change.any())
        return;

    for (int i = 0; i < MatchStatusFlagCount; ++i) {
        const auto &flag = change.flags[size_t(i)];
        if (!flag)
            continue;
        // Every named match takes the value, an empty flag included.
        db::Query q(tr, QStringLiteral("Update Matches Set %1=:IS where Match_ID=:MID")
                            .arg(MatchStatusColumn(MatchStatusFlag(i))));
        // Bound once per flag; only the match id changes from one execution to the next.
        q.setParam(QStringLiteral("IS"), BoolToTF(*flag));
        for (int id : matchIds) {
            q.setParam(QStringLiteral("MID"), id);
            q.execute();
        }
    }
    // Each side is guarded by its own column. If the editor read 2 and the match now holds 3, the
    // condition finds no row and the guarded write reports the change. Coalesce lets a NULL match
    // the 0 that the editor was shown for it.
    const auto writePoints = [&](int side, double points, const std::optional<double> &read) {
        const QString column = QStringLiteral("team_%1_Ladder_Pts").arg(side);
        QString sql = QStringLiteral("Update Matches Set %1=:P where Match_ID=:MID").arg(column);
        if (read)
            sql += QStringLiteral(" and Coalesce(%1,0)=:OLD").arg(column);
        db::Query q(tr, sql);
        q.setParam(QStringLiteral("P"), points);
        // The first id is the only one, because points are read only for a list of exactly one
        // match.
        q.setParam(QStringLiteral("MID"), matchIds.first());
        if (read) {
            q.setParam(QStringLiteral("OLD"), *read);
            db::executeGuardedWrite(q, QStringLiteral("MATCHES"));
        } else {
            db::executeWrite(q, QStringLiteral("MATCHES"));
        }
    };
    if (points1)
        writePoints(1, *points1, change.team1PointsRead);
    if (points2)
        writePoints(2, *points2, change.team2PointsRead);
}

} // namespace pennant::results
