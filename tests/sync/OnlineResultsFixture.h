#pragma once
// The online results tests' surroundings: the uploader tests' scratch
// database and settings, a statistics module, a competition of the default
// sport with teams and members that carry online identifiers, a recording
// status console, and the section texts the tests write.

#include "SyncFixture.h"
#include "TestSql.h"

#include "core/UploaderSecrets.h"
#include "ladders/StatsModule.h"
#include "sync/OnlineResults.h"
#include "sync/OnlineResultsImport.h"

#include <QVariantMap>

namespace pennant::testing {

class RecordingConsole : public sync::UploaderStatusSink
{
public:
    void AddStatusLine(bool, bool, const QString &text, int = 0) override { lines << text; }
    void SetLastLineProgress(int percent, const QString &text) override
    {
        percents << percent;
        progress = text;
    }
    QStringList lines;
    QList<int> percents;
    QString progress;
};

class OnlineResultsTest : public SyncTest
{
public:
    OnlineResultsTest() : stats(conn()) {}

    // Competition 1 of Sport with teams 1..Teams (online ids 1001..), members
    // 1..Members (online ids 5001..) and, per pair, a match in round 1.
    void season(int sport, int teams = 2, int members = 4)
    {
        exec("update IDCtrl set Default_Sport=?", {sport});
        exec("insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, WIN_PTS, LOSS_PTS, DRAW_PTS,"
             " DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, RECSTATUS,"
             " NUM_ROUNDS, HASRESULTS)"
             " select 1, 'Seniors', ID, 3, 1, WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS,"
             " FORFEIT_PTS_AG, FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, 1, 3, 'T' from SPORTS where ID=?",
             {sport});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (1, -1, 'Normal Season', 3)");
        for (int t = 1; t <= teams; ++t) {
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, ONLINEID) values (?, ?, ?, ?)",
                 {t, QStringLiteral("Team %1").arg(t), QStringLiteral("Team %1").arg(t), 1000 + t});
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (1, ?, -1, 1)", {t});
        }
        for (int m = 1; m <= members; ++m)
            exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, ONLINEID) values (?, ?, ?, ?)",
                 {m, QStringLiteral("Pat"), QStringLiteral("Member%1").arg(m), 5000 + m});
    }

    // An unplayed match of competition 1; Extra: further MATCHES columns.
    void match(int id, int team1, int team2, int round = 1, const QVariantMap &extra = {})
    {
        QVariantMap cols{{"MATCH_ID", id},   {"COMP_ID", 1},     {"GROUPNO", -1},
                         {"ROUNDNO", round}, {"TEAM_1", team1},  {"TEAM_2", team2},
                         {"PLAYED", "F"},    {"RECSTATUS", 1},   {"MATCH_DATE", QDate::currentDate()},
                         {"LOCKED", "F"},    {"FORFEIT", "F"},   {"INCLUDE_IN_STATS", "T"}};
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        pennant::test::insertRow(conn(), "MATCHES", cols);
    }

    // Profile 3's account, its password in the secret store.
    void account(const QString &url, const QString &user = "club", const QString &password = "s3cret p&ss")
    {
        exec("update KBYUploaderProfiles set UploaderAddress=?, KBYUserName=? where ProfileID=3", {url, user});
        StoreUploaderPassword(conn().database(), 3, password);
    }

    // The options of a run with both flags, ladders flagged when a round is complete.
    static sync::OLRProfileRecord options(bool scores = true, bool players = true)
    {
        sync::OLRProfileRecord o;
        o.Scores = scores;
        o.Players = players;
        o.RebuildLadderOption = 0;
        return o;
    }

    // Runs one section importer as one committed action; the log lines.
    QStringList importSection(void (*importer)(sync::OnlineImportRun &, const QString &), const QStringList &lines,
                              const sync::OLRProfileRecord &o = options())
    {
        db::Transaction tr(conn());
        sync::OnlineImportRun run(tr, stats);
        run.sport = value("select Default_Sport from IDCtrl").toInt();
        run.options = o;
        run.logId = 1;
        importer(run, lines.join("\r\n") + "\r\n");
        tr.commit();
        return run.log;
    }
    QStringList importMatches(const QStringList &lines, const sync::OLRProfileRecord &o = options())
    {
        return importSection([](sync::OnlineImportRun &r, const QString &t) { sync::ImportMatchSection(r, t); },
                             lines, o);
    }

    // A line of fields joined by TABs, with the TAB after the last one.
    static QString line(const QStringList &fields) { return fields.join('\t') + '\t'; }
    // A line with the given fields set and every other one up to Last empty.
    static QString fields(int last, const QMap<int, QString> &set)
    {
        QStringList f;
        for (int i = 0; i <= last; ++i)
            f << set.value(i);
        return line(f);
    }

    QVariantMap rowOf(const QString &sql, const QVariantList &params = {}) { return pennant::test::record(conn(), sql, params); }

    TStatsModule stats;
    RecordingConsole console;
};

} // namespace pennant::testing
