/*
 * Runs small lookups for a member list: a function executes one or two statements in the caller's
 * transaction and hands back plain values, so results stay usable after the query has gone.
 * Committing is left to the caller. Language is put into the SQL text as a column suffix, because
 * a column name cannot be a bound parameter, so it must be one for which such columns exist.
 */
#include "members/MemberListReads.h"

#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

namespace pennant::members {

QStringList ReadHiddenFieldNames(db::Transaction &tr)
{
    db::Query q(tr, QStringLiteral("Select HiddenFields from IDCtrl"));
    q.open();
    QStringList names;
    // Only the first row counts, and without one the list stays empty. "Email\n\n phone " gives
    // EMAIL and PHONE; duplicates are kept.
    if (!q.eof())
        for (const QString &line : q.asString(0).toUpper().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                names << line.trimmed();
    return names;
}

QList<std::pair<int, QString>> ReadSeasonChoices(db::Transaction &tr)
{
    // The -1 entry comes from IDCtrl, so it is missing when that table is empty, and Union folds
    // it to one row if there are several. Sorting is by name, where its leading space counts.
    db::Query q(tr, QStringLiteral("Select Season_ID,SeasonName\nfrom Seasons \nwhere Recstatus=1 \nUnion\n"
                                   "Select -1,' No Season Filter'\nfrom IDCtrl\norder by 2"));
    QList<std::pair<int, QString>> seasons;
    for (q.open(); !q.eof(); q.next())
        seasons.append({q.asInt(0), q.asString(1)});
    return seasons;
}

QList<TMemberListView> ReadMemberListViews(db::Transaction &tr, const QString &language)
{
    db::Query q(tr, QStringLiteral("Select Coalesce(Name_%1,Name) as DisplayName,v.* from Views v\n"
                                   "where V.ViewType=1\nand V.IsActive='T'\nOrder by 1")
                        .arg(language));
    QList<TMemberListView> views;
    for (q.open(); !q.eof(); q.next()) {
        TMemberListView v;
        v.id = q.asInt("VIEWID");
        v.displayName = q.asString("DISPLAYNAME");
        v.name = q.asString("NAME");
        v.filterText = q.asString("FILTERTEXT");
        v.crystalFilter = q.asString("CRYSTALFILTER");
        views << v;
    }
    return views;
}

TMemberListCaptions ReadMemberListCaptions(db::Transaction &tr, const QString &language)
{
    TMemberListCaptions c;
    db::Query q(tr, QStringLiteral("Select AlternateIDLabel, Comp_Types from IDCtrl"));
    q.open();
    if (q.eof())
        return c;
    c.found = true;
    c.alternateIdLabel = q.asString(0);
    // The code looked up is the Comp_Types value just read. If no code matches, the name stays
    // empty although found is true.
    db::Query level(tr, QStringLiteral("Select Coalesce(Name_%1,Name) from Codes where UniqueID=:UID").arg(language));
    level.setParam("UID", q.asVariant(1));
    level.open();
    if (!level.eof())
        c.careerLevelName = level.asString(0);
    return c;
}

QString TagFilterPickSql(const QString &language)
{
    return QStringLiteral("Select UniqueID,Coalesce(Name_%1,Name) as TagName,Coalesce(Abbrev_%1,Abbrev) as DisplayAbbrev "
                          "from Codes where RecStatus=1 and CodeType=-24")
        .arg(language);
}

std::pair<QString, QString> ReadUpperNames(db::Transaction &tr, int memberId)
{
    db::Query q(tr, QStringLiteral("Select Upper(Surname), Upper(First_name) from Playraw where Player_ID=:ID"));
    q.setParam("ID", memberId);
    q.open();
    if (q.eof())
        return {};
    return {q.asString(0), q.asString(1)};
}

bool UsesUnusedMemberIds(db::Transaction &tr)
{
    // The comparison is exact, so a lower-case "t" counts as no.
    return db::scalarString(tr, QStringLiteral("Select UseUnusedMemberIDs from IDCtrl")) == QLatin1String("T");
}

bool HasNationalCustomFields(db::Transaction &tr)
{
    return db::scalarInt(tr, QStringLiteral("Select Count(FieldID) from NatCustomFields where CustomName is not Null")) > 0;
}

void ActivateFinancialMembersView(db::Transaction &tr)
{
    // Unlike the reads above, this writes, and other transactions see it only after the caller
    // commits.
    db::exec(tr, QStringLiteral("Update Views Set IsActive=? where ViewID=31"), {QStringLiteral("T")});
}

} // namespace pennant::members
