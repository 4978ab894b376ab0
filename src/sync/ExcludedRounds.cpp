/*
 * Maintains two things the competition upload depends on: the rounds held back from it, kept as
 * RoundsNotUploaded rows of competition, group and round, and the profile each competition belongs
 * to, kept in Comp.ProfileID. The functions ending in Sql only build select text, and the caller
 * runs it and binds the named parameters. Those given a transaction work inside it and never
 * commit here, so the caller decides which changes stand together. Exclusions carry no profile id;
 * a profile's rounds are found through its competitions.
 */
#include "sync/ExcludedRounds.h"

#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

namespace pennant::sync {

namespace {

// Runs one statement per round on a single query object, rebinding all three parameters each time.
// The SQL passed in must therefore name exactly :CompID, :GroupNo and :RoundNo. The result is the
// sum of what the executions return; an empty list gives 0.
int writeEach(db::Transaction &tr, const QString &sql, const QList<TExcludedRound> &rounds)
{
    db::Query q(tr, sql);
    int written = 0;
    for (const TExcludedRound &r : rounds) {
        q.setParam(QStringLiteral("CompID"), r.CompID);
        q.setParam(QStringLiteral("GroupNo"), r.GroupNo);
        q.setParam(QStringLiteral("RoundNo"), r.RoundNo);
        written += int(q.execute());
    }
    return written;
}

// The profile's competitions, as a condition on a competition id column.
QString inProfile(const QString &column)
{
    // Whoever uses this condition must bind :PID. RecStatus is not tested, so competitions with
    // any status count as part of the profile.
    return column + QStringLiteral(" in (Select Comp_ID from Comp where ProfileID=:PID)");
}

} // namespace

QString ExcludedRoundsCompetitionSql()
{
    // The added row has id 0, the value for which ExcludedRoundsListSql leaves out its filter. The
    // leading space in its name is there to sort it ahead of the real competitions.
    return QStringLiteral("Select Comp_ID,Name from Comp where RecStatus=1 "
                          "Union "
                          "Select 0 as Comp_ID,Cast(' All Competitions' as Varchar(50)) Name from rdb$database "
                          "Order by 2");
}

QString ExcludedRoundsListSql(int compId)
{
    QString sql = QStringLiteral("Select n.CompID,n.GroupNo,n.RoundNo,c.Name as CompName,g.GroupName "
                                 "from RoundsNotUploaded n "
                                 "Join Comp c on c.Comp_ID=n.CompID "
                                 "Join CompGroups g on n.CompID=g.CompID and n.GroupNo=g.GroupNo ");
    // The :CompID parameter exists only when a competition is chosen, so bind it only then.
    if (compId != 0)
        sql += QStringLiteral("Where n.CompID=:CompID ");
    return sql + QStringLiteral("Order by c.Name,n.GroupNo,n.RoundNo");
}

QString RoundsToExcludeSql(int compId)
{
    // The outer join combined with "r.CompID is null" keeps just the rounds without an exclusion
    // row. Distinct is needed because a round usually has several matches.
    QString sql = QStringLiteral(
        "Select Distinct c.Name,g.GroupName,m.RoundNo,m.Comp_ID,m.GroupNo from Matches m "
        "join Comp c on c.Comp_ID=m.Comp_ID "
        "join CompGroups g on m.GroupNo=g.GroupNo and m.Comp_ID=g.CompID "
        "left outer join RoundsNotUploaded r on (r.RoundNo=m.RoundNo) and (r.GroupNo=m.GroupNo) and (r.CompID=m.Comp_ID) "
        "where r.CompID is null");
    if (compId > 0)
        sql += QStringLiteral(" and m.Comp_ID=:CompID");
    return sql;
}

int AddExcludedRounds(db::Transaction &tr, const QList<TExcludedRound> &rounds)
{
    // Nothing here checks for an existing row; rounds picked through RoundsToExcludeSql have none
    // when it is read.
    return writeEach(tr,
                     QStringLiteral("Insert into RoundsNotUploaded (CompID,GroupNo,RoundNo) "
                                    "Values(:CompID,:GroupNo,:RoundNo)"),
                     rounds);
}

int RemoveExcludedRounds(db::Transaction &tr, const QList<TExcludedRound> &rounds)
{
    return writeEach(tr,
                     QStringLiteral("Delete from RoundsNotUploaded where CompID=:CompID and GroupNo=:GroupNo "
                                    "and RoundNo=:RoundNo"),
                     rounds);
}

// Expects the rounds sorted by group, since a pool name is written only when the group changes.
// Pool A (group 1) with rounds 3 and 4, then Pool B (group 2) with round 1, gives "Pool A - 3,4
// Pool B - 1".
QString RoundsNotUploadedText(const QList<TPoolRound> &rounds)
{
    if (rounds.isEmpty())
        return QStringLiteral("None");
    QString text;
    int group = 0;
    for (qsizetype i = 0; i < rounds.size(); ++i) {
        const TPoolRound &r = rounds.at(i);
        // The first round is tested by position because a first group numbered 0 would equal the
        // starting value of group and lose its pool name.
        if (i == 0)
            text = r.Pool + QStringLiteral(" - ") + QString::number(r.RoundNo);
        else if (r.GroupNo == group)
            text += QLatin1Char(',') + QString::number(r.RoundNo);
        else
            text += QLatin1Char(' ') + r.Pool + QStringLiteral(" - ") + QString::number(r.RoundNo);
        group = r.GroupNo;
    }
    return text;
}

// Collects the rounds per competition, then turns each list into text. A competition without
// excluded rounds gets no entry, so the "None" text never comes from here and the caller must
// handle a missing key.
QHash<int, QString> ProfileRoundsNotUploaded(db::Transaction &tr, int profileId)
{
    db::Query q(tr, QStringLiteral("Select n.CompID,n.GroupNo,n.RoundNo,g.GroupName from RoundsNotUploaded n "
                                   "join CompGroups g on g.CompID=n.CompID and g.GroupNo=n.GroupNo "
                                   "where ") +
                        inProfile(QStringLiteral("n.CompID")) +
                        QStringLiteral(" Order by n.CompID,n.GroupNo,n.RoundNo"));
    q.setParam(QStringLiteral("PID"), profileId);
    QHash<int, QList<TPoolRound>> byComp;
    for (q.open(); !q.eof(); q.next())
        byComp[q.asInt(0)].append({q.asString(3), q.asInt(1), q.asInt(2)});
    QHash<int, QString> texts;
    for (auto it = byComp.cbegin(); it != byComp.cend(); ++it)
        texts.insert(it.key(), RoundsNotUploadedText(it.value()));
    return texts;
}

QString ProfileCompetitionsSql()
{
    return QStringLiteral("Select c.Name,c.Comp_ID,s.Name as Sport,c.UploadtoWeb from Comp c "
                          "left outer join sports s on (s.ID=c.Sport_ID) "
                          "where c.ProfileID=:ProfileID and c.RecStatus=1");
}

int CompetitionsOutsideProfile(db::Transaction &tr, int profileId)
{
    // A competition in no profile (NULL) counts too.
    return db::scalarInt(tr,
                         QStringLiteral("Select count(Comp_ID) from Comp where RecStatus=1 and "
                                        "(ProfileID is Null or ProfileID<>:PID)"),
                         {profileId});
}

QString CompetitionsToAddSql()
{
    // The left joins keep competitions whose ProfileID is NULL or matches no profile; their
    // Description comes back NULL.
    return QStringLiteral("Select c.Comp_ID,c.Name,Cast(s.Name as Varchar(25)) Sport,u.Description from Comp c "
                          "left join KBYUploaderProfiles u on c.ProfileID=u.ProfileID "
                          "left join sports s on c.Sport_ID=s.ID "
                          "where c.RecStatus=1 and (c.ProfileID is Null or c.ProfileID<>:PID)");
}

void AssignCompetitionToProfile(db::Transaction &tr, int compId, int profileId)
{
    // A competition has one ProfileID, so this takes it out of any earlier profile. Its excluded
    // rounds stay and count towards the new one.
    db::exec(tr, QStringLiteral("Update Comp Set ProfileID=:PID where Comp_ID=:CID"), {profileId, compId});
}

void RemoveCompetitionFromProfile(db::Transaction &tr, int compId)
{
    // Leaves 0 rather than NULL, so "in no profile" has two stored forms.
    AssignCompetitionToProfile(tr, compId, 0);
}

void SetCompetitionUpload(db::Transaction &tr, int compId, bool upload)
{
    db::exec(tr, QStringLiteral("Update Comp Set UploadtoWeb=:Flag where Comp_ID=:CID"),
             {upload ? QStringLiteral("T") : QStringLiteral("F"), compId});
}

int CountProfileExcludedRounds(db::Transaction &tr, int profileId)
{
    // Counts bare rows without joining CompGroups, so it includes rounds that
    // ProfileRoundsNotUploaded drops for want of a group row.
    return db::scalarInt(tr, QStringLiteral("Select count(*) from RoundsNotUploaded where ") + inProfile(QStringLiteral("CompID")),
                         {profileId});
}

int RemoveProfileExcludedRounds(db::Transaction &tr, int profileId)
{
    return int(db::exec(tr, QStringLiteral("Delete from RoundsNotUploaded where ") + inProfile(QStringLiteral("CompID")),
                        {profileId}));
}

// One active match in the range excludes its whole round, even if other matches fall outside. The
// result counts the rounds inserted, not just the new ones: with 5 rounds in range and 2 already
// excluded, 2 rows are deleted, 5 inserted and 5 returned. Invalid dates, or a start not before
// the end, change nothing and give 0.
int ExcludeRoundsByDateRange(db::Transaction &tr, int profileId, const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid() || start >= end)
        return 0;
    // Rounds already excluded go first, so that each is inserted once below.
    db::Query remove(tr, QStringLiteral("Delete from RoundsNotUploaded r where ") + inProfile(QStringLiteral("r.CompID")) +
                             QStringLiteral(" and Exists (Select 1 from Matches m where m.Comp_ID=r.CompID and "
                                            "m.GroupNo=r.GroupNo and m.RoundNo=r.RoundNo and m.RecStatus=1 and "
                                            "m.Match_Date Between :StartDate and :EndDate)"));
    remove.setParam(QStringLiteral("PID"), profileId);
    remove.setParam(QStringLiteral("StartDate"), start);
    remove.setParam(QStringLiteral("EndDate"), end);
    remove.execute();
    // The conditions must stay in step with the delete above; a round matched only here could be
    // inserted a second time.
    db::Query insert(tr, QStringLiteral("Insert into RoundsNotUploaded(CompID,GroupNo,RoundNo) "
                                        "Select Distinct Comp_ID,GroupNo,RoundNo from Matches where RecStatus=1 and ") +
                             inProfile(QStringLiteral("Comp_ID")) +
                             QStringLiteral(" and Match_Date Between :StartDate and :EndDate"));
    insert.setParam(QStringLiteral("PID"), profileId);
    insert.setParam(QStringLiteral("StartDate"), start);
    insert.setParam(QStringLiteral("EndDate"), end);
    return int(insert.execute());
}

} // namespace pennant::sync
