#pragma once
// A main data module over a fresh copy of the database template per test,
// scripted dialogs, the competition windows' outer windows noted (and
// answered as the test asks), and helpers that enter competitions, teams, competitors
// and matches.
#include "TestCompetitionWindows.h"

#include <TestDatabase.h>
#include <TestSql.h>
#include <core/MaindataModule.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind compTemplate()
{
    return test::TestDatabase::Kind::Template;
}

class CompTest : public ::testing::Test
{
protected:
    CompTest() { module.MainFIBDatabase.open(database.params()); }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    // The template ships seeding systems; tests that count keys start without them.
    void clearSeedingSystems()
    {
        exec("delete from SEEDSTRUCT");
        exec("delete from SEEDINGSYSTEMS");
    }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    // A competition; Cols: further COMP columns.
    void addComp(int compId, const QVariantMap &cols = {})
    {
        QVariantMap m{{"COMP_ID", compId}, {"NAME", QStringLiteral("Comp %1").arg(compId)}, {"SPORT_ID", 1},
                      {"COMPSTYLE", 1},    {"RECSTATUS", 1}, {"START_DATE", QDate(2025, 3, 1)}};
        for (auto it = cols.constBegin(); it != cols.constEnd(); ++it)
            m.insert(it.key(), it.value());
        insertRow("COMP", m);
    }

    void addTeamRow(int teamId, const QString &name = {})
    {
        if (count("select count(*) from TEAMS where TEAM_ID=?", {teamId}) == 0) {
            const QString n = name.isEmpty() ? QStringLiteral("Team %1").arg(teamId) : name;
            exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER) values (?, ?, 1, 'F')", {teamId, n});
        }
    }

    // A team (made when missing) as a competitor.
    void addCompetitor(int compId, int teamId, int groupNo = -1, int number = 0, int groupNumber = -1,
                       const QVariant &seed = {}, int recStatus = 1)
    {
        addTeamRow(teamId);
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, GROUPCOMPETITORNO, SEEDNO, "
             "RECSTATUS) values (?, ?, ?, ?, ?, ?, ?)",
             {compId, teamId, groupNo, number, groupNumber, seed, recStatus});
    }

    int addMatch(int compId, int groupNo, int round, bool played, int recStatus = 1)
    {
        const int id = ++lastMatchId;
        insertRow("MATCHES", {{"MATCH_ID", id}, {"COMP_ID", compId}, {"GROUPNO", groupNo}, {"ROUNDNO", round},
                              {"PLAYED", played ? "T" : "F"}, {"RECSTATUS", recStatus}});
        return id;
    }

    void insertRow(const QString &table, const QVariantMap &cols) { pennant::test::insertRow(conn(), table, cols); }

    // Rows of a select as "a/b/c" texts, one per row.
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        return pennant::test::rowTexts(conn(), sql, params, QLatin1Char('/'), QStringLiteral("null"));
    }

    test::TestDatabase database{compTemplate()};
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    competitions::TestCompetitionWindows outerWindows;
    int lastMatchId = 5000;
};

} // namespace pennant::testing
