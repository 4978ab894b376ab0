/*
 * Builds the SQL that lists competitions and matches with their live-scoring flags, and writes
 * those flags as 'T' or 'F'. On the write side the kind number decides both the column, through
 * UploadFlagColumn, and the table, so the ids given to ApplyUploadFlag mean competitions for the
 * 3x3 kind and matches otherwise. Nothing is committed here; that stays with the caller's
 * transaction.
 */
#include "sync/LiveScoringFlags.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sync/LiveScoringText.h"

#include <stdexcept>

namespace pennant::sync {

QString UploadFlagCompetitionsSelect()
{
    // The outer join keeps a competition without a league in the list, with Tournament null.
    return QStringLiteral("Select c.Comp_ID, c.DisplayOrder, c.Name, c.Ladder_name, c.Start_Date, c.Uploadto3x3, "
                          "l.Name as Tournament from Comp c left outer join League l on c.League_ID=l.ID "
                          "where c.Recstatus=1 order by c.Comp_ID");
}

QString UploadFlagMatchesSelect()
{
    // These are inner joins: a match whose team or ground row is missing drops out of the list.
    return QStringLiteral("Select m.Match_ID, m.Comp_ID, m.RoundNo, m.GroupNo, t1.Name as Team1Name, "
                          "t2.Name as Team2Name, g.VenueName, m.UploadtoPTX, m.UploadtoTYX, m.UploadedtoPTX, "
                          "m.UploadedtoTYX, m.UploadtoTavrix3on3, m.Match_Date, m.Match_Time, m.PTXMatchKey "
                          "from Matches m join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1 "
                          "join Teams t1 on t1.Team_ID=m.Team_1 join Teams t2 on t2.Team_ID=m.Team_2 "
                          "join Grounds g on g.Ground_ID=m.Ground_ID "
                          "where m.Recstatus=1 and m.Comp_ID=:CID "
                          "order by m.Comp_ID, m.GroupNo, m.RoundNo, m.Match_Date, m.Match_Time, m.Match_ID");
}

QString UploadFlagColumn(int kind)
{
    switch (kind) {
    case TallyboardKind: return QStringLiteral("UploadtoTYX");
    case PlaytraceKind: return QStringLiteral("UploadtoPTX");
    case Tavrix3on3Kind: return QStringLiteral("Uploadto3x3");
    default: throw std::invalid_argument("unknown live-scoring kind");
    }
}

int ApplyUploadFlag(db::Transaction &tr, int kind, const QList<int> &ids, bool set)
{
    // Comes first so that an unknown kind throws before any row is written.
    const QString column = UploadFlagColumn(kind); // one of three fixed names
    const QString newValue = set ? QStringLiteral("T") : QStringLiteral("F");
    int updated = 0;
    if (kind == Tavrix3on3Kind) {
        db::Query q(tr, QStringLiteral("Update Comp Set Uploadto3x3=:FV where Comp_ID=:CID"));
        for (int id : ids) {
            q.setParam(QStringLiteral("FV"), newValue);
            q.setParam(QStringLiteral("CID"), id);
            updated += int(q.execute());
        }
        return updated;
    }
    // Coalesce reads a null flag as 'F', so clearing one writes nothing, while setting it counts.
    // With set true and ids {5, 6}, where 5 holds 'T' and 6 null, the result is 1.
    db::Query q(tr, QStringLiteral("Update Matches Set %1=:FV where Match_ID=:MID and Coalesce(%1,'F')<>:FV")
                        .arg(column));
    for (int id : ids) {
        q.setParam(QStringLiteral("FV"), newValue);
        q.setParam(QStringLiteral("MID"), id);
        updated += int(q.execute());
    }
    return updated;
}

} // namespace pennant::sync
