/*
 * Builds the SQL for mailing groups and their pick lists, and changes the tables behind them:
 * Category, GroupMembers and EmailList. Groups hold entity ids with a type number, so names and
 * addresses are joined in from the entity tables when read. A selection flows from
 * GroupCandidatesFor or PositiveIdLines into AddGroupMembers, then through GroupRecipientsSql to
 * rows that AddRecipients copies into EmailList. Functions that touch the database work in the
 * caller's transaction and do not commit, so the caller decides whether several steps stand or
 * fall together.
 */
#include "mail/MailingGroups.h"

#include "core/CompetitionEntrants.h"
#include "core/EPYCException.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

#include <QSet>

namespace pennant::mail {

namespace {

// Two addresses count as the same when they differ only in case or in surrounding blanks.
// AddRecipients builds its key in the same way, so a change here must be made there too.
QString addressKey(const QString &address)
{
    return address.trimmed().toLower();
}

// The addresses of the list as compared (trimmed, lower case).
QSet<QString> listedAddresses(db::Transaction &tr)
{
    QSet<QString> keys;
    db::Query q(tr, QStringLiteral("Select EmailAddress from EmailList"));
    for (q.open(); !q.eof(); q.next())
        keys.insert(addressKey(q.asString(0)));
    return keys;
}

} // namespace

// Groups ------------------------------------------------------------------------------

QString GroupListSql()
{
    return QStringLiteral("Select * from Category\nOrder by Name ASC");
}

QString GroupPickSql()
{
    return QStringLiteral("Select Category_ID,Name from Category");
}

QString GroupRowSql()
{
    return QStringLiteral("Select * from Category where Category_ID=:CategoryID");
}

QString GroupMembersSql()
{
    // One select per entity type, cast to common widths so that the union's columns line up. The
    // type numbers are literals (4 member, 3 team, 2 club, 1 league) and differ from the kinds
    // EntityEmailAddress takes, where a member is 1. Ids are unique only within a type, so each
    // join tests the type as well as the id. Record status is not looked at, unlike in
    // GroupRecipientsSql. The order is by address, then name.
    return QStringLiteral(
        "Select Cast(p.First_Name ||' ' || p.Surname as VarChar(101)) as Name,p.Internet as Email_Address,"
        "g.EntityID,Cast('Member' as VarChar(10)) as Entity,g.EntityType "
        "from GroupMembers g join Playraw p on p.Player_ID=g.EntityID and g.EntityType=4 "
        "where g.CategoryID=:CategoryID\n"
        "Union all\n"
        "Select Cast(t.Name as VarChar(101)),t.Internet,g.EntityID,Cast('Team' as VarChar(10)),g.EntityType "
        "from GroupMembers g join Teams t on t.Team_ID=g.EntityID and g.EntityType=3 "
        "where g.CategoryID=:CategoryID\n"
        "Union all\n"
        "Select Cast(c.Name as VarChar(101)),c.Internet,g.EntityID,Cast('Club' as VarChar(10)),g.EntityType "
        "from GroupMembers g join Clubs c on c.Club_ID=g.EntityID and g.EntityType=2 "
        "where g.CategoryID=:CategoryID\n"
        "Union all\n"
        "Select Cast(l.Name as VarChar(101)),l.Internet,g.EntityID,Cast('League' as VarChar(10)),g.EntityType "
        "from GroupMembers g join League l on l.ID=g.EntityID and g.EntityType=1 "
        "where g.CategoryID=:CategoryID\n"
        "Order by 2,1");
}

// Lines that are not a whole number above zero, or that overflow an int, are dropped silently.
// Order and repeats are kept: "12", "x", "0", " 7 ", "12" gives 12, 7, 12. AddGroupMembers takes
// care of the repeats.
QList<int> PositiveIdLines(const QString &text)
{
    QList<int> ids;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        bool ok = false;
        const int id = line.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids << id;
    }
    return ids;
}

int AddGroupMembers(db::Transaction &tr, int categoryId, int type, const QList<int> &ids, const QDateTime &when)
{
    // Holds the ids of this type already in the group. The inner block ends the reading query
    // before the inserts into the same table begin.
    QSet<int> present;
    {
        db::Query q(tr, QStringLiteral("Select EntityID from GroupMembers where CategoryID=:CID and EntityType=:ET"));
        q.setParams({categoryId, type});
        for (q.open(); !q.eof(); q.next())
            present.insert(q.asInt(0));
    }
    db::Query ins(tr, QStringLiteral("Insert into GroupMembers (EntityID,EntityType,CategoryID,CatDate) "
                                     "Values(:EntID,:EntType,:CatID,:CDate)"));
    int added = 0;
    for (int id : ids) {
        if (present.contains(id))
            continue;
        // Recording the id at once also catches repeats within the list itself: with 5 in the
        // group, the ids 5, 7, 7 insert one row and return 1.
        present.insert(id);
        ins.setParams({id, type, categoryId, when});
        ins.run();
        ++added;
    }
    return added;
}

// Type and id together pick the row, since a team and a club may share a number. An entry that
// matches nothing adds nothing to the result, so the sum can be lower than the number of entries.
int RemoveGroupMembers(db::Transaction &tr, int categoryId, const QList<GroupEntry> &entries)
{
    db::Query del(tr, QStringLiteral("Delete from GroupMembers where EntityID=:EID and EntityType=:ET and "
                                     "CategoryID=:CID"));
    int removed = 0;
    for (const GroupEntry &e : entries) {
        del.setParams({e.entityId, e.type, categoryId});
        removed += int(del.execute());
    }
    return removed;
}

int AddTeamPlayersToGroup(db::Transaction &tr, int categoryId, int teamId, const QDateTime &when)
{
    QList<int> players;
    db::Query q(tr, QStringLiteral("Select distinct(Player_ID) from RegPlay where Team_ID=:TeamID and Player_ID>0"));
    q.setParam(0, teamId);
    for (q.open(); !q.eof(); q.next())
        players << q.asInt(0);
    // The ids are all in memory by now, so the query is closed before AddGroupMembers opens its
    // own on this transaction. That call also skips players the group already has, so the result
    // counts new members only.
    q.close();
    return AddGroupMembers(tr, categoryId, Member, players, when);
}

int TeamCompetition(db::Transaction &tr, int teamId)
{
    // CompetitorID alone does not say what kind of entrant it is, so the added condition limits
    // the search to competitions entered by teams.
    return db::scalarInt(tr,
                         QStringLiteral("Select CompID from Competitors where CompetitorID=:TeamID and ") +
                             EntrantsAreTeamsSql(QStringLiteral("CompID")),
                         {teamId});
}

QString GroupHasMembersRefusal(int members)
{
    return QStringLiteral("There are currently %1 members in this group. You must remove them before you can delete "
                          "the group.")
        .arg(members);
}

// Counts the stored rows of every type, without the joins of GroupMembersSql, so a row whose
// entity no longer exists still counts and still blocks DeleteGroup.
int CountGroupMembers(db::Transaction &tr, int categoryId)
{
    return db::scalarInt(tr, QStringLiteral("Select Count(*) from GroupMembers where CategoryID=:CID"), {categoryId});
}

void DeleteGroup(db::Transaction &tr, int categoryId)
{
    // The check comes first, so a refusal leaves the group untouched and no member rows are left
    // pointing at a deleted category.
    if (const int members = CountGroupMembers(tr, categoryId); members > 0)
        throw EPYCException(GroupHasMembersRefusal(members));
    db::exec(tr, QStringLiteral("Delete from Category where Category_ID=:CID"), {categoryId});
}

QStringList GroupCandidateChoices()
{
    // The position in this list is the choice number GroupCandidatesFor switches on, so the two
    // must keep the same order.
    return {QStringLiteral("Member Email"), QStringLiteral("Team Email"), QStringLiteral("Club Email"),
            QStringLiteral("League Email")};
}

// Pairs an entity type with the query for entities not yet in the group, its column titles and a
// prompt. Titles are separated by line breaks and match the selected columns one for one, so a
// column added to a query needs its title at the same place. Any choice other than 0, 1 or 2 gives
// leagues. Members, teams and clubs with status 0 are offered too, though GroupRecipientsSql later
// takes only status 1.
GroupCandidates GroupCandidatesFor(int choice, const QString &clubAbbreviation)
{
    switch (choice) {
    case 0:
        return {Member,
                QStringLiteral("Select Distinct p.Player_ID,p.Surname,p.First_name,p.Internet,p.Sex,p.Date_of_Birth,"
                               "c.Name from Playraw p left outer join clubs c on p.Club_ID=c.Club_ID where p.RecStatus "
                               "in (0,1) and p.Player_ID not in (Select EntityID from GroupMembers where Entitytype=4 "
                               "and CategoryID=:CategoryID)"),
                QStringLiteral("Member ID\nSurname\nFirst Name\nEmail Address\nSex\nDate of Birth\nClub Name"),
                QStringLiteral("Please select members to add to group")};
    case 1:
        return {Team,
                QStringLiteral("Select t.Team_ID,t.Name,t.Internet,t.Sex,t.Alternate_ID from teams t where t.RecStatus "
                               "in (0,1) and t.Team_ID not in (Select EntityID from GroupMembers where Entitytype=3 and "
                               "CategoryID=:CategoryID)"),
                QStringLiteral("Team ID\nTeam Name\nEmail Address\nSex\nAlternate ID"),
                QStringLiteral("Please select teams to add to group")};
    case 2:
        return {Club,
                QStringLiteral("Select c.Club_ID,c.Name,c.Internet,c.Abbreviation from Clubs c where c.RecStatus in "
                               "(0,1) and c.Club_ID not in (Select EntityID from GroupMembers where Entitytype=2 and "
                               "CategoryID=:CategoryID)"),
                QStringLiteral("Club ID\nClub Name\nEmail Address\n") + clubAbbreviation,
                QStringLiteral("Please select clubs to add to group")};
    default:
        return {League,
                QStringLiteral("Select l.ID,l.Name,l.Internet,l.Abbreviation from League l where l.ID not in (Select "
                               "EntityID from GroupMembers where Entitytype=1 and CategoryID=:CategoryID)"),
                QStringLiteral("League ID\nLeague Name\nEmail Address\nAbbreviation"),
                QStringLiteral("Please select leagues to add to group")};
    }
}

QString TeamsWithPlayersSql()
{
    // A team entered in two competitions of different names gives two rows, one under each. Inner
    // joins leave out teams without registrations or without such a competition. Players counts
    // registration rows, while AddTeamPlayersToGroup takes distinct ids above 0, so the two
    // numbers can differ.
    return QStringLiteral("Select r.Team_ID,t.Name,c2.Name,Count(r.Player_ID) as Players from regplay r join teams t "
                          "on (t.Team_ID=r.Team_ID) join Competitors c on (c.CompetitorID=t.team_id) join comp c2 on "
                          "(c2.Comp_ID=c.CompID and ") +
           EntrantsAreTeamsSql(QStringLiteral("c2.Comp_ID")) + QStringLiteral(") Group by c2.Name,t.Name,r.Team_ID");
}

// The recipient list -------------------------------------------------------------------

QString GroupRecipientsSql(int categoryId, bool withEmail)
{
    const QString member =
        QStringLiteral("Cast(p.First_Name ||' ' || p.Surname as VarChar(101)) as Name,p.Internet as Email_Address,"
                       "Cast('Member' as Varchar(10)) as EntityType");
    // Category 0 stands for all members with status 1, the entry RecipientGroupChoicesSql adds.
    // This text has no :CategoryID parameter, unlike the one for a real group.
    if (categoryId == 0)
        return QStringLiteral("Select p.Player_ID as EntityID,") + member +
               QStringLiteral(" from Playraw p where p.RecStatus=1") +
               (withEmail ? QStringLiteral(" and Coalesce(p.Internet,'')<>''") : QString()) +
               QStringLiteral("\nOrder by 3,2");
    // A filter template whose %1 becomes the table alias of each select: with "t" it reads " and
    // Coalesce(t.Internet,'')<>''". Coalesce makes a null address count as empty. The leading
    // "and" relies on a where clause standing before it.
    const QString address = withEmail ? QStringLiteral(" and Coalesce(%1.Internet,'')<>''") : QString();
    return QStringLiteral("Select g.EntityID,") + member +
           QStringLiteral("\nfrom Playraw p join GroupMembers g on p.Player_ID=g.EntityID and g.EntityType=4\n"
                          "where p.RecStatus=1 and g.CategoryID=:CategoryID") +
           address.arg(QLatin1Char('p')) +
           QStringLiteral("\nUnion all\nSelect g.EntityID,Cast(t.Name as VarChar(101)),t.Internet,"
                          "Cast('Team' as VarChar(10))\nfrom Teams t join GroupMembers g on t.Team_ID=g.EntityID and "
                          "g.EntityType=3\nwhere t.RecStatus=1 and g.CategoryID=:CategoryID") +
           address.arg(QLatin1Char('t')) +
           QStringLiteral("\nUnion all\nSelect g.EntityID,Cast(c.Name as VarChar(101)),c.Internet,"
                          "Cast('Club' as VarChar(10))\nfrom Clubs c join GroupMembers g on c.Club_ID=g.EntityID and "
                          "g.EntityType=2\nwhere c.RecStatus=1 and g.CategoryID=:CategoryID") +
           address.arg(QLatin1Char('c')) +
           QStringLiteral("\nUnion all\nSelect g.EntityID,Cast(l.Name as VarChar(101)),l.Internet,"
                          "Cast('League' as VarChar(10))\nfrom League l join GroupMembers g on l.ID=g.EntityID and "
                          "g.EntityType=1\nwhere l.RecStatus=1 and g.CategoryID=:CategoryID") +
           address.arg(QLatin1Char('l')) + QStringLiteral("\nOrder by 3,2");
}

QString RecipientGroupChoicesSql()
{
    // The constant row is produced once per category, and the plain union folds the copies into
    // one; "union all" would repeat it. With no categories there is no such row either. The blank
    // before "All Members" is there to sort it ahead of the group names.
    return QStringLiteral("Select Category_ID,Name,Is_Active from Category\nunion\n"
                          "Select 0 as Category_ID,Cast(' All Members' as Varchar(50)) Name,"
                          "Cast('T' as Varchar(1)) Is_Active from Category\norder by 2");
}

void ClearRecipientList(db::Transaction &tr)
{
    db::exec(tr, QStringLiteral("Delete from EmailList"));
}

QString RecipientListSql()
{
    return QStringLiteral("Select * from EmailList");
}

QList<Recipient> ReadRecipientList(db::Transaction &tr)
{
    QList<Recipient> rows;
    db::Query q(tr, QStringLiteral("Select EntityID,Name,EmailAddress from EmailList"));
    for (q.open(); !q.eof(); q.next())
        rows.append({q.asInt(0), q.asString(1), q.asString(2)});
    return rows;
}

// Each row ends in one of three ways: added, counted as without an address, or skipped as already
// listed. The last kind is counted nowhere, so the two counters need not add up to the number of
// rows. When several entities share an address, the first one keeps it.
RecipientAdding AddRecipients(db::Transaction &tr, const QList<Recipient> &rows)
{
    RecipientAdding outcome;
    QSet<QString> listed = listedAddresses(tr);
    db::Query ins(tr, QStringLiteral("Insert into EmailList (EntityID,Name,EmailAddress) Values(:EID,:Name,:EAd)"));
    for (const Recipient &r : rows) {
        const QString address = r.address.trimmed();
        if (address.isEmpty()) {
            ++outcome.withoutAddress;
            continue;
        }
        const QString key = address.toLower();
        if (listed.contains(key))
            continue;
        listed.insert(key);
        // The address is stored trimmed but in its own case; only the comparison uses lower case.
        // The name is cut to 101 characters, the width the group queries cast names to.
        ins.setParams({r.entityId, r.name.left(101), address});
        ins.run();
        ++outcome.added;
    }
    return outcome;
}

int AddAllMembersWithEmail(db::Transaction &tr)
{
    QList<Recipient> members;
    // Joining with a null first name gives null, so Coalesce falls back to the surname alone, and
    // to 'No Name' when the surname is null.
    db::Query q(tr, QStringLiteral("Select Player_ID,Coalesce(First_Name||' '||Surname,Surname,'No Name') "
                                   "Member_Name,Internet as Email_Address from Playraw where Recstatus=1 and "
                                   "(Internet is not null and Internet<>'')"));
    for (q.open(); !q.eof(); q.next())
        members.append({q.asInt(0), q.asString(1), q.asString(2)});
    q.close();
    return AddRecipients(tr, members).added;
}

// Matches the address as given, not through addressKey, so pass rows as ReadRecipientList returns
// them: an untrimmed address may fail to match the trimmed one AddRecipients stored.
int RemoveRecipients(db::Transaction &tr, const QList<Recipient> &rows)
{
    db::Query del(tr, QStringLiteral("Delete from EmailList where EntityID=:EID and EmailAddress=:EAd"));
    int removed = 0;
    for (const Recipient &r : rows) {
        del.setParams({r.entityId, r.address});
        removed += int(del.execute());
    }
    return removed;
}

QString NotAddedWithoutAddressText(int withoutAddress, int rows)
{
    return QStringLiteral("%1 of %2 members were not added because they have no email address.")
        .arg(withoutAddress)
        .arg(rows);
}

} // namespace pennant::mail
