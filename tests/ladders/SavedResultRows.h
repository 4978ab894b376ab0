#pragma once
// The players' statistics rows the program's own match save leaves for a
// result, for comparing a result that came in another way (an import, a
// download) with the same result entered through the match save.
#include "SeasonRows.h"

#include <ladders/StatsModule.h>
#include <platform/db/Statements.h>
#include <results/Lineups.h>
#include <results/MatchSave.h>

#include <QVariantMap>

namespace pennant::testing {

// The rows as one text a line, for a failure that shows them.
inline std::string RowsText(const QStringList &rows)
{
    return rows.join('\n').toStdString();
}

// The rows of every flagged season row rebuilt, as the rebuild of flagged
// statistics (Player Stats without "rebuild always", the online results run)
// writes them.
inline bool RebuildFlaggedPlayerStats(TStatsModule &stats)
{
    return stats.RebuildPlayerStats({.career = true});
}

// The match's result and game lines as they stand, taken back (its players
// rebuilt) and entered again through the match save, each line flagged as the
// entry window flags the lines it posts, then the flagged rows rebuilt: the
// season rows of the competition and the career rows of the sport.
inline QStringList RowsOfTheProgramsSave(db::Connection &conn, TStatsModule &stats, int matchId, int sportId)
{
    int compId = 0;
    QVariantMap result;
    QList<QVariantMap> lines;
    db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query m(tr, QStringLiteral("select COMP_ID, TEAM_1_SCORE, TEAM_2_SCORE, WINNER, PLAYED, FORFEIT from"
                                       " MATCHES where MATCH_ID=?"));
        m.setParams({matchId});
        m.open();
        compId = m.asInt(0);
        for (int i = 1; i < m.fieldCount(); ++i)
            result.insert(m.field(i).name.toUpper(), m.asVariant(i));
        db::Query g(tr, QStringLiteral("select * from GAMEPLAYERS where MATCHID=? order by TEAMID, PLAYERID"));
        g.setParams({matchId});
        for (g.open(); !g.eof(); g.next()) {
            QVariantMap line;
            for (int i = 0; i < g.fieldCount(); ++i)
                if (!g.isNull(i))
                    line.insert(g.field(i).name.toUpper(), g.asVariant(i));
            lines << line;
        }
    });
    db::inAction(conn, [&](db::Transaction &tr) { results::UndoMatchResult(tr, matchId, 1); });
    if (!RebuildFlaggedPlayerStats(stats))
        return {QStringLiteral("the rebuild after the undo was cancelled")};
    const auto saved = results::SaveMatchResult(conn, matchId, result, [&](db::Transaction &tr) {
        for (const QVariantMap &line : lines) {
            db::exec(tr,
                     QStringLiteral("insert into GAMEPLAYERS (%1) values (%2)")
                         .arg(line.keys().join(','), QStringList(line.size(), QStringLiteral("?")).join(',')),
                     line.values());
            const int player = line.value("PLAYERID").toInt();
            if (player > 0)   // a team-total line is no member's
                results::MarkPlayerSeasonStatsForRebuild(tr, line.value("TEAMID").toInt(), player, compId, 0);
        }
    });
    if (!saved.ok)
        return {saved.error};
    if (!RebuildFlaggedPlayerStats(stats))
        return {QStringLiteral("the rebuild after the save was cancelled")};
    return SeasonAndCareerRows(conn, compId, sportId);
}

} // namespace pennant::testing
