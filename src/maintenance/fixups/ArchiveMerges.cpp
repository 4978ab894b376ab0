// The archive merges (old archive tables back into the live tables) and the
// conversion of the officials' pay rates into the pay table per grade.

#include "maintenance/fixups/Fixups.h"
#include "maintenance/fixups/FixupSupport.h"

#include "maintenance/SchemaMaintenance.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QStringList>

namespace pennant::fixups {

using namespace detail;

namespace {

// The columns of Live, in Live's order, that Archive has too (computed ones
// left out). LASTUPDATED is copied: a merged row keeps when it last changed.
QStringList sharedColumns(db::Transaction &tr, const QString &live, const QString &archive)
{
    QStringList out;
    db::Query q(tr, QStringLiteral(
        "Select Trim(l.RDB$FIELD_NAME) from RDB$RELATION_FIELDS l"
        " join RDB$FIELDS f on f.RDB$FIELD_NAME=l.RDB$FIELD_SOURCE"
        " where Trim(l.RDB$RELATION_NAME)=:L and f.RDB$COMPUTED_BLR is null"
        " and exists (Select 1 from RDB$RELATION_FIELDS a join RDB$FIELDS af on af.RDB$FIELD_NAME=a.RDB$FIELD_SOURCE"
        " where Trim(a.RDB$RELATION_NAME)=:A and a.RDB$FIELD_NAME=l.RDB$FIELD_NAME and af.RDB$COMPUTED_BLR is null)"
        " order by l.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("L"), live.toUpper());
    q.setParam(QStringLiteral("A"), archive.toUpper());
    for (q.open(); !q.eof(); q.next())
        out << q.asString(0);
    return out;
}

// Copies the rows of Archive into Live over their shared columns.
qint64 copyArchive(db::Transaction &tr, const QString &live, const QString &archive)
{
    const QStringList columns = sharedColumns(tr, live, archive);
    if (columns.isEmpty())
        throw std::runtime_error(QStringLiteral("The tables %1 and %2 have no column in common.")
                                     .arg(live, archive)
                                     .toStdString());
    // The names come from the catalogue of our own tables.
    const QString list = columns.join(QLatin1Char(','));
    return db::exec(tr, QStringLiteral("Insert into %1 (%2) Select %2 from %3").arg(live, list, archive));
}

struct ArchiveMerge
{
    const char *live;
    const char *archive;
    const char *key;
    bool historical;   // the merged rows become historical (RecStatus 0)
};

// One archive table into its live table: the archive's rows whose key the
// live table already has are removed from the archive, the others copied.
// The archive keeps the copied rows.
void mergeOne(db::Transaction &tr, const ArchiveMerge &m)
{
    const QString live = QLatin1String(m.live), archive = QLatin1String(m.archive), key = QLatin1String(m.key);
    db::exec(tr, QStringLiteral("Delete from %1 where %2 in (Select %2 from %3)").arg(archive, key, live));
    if (m.historical)
        db::exec(tr, QStringLiteral("Update %1 Set Recstatus=0 where Recstatus is distinct from 0").arg(archive));
    copyArchive(tr, live, archive);
}

// After merged keys: the generator past the largest key, and the IDCTRL
// counter holding the generator's value.
void keepCounterPast(db::Transaction &tr, const QString &table, const QString &key, const QString &generator,
                     const QString &counter)
{
    const qint64 largest = db::scalarInt64(tr, QStringLiteral("Select Max(%1) from %2").arg(key, table));
    const qint64 value = raiseGenerator(tr, generator, largest);
    db::exec(tr, QStringLiteral("Update IDCtrl Set %1=:V where %1 is distinct from :V").arg(counter), {value, value});
}

void runMerge(db::Connection &conn, std::initializer_list<ArchiveMerge> merges,
              const std::function<void(db::Transaction &)> &after = {})
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // The live tables' last-updated triggers stay out of the copy.
        skipTriggers(tr);
        for (const ArchiveMerge &m : merges)
            mergeOne(tr, m);
        if (after)
            after(tr);
    });
}

} // namespace

void MergeArchive(db::Connection &conn)
{
    // Members keep the archive's record status.
    runMerge(conn, {{"PLAYRAW", "ARCHPRAW", "PLAYER_ID", false}});
}

void MergeClubArchive(db::Connection &conn)
{
    runMerge(conn, {{"CLUBS", "ARCHCLUB", "CLUB_ID", true}});
}

void MergeClearanceArchive(db::Connection &conn)
{
    runMerge(conn, {{"CLEARANC", "ARCHCLEA", "ID", true}}, [](db::Transaction &tr) {
        keepCounterPast(tr, QStringLiteral("CLEARANC"), QStringLiteral("ID"), QStringLiteral("GEN_CLEARANCES_ID"),
                        QStringLiteral("CLEARANCES"));
    });
}

void MergeTribunalArchive(db::Connection &conn)
{
    runMerge(conn, {{"TRIBUNAL", "ARCHTRIB", "TRIBUNAL_ID", true}}, [](db::Transaction &tr) {
        keepCounterPast(tr, QStringLiteral("TRIBUNAL"), QStringLiteral("TRIBUNAL_ID"), QStringLiteral("GEN_TRIBUNAL_ID"),
                        QStringLiteral("TRIBUNAL"));
    });
}

void MergeTeamArchive(db::Connection &conn)
{
    // The archive's two team flags in the one-character domain first (a
    // schema change of its own; nothing when they are already).
    maintenance::ConvertColumnToBoolean(QStringLiteral("TeamisPlayer"), QStringLiteral("ArchTeam"), false);
    maintenance::ConvertColumnToBoolean(QStringLiteral("IncludeInChamp"), QStringLiteral("ArchTeam"), false);
    runMerge(conn, {{"TEAMS", "ARCHTEAM", "TEAM_ID", true}}, [](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from ArchRPla where Regplay_ID in (Select Regplay_ID from Regplay)"));
        db::exec(tr, QStringLiteral("Delete from ArchRPla a where Exists (Select r.RegPlay_ID from Regplay r"
                                    " where r.Player_ID=a.Player_ID and r.Team_ID=a.Team_ID and r.Comp_ID=a.Comp_ID)"));
        db::exec(tr, QStringLiteral("Update ArchRPla Set Recstatus=0 where Recstatus is distinct from 0"));
        copyArchive(tr, QStringLiteral("REGPLAY"), QStringLiteral("ARCHRPLA"));
    });
}

void MergeCompArchive(db::Connection &conn)
{
    runMerge(conn, {{"COMP", "ARCHCOMP", "COMP_ID", true}});
}

int ConvertPayRates(db::Connection &conn)
{
    // The pay table holds a rate per official type and accreditation level,
    // the other column 0: a type's own rate is its row with level 0. Each
    // type's rate plus each grade's official pay rate (and grade 0 with no
    // extra) gives the rate of the type in the grade. A rate already in the
    // pay table per grade is kept.
    return db::inAction(conn, [](db::Transaction &tr) {
        return int(db::exec(tr, QStringLiteral(
            "Insert into OfficialPay (UmpireType,GradeID,Payrate)"
            " Select u.UmpireType,g.Grade_ID,Coalesce(u.Payrate,0)+Coalesce(g.UmpirePayRate,0)"
            " from UmpirePay u cross join (Select Grade_ID,UmpirePayRate from Grades"
            " union Select 0,Cast(0 as Numeric(18,4)) from RDB$DATABASE"
            " where not exists (Select 1 from Grades where Grade_ID=0)) g"
            " where u.UmpireType>0 and u.AccreditationLevel=0 and not exists (Select 1 from OfficialPay o"
            " where o.UmpireType=u.UmpireType and o.GradeID=g.Grade_ID)")));
    });
}

} // namespace pennant::fixups
