#pragma once
// The players' statistics rows a rebuild writes, as text for comparing one
// way of writing them with another (a full rebuild).
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QStringList>

namespace pennant::testing {

// Every season row of the competition and every career row of the sport, one
// text a row (a career row's own key and its date of writing left out).
inline QStringList SeasonAndCareerRows(db::Connection &conn, int compId, int sportId)
{
    QStringList out;
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    for (const QString &sql :
         {QStringLiteral("select * from SEASONSTATS where COMPID=%1 order by PLAYERID, TEAMID").arg(compId),
          QStringLiteral("select * from CAREERSTATS where SPORTID=%1 order by PLAYERID, STATUS, LEVELNO, TEAMID, COMPID")
              .arg(sportId)}) {
        db::Query q(tr, sql);
        for (q.open(); !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QString name = q.field(i).name.toUpper();
                if (name != QLatin1String("CAREERID") && name != QLatin1String("LASTUPDATEDATE"))
                    fields << name + '=' + (q.isNull(i) ? QStringLiteral("null") : q.asString(i));
            }
            out << fields.join(' ');
        }
    }
    return out;
}

// Every team season row of the competition, one text a row.
inline QStringList TeamSeasonRows(db::Connection &conn, int compId)
{
    QStringList out;
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, QStringLiteral("select * from TEAMSEASONSTATS where COMPID=%1 order by TEAMID").arg(compId));
    for (q.open(); !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.field(i).name.toUpper() + '=' + (q.isNull(i) ? QStringLiteral("null") : q.asString(i));
        out << fields.join(' ');
    }
    return out;
}

} // namespace pennant::testing
