/*
 * Tests use this fixture to enter the input of a statistics rebuild, run it and read back what it
 * wrote. Members, codes and game lines go in through the helpers, each statement on the connection
 * of the base fixture; rebuild then works on the same database through the base's statistics
 * module, and season, rowOf and count fetch the outcome. Scripted dialogs stand in for the whole
 * life of each test.
 */
#pragma once
// Members, game lines, statistic codes and the rows the statistics rebuilds
// write, over the ladder fixture's database.
#include "LadderFixture.h"
#include "TestSql.h"

#include <platform/dialogs/ScriptedDialogs.h>

namespace pennant::testing {

class StatsTest : public LadderTest
{
protected:
    StatsTest() : useDialogs(dialogs) {}

    void member(int id, const QString &first, const QString &surname)
    {
        // An empty first name is stored as NULL, not as an empty text.
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, ?, ?, 1)",
             {id, first.isEmpty() ? QVariant() : QVariant(first), surname});
    }

    // A statistic code of the sport (kind -7 unless told) kept by the competition.
    void activeStat(int comp, int sport, int uniqueId, int statId, const QString &sql, bool calculated = false,
                    int kind = -7, const QString &careerSql = {})
    {
        // The unique id also serves as CODEID, here and in ACTIVESTATS, so the two rows agree on
        // both. A career SQL text alone decides the career side: with one, CAREERSTAT is 'T';
        // without, it is 'F' and CAREERSTATSQL is NULL.
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, SEASONSTATSQL, CALCULATED,"
             " CAREERSTAT, CAREERSTATSQL) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {uniqueId, kind, uniqueId, sport, statId, QStringLiteral("Stat %1").arg(statId), sql,
              calculated ? "T" : "F", careerSql.isEmpty() ? "F" : "T",
              careerSql.isEmpty() ? QVariant() : QVariant(careerSql)});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) values (?, ?, ?, ?)",
             {comp, kind, uniqueId, uniqueId});
    }

    // One game line; Stats: column number -> value.
    void line(int match, int player, int team, const QMap<int, double> &statValues = {})
    {
        QVariantMap cols{{"MATCHID", match}, {"PLAYERID", player}, {"TEAMID", team}};
        // The key becomes part of the column name: {3, 2.0} puts 2 into STAT3. Columns not given
        // are not named in the row.
        for (auto it = statValues.constBegin(); it != statValues.constEnd(); ++it)
            cols.insert(QStringLiteral("STAT%1").arg(it.key()), it.value());
        pennant::test::insertRow(conn(), "GAMEPLAYERS", cols);
    }

    void innings(int match, int player, int team, int inningsNum, int runs)
    {
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, BATTED, RUNS_SCORED)"
             " values (?, ?, ?, ?, 'T', ?)",
             {match, player, team, inningsNum, runs});
    }

    // The text goes into the statement as it stands, as "Column=value" assignments, and with no
    // where clause it changes every row of IDCTRL.
    void setIdctrl(const QString &set) { exec("update IDCTRL set " + set); }

    // The SEASONSTATS row, every column by its upper-case name; empty when none.
    QVariantMap season(int player, int team, int comp)
    {
        return rowOf("select * from SEASONSTATS where PLAYERID=? and TEAMID=? and COMPID=?", {player, team, comp});
    }

    QVariantMap rowOf(const QString &sql, const QVariantList &params) { return pennant::test::record(conn(), sql, params); }

    // For queries whose first value is a number; a NULL there reads as 0.
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    // The full rebuild the competition form runs (progress off).
    bool rebuild(int sport = -1, int comp = -1, int player = -1, int match = -1, bool career = false,
                 bool rebuildAll = true, WaitProgress *progress = nullptr)
    {
        // Passing a progress object switches on both its display and cancelling; without one both
        // are off. With rebuildAll false the call asks for the flagged rows only, so a test of
        // flagging must pass it explicitly.
        return stats.RebuildPlayerStats({.sportId = sport,
                                         .compId = comp,
                                         .playerId = player,
                                         .matchId = match,
                                         .showProgress = progress != nullptr,
                                         .allowCancel = progress != nullptr,
                                         .career = career,
                                         .rebuildAll = rebuildAll,
                                         .updateMemberDetails = true,
                                         .progress = progress});
    }

    // Must stay declared before useDialogs, which is built on it: members are constructed in this
    // order and destroyed in reverse, so the script outlives the scope that refers to it.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace pennant::testing
