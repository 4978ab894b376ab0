/*
 * Supplies the selects for seasons, their competitions and age groups, checks the values of the
 * record forms, and sets up the first season. The checks work on plain values and return a message
 * or nothing, so they can run before a transaction is opened. AdoptFirstSeason is the only
 * function here that reads or writes the database itself, and it needs the id of a season already
 * saved.
 */
#include "organisation/SeasonAdministration.h"

#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QDateTime>

namespace pennant::organisation {

QString SeasonListSql()
{
    // The join on 1=1 puts the IDCtrl row beside each season, and being an outer join it keeps the
    // seasons when IDCtrl is empty, with both flags 'F'. It relies on IDCtrl holding at most one
    // row; a second would list every season twice.
    return QStringLiteral(
        "Select s.*,\n"
        "Case when s.Season_ID=i.Current_Season_ID then 'T' else 'F' end CurrentSeason,\n"
        "Case when s.Season_ID=i.New_Reg_Season_ID then 'T' else 'F' end NewReg\n"
        "from Seasons s\n"
        "left outer join IDCtrl i on 1=1\n"
        "where s.Recstatus in (0,1)\n"
        "order by s.SeasonOrder");
}

QString SeasonCompetitionsSql()
{
    return QStringLiteral(
        "Select c.Comp_ID,c.Name,c.Season_ID_New,c.Start_Date,c.Started,c.Last_Round_Played,\n"
        "Case Recstatus when 0 then 'Historical' when 1 then 'Current' end Status\n"
        "from Comp c\n"
        "Where Recstatus>=0 and c.Season_ID_New=:SeasonID\n"
        "order by c.Name");
}

QString AgeGroupListSql()
{
    return QStringLiteral(
        "Select a.*,Case a.Gender when 0 then 'None Specified' when 1 then 'Male' when 2 then 'Female' else 'Mixed' "
        "end Sex\n"
        "from AgeGroups a\n"
        "where a.Recstatus in (0,1)");
}

QString SeasonRecordSql() { return QStringLiteral("Select * from Seasons\nwhere Season_ID=:SID"); }
QString AgeGroupRecordSql() { return QStringLiteral("Select * from AgeGroups\nwhere AgeGroup_ID=:AGID"); }

// The list is built on the first call and shared by reference afterwards. Its texts repeat those
// in AgeGroupListSql, so change both together.
const QList<std::pair<QVariant, QString>> &GenderChoices()
{
    static const QList<std::pair<QVariant, QString>> choices = {
        {0, QStringLiteral("None Specified")},
        {1, QStringLiteral("Male")},
        {2, QStringLiteral("Female")},
        {3, QStringLiteral("Mixed")},
    };
    return choices;
}

// Anything but 'F' counts as locked, including NULL, an empty text and a lower-case 'f'.
bool SeasonUnlocked(const QVariant &locked)
{
    return !locked.isNull() && locked.toString() == QLatin1String("F");
}

bool CanEditSeason(const TClientRights &rights, const QVariant &locked)
{
    return rights.CanEdit && SeasonUnlocked(locked);
}

namespace {
// Drops the time of day, so that two values on the same day compare as equal. NULL gives an
// invalid date, which the checks treat as not entered.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}
} // namespace

std::optional<QString> CheckSeasonRecord(const QString &name, const QVariant &clearanceStart,
                                         const QVariant &clearanceEnd)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("You must enter a season name");
    const QDate start = dateOf(clearanceStart);
    const QDate end = dateOf(clearanceEnd);
    if (start.isValid() && end.isValid() && end < start)
        return QStringLiteral("Clearance End Date must not be before Clearance Start Date");
    return std::nullopt;
}

// Unlike the clearance period of a season, both dates are required here, so the comparison at the
// end can rely on valid dates.
std::optional<QString> CheckAgeGroupRecord(const QString &name, const QVariant &dobStart, const QVariant &dobEnd)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("You must enter an age group name");
    const QDate start = dateOf(dobStart);
    const QDate end = dateOf(dobEnd);
    if (!start.isValid())
        return QStringLiteral("You must enter a DOB Start Date");
    if (!end.isValid())
        return QStringLiteral("You must enter a DOB End Date");
    if (end < start)
        return QStringLiteral("DOB End Date must be greater than DOB Start Date");
    return std::nullopt;
}

bool AdoptFirstSeason(db::Transaction &tr, int seasonId)
{
    if (seasonId <= 0)
        return false;
    // Counts the IDCtrl rows that name either season, with NULL and 0 both meaning none. If only
    // New_Reg_Season_ID is 3, the count is 1 and nothing is written.
    const int named = db::scalarInt(tr, QStringLiteral("Select count(*) from IDCtrl where coalesce(Current_Season_ID,0)<>0"
                                                       " or coalesce(New_Reg_Season_ID,0)<>0"),
                                    {});
    if (named != 0)
        return false;
    db::exec(tr, QStringLiteral("Update IDCtrl set Current_Season_ID=?, New_Reg_Season_ID=?"), {seasonId, seasonId});
    // Must share a transaction with the update above: once IDCtrl names a season, a later call
    // stops at the count and would not move these rows.
    db::exec(tr, QStringLiteral("Update MemberSeasons set Season_ID=? where coalesce(Season_ID,0)=0"), {seasonId});
    return true;
}

} // namespace pennant::organisation
