// Statistics profiles and the career flag of statistic codes (see StatProfiles.h).
#include "ladders/StatProfiles.h"
#include "core/Language.h"
#include "core/SharedLookups.h"

#include "ladders/StatValues.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <stdexcept>

namespace pennant {

namespace {

// Trims and ignores case, so " t " counts as true; any other text, the empty string included,
// counts as false.
bool isTrue(const QString &flag)
{
    return flag.trimmed().toUpper() == QLatin1String("T");
}

// Reads one column of one definition row and doubles as the existence check: it throws when the
// profile has no such code, and several setters below call it only for that. A column name can't
// be bound as a parameter, so it is pasted into the SQL; callers pass literals, never user input.
QString definitionFlag(db::Transaction &tr, int profileId, int codeType, int codeId, const QString &column)
{
    db::Query q(tr, QStringLiteral("Select %1 from StatDefinition where ProfileID=:P and CodeType=:T and CodeID=:C")
                        .arg(column));
    q.setParams({profileId, codeType, codeId});
    q.open();
    if (q.eof())
        throw std::invalid_argument("The statistic is not part of this profile.");
    return q.asString(0);
}

} // namespace

// Takes the new ID from the generator before the insert, so that it can be returned without
// reading the row back. The one name fills both Name and Name_EN. The profile starts without
// definitions; AddStatDefinitions supplies them.
int CreateStatProfile(db::Transaction &tr, int sportId, const QString &name)
{
    const int id = int(db::nextGeneratorValue(tr, QStringLiteral("GEN_STATPROFILE_ID")));
    db::exec(tr,
             QStringLiteral("Insert into StatProfile (ProfileID,Name,Name_EN,SportID,Advanced,AutoRebuild) "
                            "Values (:ID,:Name,:NameEN,:Sport,'F','T')"),
             {id, name, name, sportId});
    return id;
}

void DeleteStatProfile(db::Transaction &tr, int profileId)
{
    // Definitions go before their profile, so that no definition row is left pointing at a missing
    // profile.
    db::exec(tr, QStringLiteral("Delete from StatDefinition where ProfileID=:P"), {profileId});
    db::exec(tr, QStringLiteral("Delete from StatProfile where ProfileID=:P"), {profileId});
}

// Takes UniqueIDs, while RemoveStatDefinitions takes CodeIDs; the two must not be mixed up.
// Returns the number of rows inserted, which can be lower than the size of the list because
// unknown codes and codes already in the profile are skipped.
int AddStatDefinitions(db::Transaction &tr, int profileId, int codeType, const QList<int> &uniqueIds,
                       const QString &lang)
{
    // The join through SportID admits only codes of the profile's own sport, so a UniqueID from
    // another sport or another code type finds no row and is passed over. The name falls back to
    // Name where the language column is null.
    db::Query code(tr, QStringLiteral("Select c.CodeID,c.CnvCode,c.Calculated,Coalesce(c.Name_%1,c.Name) as CodeName "
                                      "from StatCodes c join StatProfile p on p.SportID=c.SportID "
                                      "where p.ProfileID=:P and c.CodeType=:T and c.UniqueID=:U")
                           .arg(LanguageCode(lang)));
    db::Query has(tr, QStringLiteral("Select Count(*) from StatDefinition where ProfileID=:P and CodeType=:T and "
                                     "CodeID=:C"));
    // The code ID is bound twice, the second time as a provisional DisplayOrder that the
    // renumbering at the end replaces. With existing orders 0, 1 and 2, a new code 40 sorts last
    // and ends up with 3.
    db::Query ins(tr, QStringLiteral("Insert into StatDefinition (ProfileID,CodeType,CodeID,DisplayOrder,CnvCode,Calc,"
                                     "DisplayNo,DisplayName) Values (:P,:T,:C,:C,:Cnv,:Calc,10,:Name)"));
    int added = 0;
    for (int uid : uniqueIds) {
        code.setParams({profileId, codeType, uid});
        code.open();
        if (code.eof()) {
            code.close();
            continue;
        }
        // The values are copied out before the query is closed, because the same query object is
        // opened again for the next ID.
        const int codeId = code.asInt("CODEID");
        const QVariant cnv = code.asVariant("CNVCODE");
        const QString calc = isTrue(code.asString("CALCULATED")) ? QStringLiteral("T") : QStringLiteral("F");
        QString name = code.asString("CODENAME");
        code.close();
        has.setParams({profileId, codeType, codeId});
        has.open();
        // Count(*) gives a row even when nothing matches, so no end-of-data test is needed. The
        // check runs inside the same transaction as the inserts, so an ID listed twice is added
        // only once.
        const bool exists = has.asInt(0) > 0;
        has.close();
        if (exists)
            continue;
        // The suffix agrees with the DisplayNo of 10 that the insert gives each new row; changing
        // one means changing the other.
        if (codeType == RoundStatsCodeType)
            name = name + QStringLiteral(" - ") + QStringLiteral("Top 10");
        // Cut to the same 50 characters that SetStatDisplayName enforces. The suffix takes 9 of
        // them, so a round statistic's name of up to 41 characters fits whole.
        ins.setParams({profileId, codeType, codeId, codeId, cnv, calc, name.left(50)});
        ins.execute();
        ++added;
    }
    RenumberStatDefinitions(tr, profileId, codeType);
    return added;
}

int RemoveStatDefinitions(db::Transaction &tr, int profileId, int codeType, const QList<int> &codeIds)
{
    db::Query del(tr, QStringLiteral("Delete from StatDefinition where ProfileID=:P and CodeType=:T and CodeID=:C"));
    int removed = 0;
    for (int c : codeIds) {
        del.setParams({profileId, codeType, c});
        removed += int(del.execute());
    }
    // Closes the gaps left by the deletions: orders 0, 2, 3 become 0, 1, 2.
    RenumberStatDefinitions(tr, profileId, codeType);
    return removed;
}

// CodeID breaks ties between equal display orders, so the sequence is the same on each call.
// MoveStatDefinition sorts in the same way and has to stay in step.
QList<int> StatDefinitionOrder(db::Transaction &tr, int profileId, int codeType)
{
    db::Query q(tr, QStringLiteral("Select CodeID from StatDefinition where ProfileID=:P and CodeType=:T "
                                   "order by DisplayOrder,CodeID"));
    q.setParams({profileId, codeType});
    QList<int> out;
    for (q.open(); !q.eof(); q.next())
        out.append(q.asInt(0));
    return out;
}

// Rewrites the orders as 0, 1, 2 and so on without changing the sequence. Codes 12, 7 and 3 with
// orders 5, 5 and 9 are read as 7, 12, 3 and receive 0, 1, 2. The list is read completely before
// the first update, so the updates can't disturb the reading.
void RenumberStatDefinitions(db::Transaction &tr, int profileId, int codeType)
{
    const QList<int> order = StatDefinitionOrder(tr, profileId, codeType);
    db::Query upd(tr, QStringLiteral("Update StatDefinition set DisplayOrder=:O where ProfileID=:P and CodeType=:T and "
                                     "CodeID=:C"));
    for (int i = 0; i < order.size(); ++i) {
        upd.setParams({i, profileId, codeType, order.at(i)});
        upd.execute();
    }
}

// Swaps the display order of a code with that of its neighbour. Returns false and changes nothing
// when the code isn't in the profile or already stands at the end it should move towards.
bool MoveStatDefinition(db::Transaction &tr, int profileId, int codeType, int codeId, bool up)
{
    db::Query q(tr, QStringLiteral("Select CodeID,DisplayOrder from StatDefinition where ProfileID=:P and CodeType=:T "
                                   "order by DisplayOrder,CodeID"));
    q.setParams({profileId, codeType});
    QList<QPair<int, int>> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.asInt(0), q.isNull(1) ? 0 : q.asInt(1)});
    int at = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).first == codeId)
            at = i;
    // For a code that wasn't found, moving down gives index 0, which may well be a valid row; the
    // test for a negative position is therefore needed besides the range check on the neighbour.
    const int other = up ? at - 1 : at + 1;
    if (at < 0 || other < 0 || other >= rows.size())
        return false;
    int myOrder = rows.at(at).second, otherOrder = rows.at(other).second;
    if (myOrder == otherOrder) { // orders not yet distinct: use the positions
        myOrder = at;
        otherOrder = other;
    }
    db::Query upd(tr, QStringLiteral("Update StatDefinition set DisplayOrder=:O where ProfileID=:P and CodeType=:T and "
                                     "CodeID=:C"));
    // Each row receives the other's order: moving up a code with order 4 whose predecessor has 3
    // stores 3 for the code and 4 for the predecessor.
    upd.setParams({otherOrder, profileId, codeType, codeId});
    upd.execute();
    upd.setParams({myOrder, profileId, codeType, rows.at(other).first});
    upd.execute();
    return true;
}

// Keeps one default sort statistic per profile among the codes of type -7: the chosen row is set
// first, then the flag is cleared on the others. Any non-zero sortDir is stored as 1.
void SetDefaultSortStat(db::Transaction &tr, int profileId, int codeId, int sortDir)
{
    // Called only for its exception. Without it, an unknown code would match nothing in the first
    // update, while the second would still clear the flag everywhere and leave the profile without
    // a default.
    definitionFlag(tr, profileId, -7, codeId, QStringLiteral("DefaultSort"));
    db::exec(
        tr,
        QStringLiteral("Update StatDefinition set DefaultSort='T',SortDir=:D where ProfileID=:P and CodeType=-7 and "
                       "CodeID=:C"),
        {sortDir != 0 ? 1 : 0, profileId, codeId});
    db::exec(
        tr,
        QStringLiteral("Update StatDefinition Set DefaultSort='F' where ProfileID=:P and CodeID<>:C and CodeType=-7"),
        {profileId, codeId});
}

// Clears the flag only and leaves SortDir as it is. A code outside the profile is no error here;
// the update just matches no row.
void RemoveDefaultSortStat(db::Transaction &tr, int profileId, int codeId)
{
    db::exec(
        tr,
        QStringLiteral("Update StatDefinition set DefaultSort='F' where ProfileID=:P and CodeType=-7 and CodeID=:C"),
        {profileId, codeId});
}

namespace {

// Looks at the Calculated flag of the code itself in StatCodes, not at the profile's own Calc
// setting. A code that doesn't exist for the profile's sport gives false.
bool codeIsCalculated(db::Transaction &tr, int profileId, int codeType, int codeId)
{
    db::Query q(tr, QStringLiteral("Select c.Calculated from StatCodes c join StatProfile p on p.SportID=c.SportID "
                                   "where p.ProfileID=:P and c.CodeType=:T and c.CodeID=:C"));
    q.setParams({profileId, codeType, codeId});
    q.open();
    return !q.eof() && isTrue(q.asString(0));
}

} // namespace

bool CanChangeCalculatedStatus(db::Transaction &tr, int profileId, int codeType, const QList<int> &codeIds)
{
    // The size test also guards the call to first() below, which must not run on an empty list.
    if ((codeType != -4 && codeType != -5) || codeIds.size() != 1)
        return false;
    return codeIsCalculated(tr, profileId, codeType, codeIds.first());
}

// Flips the profile's Calc setting, which AddStatDefinitions first copied from the code. Returns
// false without a change when the code doesn't qualify, but throws when it qualifies and isn't
// part of the profile.
bool ToggleStatCalculated(db::Transaction &tr, int profileId, int codeType, int codeId)
{
    if (!CanChangeCalculatedStatus(tr, profileId, codeType, {codeId}))
        return false;
    const bool on = isTrue(definitionFlag(tr, profileId, codeType, codeId, QStringLiteral("Calc")));
    db::exec(tr, QStringLiteral("Update StatDefinition set Calc=:V where ProfileID=:P and CodeType=:T and CodeID=:C"),
             {on ? "F" : "T", profileId, codeType, codeId});
    return true;
}

void ToggleStatUploadToWeb(db::Transaction &tr, int profileId, int codeType, int codeId)
{
    // Any stored value other than T reads as off, so the first toggle of an unset flag turns it
    // on.
    const bool on = isTrue(definitionFlag(tr, profileId, codeType, codeId, QStringLiteral("UploadToWeb")));
    db::exec(
        tr, QStringLiteral("Update StatDefinition set UploadToWeb=:V where ProfileID=:P and CodeType=:T and CodeID=:C"),
        {on ? "F" : "T", profileId, codeType, codeId});
}

// Surrounding blanks are accepted, so " 25 " stores 25, while "0", "-3", "2.5" and empty input
// throw before the database is touched. The message quotes the text as typed.
void SetStatTopN(db::Transaction &tr, int profileId, int codeType, int codeId, const QString &typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n <= 0)
        throw std::invalid_argument(
            QStringLiteral("Top N must be a whole number above 0 (\"%1\" was entered).").arg(typed).toStdString());
    definitionFlag(tr, profileId, codeType, codeId, QStringLiteral("DisplayNo"));
    db::exec(tr,
             QStringLiteral("Update StatDefinition set DisplayNo=:N where ProfileID=:P and CodeType=:T and CodeID=:C"),
             {n, profileId, codeType, codeId});
}

// The name is stored as given, without trimming. Unlike AddStatDefinitions, which shortens a long
// name, this one refuses it, so that the user's text is never cut silently.
void SetStatDisplayName(db::Transaction &tr, int profileId, int codeType, int codeId, const QString &name)
{
    definitionFlag(tr, profileId, codeType, codeId, QStringLiteral("DisplayName"));
    if (name.size() > 50)
        throw std::invalid_argument("The display name may have at most 50 characters.");
    db::exec(
        tr, QStringLiteral("Update StatDefinition set DisplayName=:N where ProfileID=:P and CodeType=:T and CodeID=:C"),
        {name, profileId, codeType, codeId});
}

// Applies the profile to each listed competition and returns how many were handled. Entries that
// aren't whole numbers, or are 0, are skipped without being counted: "12", "", "abc", "0", "7"
// gives 2. An exception ends the loop, and the caller, who owns the transaction, decides what
// becomes of the competitions already done.
int ApplyStatProfileToChosen(db::Transaction &tr, int profileId, const QStringList &compIds, const QString &clientId,
                             const std::function<void(const QString &)> &progress)
{
    db::Query name(tr, QStringLiteral("Select Name from Comp where Comp_ID=:C"));
    int done = 0;
    for (const QString &text : compIds) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (!ok || id == 0)
            continue;
        // The name is looked up only when somebody listens, and reported before the work on that
        // competition starts. A competition without a row is reported with an empty name.
        if (progress) {
            name.setParams({id});
            name.open();
            progress(name.eof() ? QString() : name.asString(0));
            name.close();
        }
        ApplyStatProfileToComp(tr, profileId, id, clientId);
        ++done;
    }
    return done;
}

QString StatProfileCompetitionsSQL(int sportId)
{
    // The left join keeps competitions that have no profile yet; their ProfileName is null. Status
    // is null for a RecStatus above 1, and negative values are filtered out.
    return QStringLiteral("Select c.Comp_ID,c.Name as CompetitionName,Case c.RecStatus when 1 then 'Current' when 0 "
                          "then 'Historical' end Status,s.Name as ProfileName from Comp c left join StatProfile s on "
                          "c.StatProfileID=s.ProfileID where c.Recstatus>=0 and c.Sport_ID=%1")
        .arg(sportId);
}

// The flag sits on the code itself, so a change shows in every profile that uses it. IDs of codes
// with a type other than -7 are left untouched.
void SetCareerStatFlag(db::Transaction &tr, const QList<int> &uniqueIds, bool on)
{
    db::Query upd(tr, QStringLiteral("Update StatCodes set CareerStat=:V where UniqueID=:U and CodeType=-7"));
    for (int u : uniqueIds) {
        upd.setParams({on ? "T" : "F", u});
        upd.execute();
    }
}

void MarkCareerStatsConfigured(db::Transaction &tr)
{
    db::exec(tr, QStringLiteral("Update IDCtrl Set CareerStatsConfigured='T'"), {});
}

// The language is pasted in as the ending of a column name, so it must be the bare suffix; it
// isn't passed through LanguageCode here as it is in AddStatDefinitions.
QString StatSportsSelect(const QString &language)
{
    return QStringLiteral("Select ID,Coalesce(Name_%1,Name) as SportName from Sports order by ID").arg(language);
}

QString CareerStatCodesSelect(const QString &language, bool career)
{
    // The :SportID marker stays in the text for the caller to bind. Both placeholders are filled
    // in a single arg call, so text inserted for the first can't be taken for the second.
    return QStringLiteral("Select UniqueID,CodeID,CareerStat,Coalesce(Name_%1,Name) as StatName from "
                          "StatCodes\nwhere sportID=:SportID\nand CodeType=-7\nand CareerStat='%2'\n"
                          "order by CodeID")
        .arg(language, career ? QStringLiteral("T") : QStringLiteral("F"));
}

QString CareerLevelsSelect()
{
    return QStringLiteral("Select UniqueID,CodeID,Name,Abbrev from Codes\nwhere Codetype=-21 and "
                          "RecStatus=1\norder by CodeID");
}

QString StatProfileSelect(const QString &language)
{
    return QStringLiteral("Select Coalesce(p.Name_%1,p.Name) as ProfileName,p.*,Coalesce(s.Name_%1,s.Name) "
                          "as SportName\nfrom StatProfile p\njoin Sports s on p.SportID=s.ID\n"
                          "where p.ProfileID=:ProfileID")
        .arg(language);
}

// A CodeID is matched together with the sport and the code type, since it doesn't identify a code
// by itself; UniqueID does, and is selected for that reason.
QString ProfileActiveStatsSelect(const QString &language)
{
    return QStringLiteral("Select s.*,Coalesce(c.Name_%1,c.Name) as CodeName,Coalesce(c.Abbrev_%1,c.Abbrev) as CodeAbbrev,"
                          "c.UniqueID,c.Calculated\nfrom STATDEFINITION s\njoin STATPROFILE p on s.ProfileID=p.ProfileID\n"
                          "join STATCODES c on p.SportID=c.SportID and s.CodeID=c.CodeID and s.CodeType=c.CodeType\n"
                          "where s.CodeType=:CodeType\nand s.ProfileID=:ProfileID\norder by s.DisplayOrder")
        .arg(language);
}

// The counterpart of ProfileActiveStatsSelect: codes of the profile's sport and the given type
// that have no definition yet. The UniqueID in each row is what AddStatDefinitions expects.
QString ProfileInactiveStatsSelect(const QString &language)
{
    return QStringLiteral("Select Coalesce(c.Name_%1,c.Name) as CodeName,Coalesce(c.Abbrev_%1,c.Abbrev) as CodeAbbrev,c.* "
                          "from statcodes c\nwhere c.SportID=(Select SportID from StatProfile where ProfileID=:ProfileID)\n"
                          "and c.CodeType=:CodeType\nand c.UniqueID not in\n(Select c2.Uniqueid\nfrom STATDEFINITION S\n"
                          "join STATPROFILE p on s.ProfileID=p.ProfileID\njoin STATCODES c2 on p.SportID=c2.SportID and "
                          "s.CodeID=c2.CodeID and s.CodeType=c2.CodeType\nwhere s.CodeType=:CodeType\nand "
                          "s.ProfileID=:ProfileID)\nOrder by c.CodeID")
        .arg(language);
}

// A non-empty restriction takes precedence, and oneSport and sport are then ignored. With neither
// in force, the profiles of all sports are listed.
QString StatProfilesSelect(const QString &language, const QString &restriction, bool oneSport, int sport)
{
    QString sql = QStringLiteral("Select Coalesce(p.Name_%1,p.Name) as ProfileName,p.*\n,Coalesce(s.Name_%1,s.Name) as "
                                 "SportName from StatProfile p\njoin Sports s on p.SportID=s.ID\n")
                      .arg(language);
    // The edition's filter ("where ..." on the sports table) is checked and
    // kept to a sub-select of its own, so it can neither extend the statement
    // nor meet the profile's columns.
    if (const QString filter = CheckedClientSportFilter(restriction); !filter.isEmpty())
        sql += QStringLiteral("where p.SportID in (Select ID from Sports ") + filter + QStringLiteral(")\n");
    else if (oneSport)
        sql += QStringLiteral("where p.SportID=%1\n").arg(sport);
    // Sorts by the first column, the localised ProfileName, so that column has to stay first in
    // the select list.
    sql += QStringLiteral("order by 1");
    return sql;
}

} // namespace pennant
