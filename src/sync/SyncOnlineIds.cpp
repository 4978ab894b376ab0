/*
 * Applies the online-id and national configuration lines of a downloaded change file to the local
 * database. An id line leads from its area name to an area number, from there to a table and key
 * column, and then to an update of OnlineID. Id and code type lines that cannot be used return
 * without an update, so the caller can go on with the next one. The functions work in the caller's
 * transaction and leave the commit to it; the clearances setting is also held in the program's
 * globals.
 */
#include "sync/SyncOnlineIds.h"

#include "core/GlobalState.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QHash>

namespace pennant::sync {

namespace {

// Stands for text that is not a number. It lies below -999, so the range checks in
// ApplyOnlineIDMapping turn such an id away without a test of their own.
constexpr qint64 NotANumber = -9999;

qint64 idOf(const QString &text, qint64 otherwise = NotANumber)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : otherwise;
}

} // namespace

AreaTable SyncAreaTable(int areaId)
{
    static const QHash<int, AreaTable> tables{
        {1, {"PLAYRAW", "PLAYER_ID"}},          {2, {"CLUBS", "CLUB_ID"}},
        {3, {"TEAMS", "TEAM_ID"}},              {4, {"UMPIREDETAILS", "UMPIREID"}},
        {5, {"COACHDETAILS", "PLAYER_ID"}},     {6, {"PLAYERDETAILS", "PLAYER_ID"}},
        {7, {"MEMBERCLUBS", "MEMBERCLUB_ID"}},  {8, {"PERMITS", "PERMITID"}},
        {9, {"OFFICIALS", "OFFICIALID"}},       {10, {"GRADES", "GRADE_ID"}},
        {11, {"COMP", "COMP_ID"}},              {12, {"ACCREDITATIONS", "ACCREDITATIONID"}},
        {13, {"GROUNDS", "GROUND_ID"}},         {14, {"CODES", "UNIQUEID"}},
        {15, {"CUSTOMFIELDS", "FIELDID"}},      {16, {"COMPETITORS", QString()}},
        {17, {"REGPLAY", "REGPLAY_ID"}},        {20, {"MEMBERTYPE", "MEMBERTYPEID"}},
        {21, {"TAGS", "TAG_ID"}},               {22, {"CLEARANC", "ID"}},
        {23, {"TRIBUNAL", "TRIBUNAL_ID"}},      {25, {"SEASONS", "SEASON_ID"}},
        {26, {"AGEGROUPS", "AGEGROUP_ID"}},     {27, {"MEMBERSEASONS", "MEMBERSEASON_ID"}},
    };
    // An unlisted number, such as the -1 of AreaIDByName, gives an empty table name, the caller's
    // sign to skip the line.
    return tables.value(areaId);
}

int AreaIDByName(db::Transaction &tr, int profileId, const QString &name)
{
    db::Query q(tr, QStringLiteral("Select AreaID from SyncData where Lower(AreaName)=:AN and ProfileID=:PID"));
    q.setParam(QStringLiteral("AN"), name);
    q.setParam(QStringLiteral("PID"), profileId);
    q.open();
    return q.eof() ? -1 : q.asInt(0);
}

void ApplyOnlineIDMapping(db::Transaction &tr, int profileId, const QStringList &fields)
{
    if (fields.size() < 3)
        return;
    const int area = AreaIDByName(tr, profileId, fields[2]);
    const AreaTable target = SyncAreaTable(area);
    if (target.table.isEmpty())
        return;
    // For a change line key keeps this value, which is what leads it into the branch for changed
    // ids below.
    qint64 key = NotANumber, firstId, secondId = NotANumber;
    QString keyText;
    if (fields[0].startsWith(QLatin1Char('S'))) {
        keyText = fields[0].mid(1);
        // A competitor's key such as "12_7" does not read as a number. The -999 keeps it out of
        // the change branch, and the row is found by keyText instead.
        key = idOf(keyText, area == 16 ? -999 : NotANumber);
        firstId = idOf(fields[1]);
    } else {
        firstId = idOf(fields[0]);
        secondId = idOf(fields[1]);
    }
    // The fields "120" and "345" with the name of area 2 give OnlineID 345 to the CLUBS row that
    // had 120. An "S" line with an unreadable key lands here too, but its secondId is still -9999,
    // so it changes nothing.
    if (key <= -1000) {
        // the service changed an online id
        if (firstId < -999 || secondId < -999)
            return;
        db::Query q(tr, QStringLiteral("Update %1 Set OnlineID=:NEWID where OnlineID=:OLDID").arg(target.table));
        q.setParam(QStringLiteral("NEWID"), secondId);
        q.setParam(QStringLiteral("OLDID"), firstId);
        q.execute();
        return;
    }
    if (firstId < -999)
        return;
    // Competitors have no key column in the area table, hence a statement of their own. An online
    // id of 0 is skipped here, while the other areas store it.
    if (area == 16) {
        if (firstId == 0)
            return;
        db::Query q(tr, QStringLiteral("Update Competitors Set OnlineID=:ID "
                                       "where GroupNo<100 and CompetitorID||'_'||CompID=:KEYTEXT"));
        q.setParam(QStringLiteral("ID"), firstId);
        q.setParam(QStringLiteral("KEYTEXT"), keyText);
        q.execute();
        return;
    }
    db::exec(tr, QStringLiteral("Update %1 Set OnlineID=:ID where %2=:KEY").arg(target.table, target.keyColumn),
             {firstId, key});
}

void ApplyNatConfigLine(db::Transaction &tr, const QString &line)
{
    // The upper-cased copy serves only to find the keyword. The value is cut from the line itself,
    // so "NatConfigName: Under 12" stores "Under 12" with its case kept.
    const QString upper = line.toUpper();
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString value = colon >= 0 ? line.mid(colon + 1).trimmed() : QString();
    if (upper.contains(QLatin1String("NATCONFIGNAME:"))) {
        db::exec(tr, QStringLiteral("Update CustomFields Set CustomName=:NID where FieldID=0"), {value});
    }
    if (upper.contains(QLatin1String("USECLEARANCES:"))) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // Text that is not a number counts as 0 and sets 0, whereas a number such as 5 leaves the
        // setting alone and the update writes the current value again.
        const int setting = ok ? n : 0;
        if (setting >= 0 && setting <= 2)
            Globals().Idctrl.UseClearances = quint8(setting);
        db::exec(tr, QStringLiteral("Update IDCtrl Set UseClearances=:UC"), {int(Globals().Idctrl.UseClearances)});
    }
}

void ApplyCodeTypePermissions(db::Transaction &tr, const QStringList &fields)
{
    if (fields.isEmpty())
        return;
    bool ok = false;
    const int codeType = fields[0].trimmed().toInt(&ok);
    if (!ok || codeType < -55 || codeType > -2)
        return;
    // Missing differs from empty: the fields "-5" and "1" alone allow everything, but a third
    // field that is empty or unreadable reads as 0 and denies editing and deleting.
    const auto allows = [&](int i) { return i >= fields.size() || fields[i].trimmed().toInt() == 1; };
    db::Query q(tr, QStringLiteral("Update Codes Set AllowAdd=:AADD, AllowEdit=:ADEL, AllowDelete=:ADEL "
                                   "where CodeType=:CT"));
    q.setParam(QStringLiteral("AADD"), allows(1) ? QStringLiteral("T") : QStringLiteral("F"));
    q.setParam(QStringLiteral("ADEL"), allows(2) ? QStringLiteral("T") : QStringLiteral("F"));
    q.setParam(QStringLiteral("CT"), codeType);
    q.execute();
}

void MapMemberFieldNames(db::Transaction &tr, const QStringList &lines)
{
    db::Query find(tr, QStringLiteral("Select FldName from SyncFields where ProfileID=2 and AreaID=1 and "
                                      "Upper(FldDesc)=:FLD"));
    QString columns;
    for (const QString &line : lines) {
        find.setParam(QStringLiteral("FLD"), line.trimmed().toUpper());
        find.open();
        // A description without a match adds an empty line, so the stored lines stay in step with
        // the input.
        columns += (find.eof() ? QString() : find.asString(0).trimmed()) + QStringLiteral("\r\n");
        find.close();
    }
    // Replaces the whole list, so an empty section stores an empty text.
    db::exec(tr, QStringLiteral("Update IDCtrl Set MemberFields=:MF"), {columns});
}

} // namespace pennant::sync
