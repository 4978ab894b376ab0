// Team season statistics (TeamSeasonStats): one row per team and competition.
#include "ladders/StatSnippets.h"
#include "ladders/StatsModule.h"

#include "core/ErrorBox.h"
#include "core/RowFailures.h"

#include <platform/db/Statements.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>

#include <memory>
#include <vector>

namespace pennant {

using statsnippets::KindOfStatColumn;
using statsnippets::Snippet;

namespace {

// What a team's row holds, read before it is written.
struct TeamRowValues
{
    int gamesPlayed = 0, finalsPlayed = 0;
    QVariant lastDate;  // Null when nothing was played
    QVariantList stats;
};

// The statements of one competition's team rows. Team snippets name the team
// and the competition as :TEAMID and :COMPID, bound as parameters. The values
// are read in Read and the row written in Write, the run's transaction; the
// two are one transaction when the rows are written inside a caller's action,
// whose uncommitted matches the snippets then see (each run under a savepoint
// that is rolled back at once). The plain statements are the run's: a
// caller's run keeps them prepared for all its matches.
struct TeamSeasonStatements
{
    TeamSeasonStatements(TStatsModule &stats, db::Transaction &read, db::Run &write, int compId)
        : rtr(read), wtr(write.tr), reads{read, write.statements}, writes(write), comp(compId)
    {
        const bool guarded = &read == &wtr;
        {
            db::Query &q = reads(QStringLiteral("Select Sport_ID from Comp where Comp_ID=:CID"));
            q.setParam("CID", compId);
            q.open();
            sport = q.eof() ? 0 : q.asInt(0);
            q.close();
        }
        QStringList snippetTexts;
        stats.BuildStatInsertSQL(reads, StatValuesHead::TeamSeason, sport, compId, snippetTexts,
                                 StatInsertKind::TeamSeason, insertSql, &statIds);
        for (int i = 0; i < snippetTexts.size(); ++i)
            snippets.push_back(
                std::make_unique<Snippet>(rtr, snippetTexts[i], KindOfStatColumn(statIds[i]), guarded));
        // The team's played matches, its last date and its finals in one read.
        // A match counts as a game as the ladder counts it played: a bye, a
        // washout, a forfeit won and a forfeit lost only as the competition's
        // settings say (a Gaelic football forfeit never).
        played =
            &reads(QStringLiteral("Select Count(Case when x.Counts=1 then 1 end),Max(x.Match_Date),"
                                  "Count(Case when x.GroupNo=1001 and x.Counts=1 then 1 end) from (Select m.Match_Date,"
                                  "m.GroupNo,Case when m.Team_1<0 or m.Team_2<0 then IIF(c.Byes_to_Played='T',1,0)"
                                  " when m.Forfeit='T' then IIF(c.Sport_ID=14,0,IIF(m.Winner=:WID,"
                                  "IIF(c.FWinstoPlayed='T',1,0),IIF(c.FLossestoPlayed='T',1,0)))"
                                  " when m.Washout='T' then IIF(c.Washouts_to_Played='T',1,0) else 1 end as Counts"
                                  " from Matches m join Comp c on c.Comp_ID=m.Comp_ID where m.Recstatus=1 and"
                                  " m.Comp_ID=:CID and (m.Team_1=:TID or m.Team_2=:TID2) and m.Played='T') x"));
        del = &writes(QStringLiteral("Delete from TeamSeasonStats where TeamID=:TID and CompID=:CID"));
        ins = &writes(insertSql);
        batch = std::make_unique<statsnippets::SnippetBatch>(rtr, snippets);
    }

    TeamRowValues read(int team)
    {
        TeamRowValues v;
        played->close();
        played->setParam("WID", team);
        played->setParam("CID", comp);
        played->setParam("TID", team);
        played->setParam("TID2", team);
        played->open();
        v.gamesPlayed = played->asInt(0);
        v.lastDate = played->asVariant(1);
        v.finalsPlayed = played->asInt(2);
        played->close();
        const QVariantMap keys{{"TEAMID", team}, {"COMPID", comp}};
        v.stats = batch->Eval(keys);
        return v;
    }

    // The old row deleted and the new one inserted, in the write transaction.
    void write(int team, const TeamRowValues &v)
    {
        del->setParams({team, comp});
        del->execute();
        ins->clearParams();
        ins->setParam("TeamID", team);
        ins->setParam("CompID", comp);
        ins->setParam("GamesPlayed", v.gamesPlayed);
        ins->setParam("LastPlayedDate", v.lastDate);
        ins->setParam("FinalsGamesPlayed", v.finalsPlayed);
        for (int i = 0; i < statIds.size(); ++i)
            ins->setParam("STAT" + QString::number(statIds[i]), v.stats[i]);
        ins->execute();
    }

    // One team's row as an action of its own: a failure keeps the old row
    // and is thrown.
    void update(int team)
    {
        try {
            const TeamRowValues v = read(team);
            if (rtr.isActive())
                rtr.commit();
            // Hand-built: the write transaction holds the prepared delete and insert, committed team by team.
            db::TransactionGuard guard(wtr);
            write(team, v);
            guard.commit();
        } catch (const db::DbError &) {
            if (rtr.isActive())
                rtr.rollback();
            throw;
        }
    }

    db::Transaction &rtr, &wtr;
    db::Run reads; // the read transaction with the run's statements
    db::Run &writes;
    int comp = 0, sport = 0;
    QString insertSql;
    QList<int> statIds;
    std::vector<std::unique_ptr<Snippet>> snippets;
    std::unique_ptr<statsnippets::SnippetBatch> batch;
    db::Query *played = nullptr, *del = nullptr, *ins = nullptr;
};

// The transactions of the rows written as actions of their own, the writes
// a run with statements of its own.
// Hand-built: the reads stay open beside the write transaction while it commits team by team.
struct OwnTransactions
{
    explicit OwnTransactions(db::Connection &conn) : read(conn, db::TransactionOptions::readOnlyCommitted()), write(conn)
    {
    }
    db::Transaction read, write;
    db::OwnRun writes{write};
};

} // namespace

void TStatsModule::UpdateTeamSeasonStats(int teamId, int compId)
{
    NamingFailures(QStringLiteral("updating stats"), [&] {
        OwnTransactions own(conn_);
        TeamSeasonStatements st(*this, own.read, own.writes.run, compId);
        st.update(teamId);
    });
}

void TStatsModule::UpdateTeamSeasonStats(db::Transaction &tr, int teamId, int compId)
{
    db::OwnRun own(tr);
    TeamSeasonStatements st(*this, tr, own.run, compId);
    st.write(teamId, st.read(teamId));
}

void TStatsModule::UpdateTeamSeasonStats(db::Run &run, int team1, int team2, int compId)
{
    TeamSeasonStatements st(*this, run.tr, run, compId);
    st.write(team1, st.read(team1));
    st.write(team2, st.read(team2));
}

void TStatsModule::UpdateCompTeamSeasonStats(int compId)
{
    struct Team
    {
        int id;
        QString name;
    };
    const QList<Team> teams = db::readOnly(conn_, [&](db::Transaction &tr) {
        QList<Team> list;
        db::Query q(tr, "Select c.CompetitorID,t.Name from Competitors c left join Teams t on t.Team_ID=c.CompetitorID\n"
                        "where c.Recstatus=1 and c.CompID=:CompID\nand c.GroupNo<100");
        q.setParam("CompID", compId);
        for (q.open(); !q.eof(); q.next())
            list.push_back({q.asInt(0), q.isNull(1) ? QStringLiteral("team %1").arg(q.asInt(0)) : q.asString(1)});
        return list;
    });
    NamingFailures(QStringLiteral("updating stats"), [&] {
        OwnTransactions own(conn_);
        TeamSeasonStatements st(*this, own.read, own.writes.run, compId);
        // A failing team keeps its old row and the others go on.
        RowFailures failures(QStringLiteral("updating stats"));
        for (const Team &team : teams) {
            try {
                st.update(team.id);
            } catch (const db::DbError &e) {
                failures.add(team.name, e);
            }
        }
        failures.raise();
    });
}

} // namespace pennant
