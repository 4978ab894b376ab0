#pragma once
// Small statements the benchmarks' data and floors are made of.

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QVariantList>

namespace pennant::bench {

// Runs one statement with its parameters in Tr.
inline void exec(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.execute();
}

// A competition's one group (-1, one round) and its two sides: teams named
// "Side <key>" entered as its competitors.
inline void addTwoSides(db::Transaction &tr, int comp, int team1, int team2)
{
    exec(tr, "insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS) values (?, -1, 1)", {comp});
    for (int team : {team1, team2}) {
        exec(tr, "insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)",
             {team, QString("Side %1").arg(team), QString("Side %1").arg(team)});
        exec(tr, "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (?, ?, -1, 1)",
             {comp, team});
    }
}

} // namespace pennant::bench
