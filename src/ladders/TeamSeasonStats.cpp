// Team season statistics (TeamSeasonStats): one row per team and competition.
#include "ladders/StatSnippets.h"
#include "ladders/StatsModule.h"

#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>

#include <memory>
#include <vector>

namespace pennant {

using statsnippets::KindOfStatColumn;
using statsnippets::Snippet;

namespace {

// The statements of one competition's team rows. Team snippets name the team
// and the competition as :TEAMID and :COMPID, bound as parameters.
struct TeamSeasonStatements
{
    TeamSeasonStatements(TStatsModule &stats, db::Connection &conn, int compId)
        : ownRead(std::make_unique<db::Transaction>(conn, db::TransactionOptions::readOnlyCommitted())),
          ownWrite(std::make_unique<db::Transaction>(conn)), rtr(*ownRead), wtr(*ownWrite), comp(compId)
    {
        prepare(stats, compId);
    }
    // Everything inside the caller's transaction (it reads what the caller wrote).
    TeamSeasonStatements(TStatsModule &stats, db::Transaction &tr, int compId) : rtr(tr), wtr(tr), comp(compId)
    {
        prepare(stats, compId);
    }

    void prepare(TStatsModule &stats, int compId)
    {
        {
            db::Query q(rtr, "Select Sport_ID from Comp where Comp_ID=:CID");
            q.setParam("CID", compId);
            q.open();
            sport = q.eof() ? 0 : q.asInt(0);
        }
        QStringList snippetTexts;
        stats.BuildStatInsertSQL(rtr, StatValuesHead::TeamSeason, sport, compId, snippetTexts,
                                 StatInsertKind::TeamSeason, insertSql, &statIds);
        for (int i = 0; i < snippetTexts.size(); ++i)
            snippets.push_back(std::make_unique<Snippet>(rtr, snippetTexts[i], KindOfStatColumn(statIds[i]), false));
        const QString teamMatches =
            " from Matches where Recstatus=1 and Comp_ID=:CID and (Team_1=:TID or Team_2=:TID2) and Played='T'";
        games = std::make_unique<db::Query>(rtr, "Select Count(*)" + teamMatches);
        last = std::make_unique<db::Query>(rtr, "Select Max(Match_Date)" + teamMatches);
        finals = std::make_unique<db::Query>(rtr, "Select Count(*) from Matches where Recstatus=1 and GroupNo=1001 and "
                                                  "Comp_ID=:CID and (Team_1=:TID or Team_2=:TID2) and Played='T'");
        del = std::make_unique<db::Query>(wtr, "Delete from TeamSeasonStats where TeamID=:TID and CompID=:CID");
        ins = std::make_unique<db::Query>(wtr, insertSql);
        ins->prepare();
    }

    QVariant value(db::Query &q, int team)
    {
        q.close();
        q.setParams({comp, team, team});
        q.open();
        const QVariant v = q.eof() ? QVariant() : q.asVariant(0);
        q.close();
        return v;
    }

    // Inside the caller's transaction: failures are thrown.
    void write(int team)
    {
        const int gamesPlayed = value(*games, team).toInt();
        const QVariant lastDate = value(*last, team);
        const int finalsPlayed = value(*finals, team).toInt();
        const QVariantMap keys{{"TEAMID", team}, {"COMPID", comp}};
        QVariantList stats;
        for (auto &s : snippets)
            stats << s->Eval(keys);
        store(team, gamesPlayed, lastDate, finalsPlayed, stats);
    }

    void store(int team, int gamesPlayed, const QVariant &lastDate, int finalsPlayed, const QVariantList &stats)
    {
        del->setParams({team, comp});
        del->execute();
        ins->clearParams();
        ins->setParam("TeamID", team);
        ins->setParam("CompID", comp);
        ins->setParam("GamesPlayed", gamesPlayed);
        ins->setParam("LastPlayedDate", lastDate);
        ins->setParam("FinalsGamesPlayed", finalsPlayed);
        for (int i = 0; i < statIds.size(); ++i)
            ins->setParam("STAT" + QString::number(statIds[i]), stats[i]);
        ins->execute();
    }

    bool update(int team)
    {
        try {
            const int gamesPlayed = value(*games, team).toInt();
            const QVariant lastDate = value(*last, team);  // Null when nothing was played
            const int finalsPlayed = value(*finals, team).toInt();
            const QVariantMap keys{{"TEAMID", team}, {"COMPID", comp}};
            QVariantList stats;
            for (auto &s : snippets)
                stats << s->Eval(keys);
            if (rtr.isActive())
                rtr.commit();

            db::TransactionGuard guard(wtr);
            store(team, gamesPlayed, lastDate, finalsPlayed, stats);
            guard.commit();
            return true;
        } catch (const db::DbError &e) {
            if (rtr.isActive())
                rtr.rollback();
            ShowErrorMessage(e.message(), QStringLiteral("updating stats"));
            return false;
        }
    }

    std::unique_ptr<db::Transaction> ownRead, ownWrite;
    db::Transaction &rtr, &wtr;
    int comp = 0, sport = 0;
    QString insertSql;
    QList<int> statIds;
    std::vector<std::unique_ptr<Snippet>> snippets;
    std::unique_ptr<db::Query> games, last, finals, del, ins;
};

} // namespace

bool TStatsModule::UpdateTeamSeasonStats(int teamId, int compId)
{
    try {
        TeamSeasonStatements st(*this, conn_, compId);
        return st.update(teamId);
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("updating stats"));
        return false;
    }
}

void TStatsModule::UpdateTeamSeasonStats(db::Transaction &tr, int teamId, int compId)
{
    TeamSeasonStatements st(*this, tr, compId);
    st.write(teamId);
}

void TStatsModule::UpdateCompTeamSeasonStats(int compId)
{
    QList<int> teams;
    {
        db::Transaction tr(conn_, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "Select CompetitorID from Competitors\nwhere Recstatus=1 and CompID=:CompID\nand GroupNo<100");
        q.setParam("CompID", compId);
        for (q.open(); !q.eof(); q.next())
            teams << q.asInt(0);
    }
    try {
        TeamSeasonStatements st(*this, conn_, compId);
        for (int team : teams)
            st.update(team);
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("updating stats"));
    }
}

} // namespace pennant
