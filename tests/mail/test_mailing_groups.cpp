// Mailing-list groups, the group e-mail's recipient list and the mailbox moves
// on a real database.

#include "MailFixture.h"
#include "core/EPYCException.h"
#include "mail/MailBox.h"
#include "mail/MailingGroups.h"
#include "mail/MessageEditor.h"
#include "platform/db/DbError.h"

namespace pennant {
namespace {

using namespace mail;

// Sets up rows with exec(), runs the functions under test through action() and reads the outcome
// back with lines() or count(). Because action() commits before it returns, the later reads use
// transactions of their own and see only what was really stored.
class MailingGroupsTest : public testing::MailTest
{
public:
    // Status 1 is a current member; the tests use -1 and 0 for people who must not turn up as
    // recipients. A null QVariant stores NULL as the address, which is a different case from an
    // empty text.
    void member(int id, const QString &first, const QString &surname, const QVariant &address, int recStatus = 1)
    {
        exec(QStringLiteral("Insert into Playraw (Player_ID,First_Name,Surname,Internet,RecStatus) values (?,?,?,?,?)"),
             {id, first, surname, address, recStatus});
    }
    void team(int id, const QString &name, const QVariant &address)
    {
        exec(QStringLiteral("Insert into Teams (Team_ID,Name,Internet,RecStatus) values (?,?,?,1)"), {id, name, address});
    }
    void group(int id, const QString &name)
    {
        exec(QStringLiteral("Insert into Category (Category_ID,Name,Is_Active) values (?,?,'T')"), {id, name});
    }
    int count(const QString &sql, const QVariantList &params = {}) { return row(sql, params).value(0).toInt(); }

    // The rows of a select as "col|col" lines.
    // One value given binds :CategoryID wherever it appears.
    QStringList lines(const QString &sql, const QVariantList &params = {}, db::Connection *conn = nullptr)
    {
        // Without a connection given, the fixture's main one is read. Tests of per-connection data
        // pass another.
        db::Transaction tr(conn ? *conn : module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        if (params.size() == 1 && q.paramIndex(QStringLiteral("CategoryID")) >= 0)
            q.setParam(QStringLiteral("CategoryID"), params.first());
        else
            for (int i = 0; i < params.size(); ++i)
                q.setParam(i, params.at(i));
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << q.asString(c);
            // A NULL becomes an empty cell, so a member without an address reads "Ann
            // Brown||102|Member|4".
            out << cells.join(QLatin1Char('|'));
        }
        tr.commit();
        return out;
    }

    // Runs fn in a single transaction and commits only once it has returned. If fn throws, the
    // exception passes commit() by and reaches the test, so a refused operation is never committed
    // half done.
    template <class Fn>
    auto action(Fn fn, db::Connection *conn = nullptr)
    {
        db::Transaction tr(conn ? *conn : module.MainFIBDatabase);
        db::TransactionGuard guard(tr);
        // A void result cannot be held in a variable, so it needs a branch of its own. In the
        // other branch the value is fetched before the commit and handed out after it.
        if constexpr (std::is_void_v<decltype(fn(tr))>) {
            fn(tr);
            guard.commit();
        } else {
            auto r = fn(tr);
            guard.commit();
            return r;
        }
    }

    // Three members (Ann without an address) and a team in group 7 "Under 12 Parents".
    void under12Parents()
    {
        member(101, "Zoe", "Adams", "zoe@x");
        member(102, "Ann", "Brown", QVariant());
        member(103, "Bob", "Clark", "bob@x");
        team(201, "Under 12 Blue", "blue@x");
        group(7, "Under 12 Parents");
        const QDateTime now = QDateTime::currentDateTime();
        action([&](db::Transaction &tr) {
            AddGroupMembers(tr, 7, Member, PositiveIdLines("101\n102\n103"), now);
            AddGroupMembers(tr, 7, Team, {201}, now);
        });
    }
};

TEST_F(MailingGroupsTest, AGroupOfThreeMembersAndATeamIsListedByAddressAndCannotBeDeleted)
{
    under12Parents();
    EXPECT_EQ(count("Select Count(*) from Category where Category_ID=7"), 1);
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=7"), 4);
    // Listed by address (the member without one first), with its kind.
    const QStringList listed = lines(GroupMembersSql(), {7});
    // The last two columns give the kind as a word and as a number, 4 for a member and 3 for a
    // team. The team comes second because blue@x sorts before bob@x.
    EXPECT_EQ(listed, (QStringList{"Ann Brown||102|Member|4", "Under 12 Blue|blue@x|201|Team|3",
                                   "Bob Clark|bob@x|103|Member|4", "Zoe Adams|zoe@x|101|Member|4"}));
    try {
        // The refusal is an exception, so FAIL() is reached only if the group was deleted after
        // all. The message counts entries of both kinds: three members and one team make 4.
        action([](db::Transaction &tr) { DeleteGroup(tr, 7); });
        FAIL() << "a group with members was deleted";
    } catch (const EPYCException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("There are currently 4 members in this group. You must "
                                                               "remove them before you can delete the group."));
    }
    EXPECT_EQ(count("Select Count(*) from Category where Category_ID=7"), 1);
    // Emptied, it goes.
    action([](db::Transaction &tr) {
        // Entries are named by id and kind together. Removal and deletion share one transaction,
        // so DeleteGroup must already see the group as empty before anything is committed.
        RemoveGroupMembers(tr, 7, {{101, Member}, {102, Member}, {103, Member}, {201, Team}});
        DeleteGroup(tr, 7);
    });
    EXPECT_EQ(count("Select Count(*) from Category where Category_ID=7"), 0);
}

TEST_F(MailingGroupsTest, OnlyLinesAboveZeroAreIds)
{
    // 0 and -3 are not above zero and abc is no number, so one of the four lines is left.
    EXPECT_EQ(PositiveIdLines(QStringLiteral("0\n-3\nabc\n12")), QList<int>{12});
    // Blanks, empty lines and a carriage return around a number do no harm.
    EXPECT_EQ(PositiveIdLines(QStringLiteral(" 5 \n\n7\r\n")), (QList<int>{5, 7}));
    EXPECT_TRUE(PositiveIdLines(QString()).isEmpty());
}

TEST_F(MailingGroupsTest, AnEntityIsAddedToAGroupOnceAndTeamPlayersAlreadyInAreSkipped)
{
    member(11, "A", "One", "a@x");
    member(12, "B", "Two", "b@x");
    member(13, "C", "Three", "c@x");
    team(300, "Reds", QVariant());
    int comp = 0;
    // The counter gives each registration a different Comp_ID, so player 12 can be in the team
    // twice.
    for (int p : {11, 12, 13, 12}) // 12 registered twice
        exec("Insert into RegPlay (Player_ID,Team_ID,Comp_ID) values (?,300,?)", {p, ++comp});
    group(8, "Reds parents");
    const QDateTime now = QDateTime::currentDateTime();
    // The result counts rows really added: the same id given twice in one call makes one.
    EXPECT_EQ(action([&](db::Transaction &tr) { return AddGroupMembers(tr, 8, Member, {12, 12}, now); }), 1);
    // The four registrations belong to three players, and 12 is in the group already, so 2 are
    // added.
    EXPECT_EQ(action([&](db::Transaction &tr) { return AddTeamPlayersToGroup(tr, 8, 300, now); }), 2);
    EXPECT_EQ(lines("Select EntityID,EntityType from GroupMembers where CategoryID=8 order by 1"),
              (QStringList{"11|4", "12|4", "13|4"}));
    // The same member id as a team is another entry.
    EXPECT_EQ(action([&](db::Transaction &tr) { return AddGroupMembers(tr, 8, Team, {12}, now); }), 1);
    // Taking out team 12 must leave member 12 in place, which the remaining count of 1 confirms.
    EXPECT_EQ(action([&](db::Transaction &tr) { return RemoveGroupMembers(tr, 8, {{12, Team}}); }), 1);
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=8 and EntityID=12"), 1);
}

TEST_F(MailingGroupsTest, GroupCandidatesLeaveOutWhoIsInTheGroup)
{
    under12Parents();
    member(104, "Dan", "Dell", "dan@x");
    team(202, "Under 12 Red", QVariant());
    // The first argument selects the kind: 0 offers members and 1 offers teams. The group stays a
    // parameter of the SQL and is bound to 7 when the statement is run.
    const GroupCandidates members = GroupCandidatesFor(0, QStringLiteral("Abbrev"));
    EXPECT_EQ(members.type, Member);
    QStringList ids;
    // A sort order is appended here, so the members' SQL must not end with one of its own.
    for (const QString &l : lines(members.sql + " order by 1", {7}))
        ids << l.section('|', 0, 0);
    EXPECT_TRUE(ids.contains("104"));
    EXPECT_FALSE(ids.contains("101"));
    EXPECT_FALSE(ids.contains("102"));
    const QStringList teams = lines(GroupCandidatesFor(1, {}).sql, {7});
    // The pattern looks at teams 201 and 202 only, so other teams in the database cannot disturb
    // the comparison. 201 belongs to the group and must be missing.
    EXPECT_EQ(teams.filter(QRegularExpression("^20[12]\\|")), QStringList{"202|Under 12 Red|||"});
    // The text passed as the second argument becomes the last line of the captions.
    EXPECT_TRUE(GroupCandidatesFor(2, QStringLiteral("Short")).captions.endsWith("\nShort"));
    // Only shows that the statements can be prepared and run; their rows are not compared.
    EXPECT_NO_THROW(lines(GroupCandidatesFor(3, {}).sql, {7}));
    EXPECT_NO_THROW(lines(TeamsWithPlayersSql()));
}

// The teams with registered players, and a team's competition, count every
// competition whose entrants are teams: a triples knockout enters
// player-teams; a singles knockout enters members, whose ids are no team's.
TEST_F(MailingGroupsTest, ATriplesKnockoutsTeamsAreTeamsOfTheGroupsAndASinglesKnockoutsMembersAreNot)
{
    member(21, "Tia", "Tripp", "tia@x");
    member(22, "Sam", "Single", "sam@x");
    team(310, "Tripp Triple", QVariant());
    // This team shares its id with member 22 on purpose. The singles competition enters 22 as a
    // member, so a match on the number alone would wrongly give the team a competition.
    team(22, "Team Twenty-two", QVariant());
    // Apart from id and name the two competitions differ only in SinglesOrDoubles, T against S, so
    // that column has to decide whether entrants are teams.
    exec("Insert into Comp (Comp_ID,Name,CompetitorType,CompStyle,SinglesOrDoubles,RecStatus) "
         "values (61,'Triples Knockout',2,2,'T',1)");
    exec("Insert into Comp (Comp_ID,Name,CompetitorType,CompStyle,SinglesOrDoubles,RecStatus) "
         "values (62,'Singles Knockout',2,2,'S',1)");
    exec("Insert into Competitors (CompID,CompetitorID,GroupNo,CompetitorNo,RecStatus) values (61,310,-1,1,1)");
    exec("Insert into Competitors (CompID,CompetitorID,GroupNo,CompetitorNo,RecStatus) values (62,22,-1,1,1)");
    // Both teams get a registered player, so a lack of players cannot be the reason why team 22 is
    // left out.
    exec("Insert into RegPlay (Player_ID,Team_ID,Comp_ID) values (21,310,61)");
    exec("Insert into RegPlay (Player_ID,Team_ID,Comp_ID) values (22,22,62)");
    // The triples team gets its competition's id; 0 means that the team has none.
    EXPECT_EQ(action([&](db::Transaction &tr) { return TeamCompetition(tr, 310); }), 61);
    EXPECT_EQ(action([&](db::Transaction &tr) { return TeamCompetition(tr, 22); }), 0);
    const QStringList teams = lines(TeamsWithPlayersSql());
    EXPECT_TRUE(teams.contains("310|Tripp Triple|Triples Knockout|1")) << teams.join('\n').toStdString();
    EXPECT_TRUE(teams.filter(QRegularExpression("^22\\|")).isEmpty()) << teams.join('\n').toStdString();
}

// The picker's group grid, the list and its adding, as a table.
TEST_F(MailingGroupsTest, RecipientListFromAGroupOrAllMembers)
{
    under12Parents();
    member(105, "Del", "Eted", "deleted@x", -1);
    member(106, "His", "Torical", "old@x", 0);
    member(107, "Ann", "Upper", "ANN@X");
    member(108, "Ann", "Lower", "ann@x");
    struct Case
    {
        int group;
        bool withEmail;
        int rows;
        int added;
        int withoutAddress;
    };
    // The seeded members count in " All Members"; read their number first.
    const int seeded = count("Select Count(*) from Playraw where RecStatus=1 and Player_ID<101");
    const int seededWithEmail =
        count("Select Count(*) from Playraw where RecStatus=1 and Player_ID<101 and Coalesce(Internet,'')<>''");
    // Group 7 has four entries, one of them without an address. With group 0, Zoe, Bob and the two
    // later Anns add four addresses to the seeded ones, but ANN@X and ann@x are the same address,
    // so only three are added. Ann Brown, who has none, is the fifth row once the filter is off.
    const Case cases[] = {
        {7, true, 3, 3, 0},
        {7, false, 4, 3, 1},
        {0, true, seededWithEmail + 4, seededWithEmail + 3, 0},          // ann@x once
        {0, false, seeded + 5, seededWithEmail + 3, seeded - seededWithEmail + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("group %1 with email %2").arg(c.group).arg(c.withEmail).toStdString());
        QList<Recipient> rows;
        {
            db::Transaction tr(module.MainFIBDatabase);
            db::Query q(tr, GroupRecipientsSql(c.group, c.withEmail));
            // The SQL for group 0, which means all members, is run without a CategoryID, so the
            // parameter is set for a real group only.
            if (c.group != 0)
                q.setParam(QStringLiteral("CategoryID"), c.group);
            for (q.open(); !q.eof(); q.next())
                rows.append({q.asInt("ENTITYID"), q.asString("NAME"), q.asString("EMAIL_ADDRESS")});
            tr.commit();
        }
        EXPECT_EQ(rows.size(), c.rows);
        for (const Recipient &r : rows) {
            EXPECT_NE(r.address, "deleted@x");
            EXPECT_NE(r.address, "old@x");
        }
        const RecipientAdding added = action([&](db::Transaction &tr) {
            // The list outlives the transaction. Without emptying it first, addresses of the
            // previous case would count as duplicates and lower the number added.
            ClearRecipientList(tr);
            return AddRecipients(tr, rows);
        });
        EXPECT_EQ(added.added, c.added);
        EXPECT_EQ(added.withoutAddress, c.withoutAddress);
    }
    EXPECT_EQ(NotAddedWithoutAddressText(1, 4),
              QStringLiteral("1 of 4 members were not added because they have no email address."));
}

TEST_F(MailingGroupsTest, QuickAddTakesCurrentMembersOnceByAddressInAnyCase)
{
    member(101, "Ann", "Upper", "ANN@X");
    member(102, "Ann", "Lower", "ann@x");
    member(103, "Del", "Eted", "deleted@x", -1);
    member(104, "His", "Torical", "old@x", 0);
    member(105, "No", "Mail", "");
    // Counts the seeded members alone. The test's own members, from 101 on, must contribute
    // nothing, so the quick add has to return exactly this number.
    const int before = count("Select Count(*) from Playraw where RecStatus=1 and Internet<>'' and Player_ID<101");
    action([](db::Transaction &tr) {
        ClearRecipientList(tr);
        // The address is listed beforehand under the unrelated id 900 and in a third spelling.
        // Neither member Ann may follow, because the address decides and not the id.
        AddRecipients(tr, {{900, "Listed", "Ann@x"}});
    });
    EXPECT_EQ(action([](db::Transaction &tr) { return AddAllMembersWithEmail(tr); }), before);
    const QList<Recipient> list = action([](db::Transaction &tr) { return ReadRecipientList(tr); });
    int anns = 0;
    for (const Recipient &r : list) {
        // The comparison yields 1 or 0, so the sum counts the rows with this address.
        anns += r.address.compare("ann@x", Qt::CaseInsensitive) == 0;
        EXPECT_NE(r.address, "deleted@x");
        EXPECT_NE(r.address, "old@x");
    }
    EXPECT_EQ(anns, 1);
}

TEST_F(MailingGroupsTest, RemovingARecipientRemovesThatRowOnly)
{
    action([](db::Transaction &tr) {
        ClearRecipientList(tr);
        // A member and a team both have id 12, so matching on the id alone would remove two rows
        // instead of one.
        AddRecipients(tr, {{12, "Member Twelve", "m12@x"}, {12, "Team Twelve", "t12@x"}, {13, "Other", "o@x"}});
    });
    EXPECT_EQ(action([](db::Transaction &tr) { return RemoveRecipients(tr, {{12, "Member Twelve", "m12@x"}}); }), 1);
    const QList<Recipient> left = action([](db::Transaction &tr) { return ReadRecipientList(tr); });
    QStringList addresses;
    for (const Recipient &r : left)
        addresses << r.address;
    EXPECT_EQ(addresses, (QStringList{"t12@x", "o@x"}));
}

TEST_F(MailingGroupsTest, EachConnectionKeepsItsOwnListUntilItIsEmptied)
{
    db::Connection other;
    // A second connection to the same database, with a list of its own.
    other.open(database.params());
    action([](db::Transaction &tr) { AddRecipients(tr, {{1, "Mine", "mine@x"}}); });
    action([](db::Transaction &tr) { AddRecipients(tr, {{2, "Theirs", "theirs@x"}, {3, "Also", "also@x"}}); },
           &other);
    // Both lists have been committed, yet each connection sees only its own rows: one here, two on
    // the other.
    EXPECT_EQ(lines(RecipientListSql()), QStringList{"1|Mine|mine@x"});
    EXPECT_EQ(lines(RecipientListSql(), {}, &other).size(), 2);
    // The picker's next opening starts empty; the other list stays.
    action([](db::Transaction &tr) { ClearRecipientList(tr); });
    EXPECT_TRUE(lines(RecipientListSql()).isEmpty());
    EXPECT_EQ(lines(RecipientListSql(), {}, &other).size(), 2);
}

TEST_F(MailingGroupsTest, GroupEmailGoesToOneAddressOrBlindCopiesWithTheAssociationInCopyWhenSet)
{
    // With CCEmail at F the association gets no copy although its address is filled in. A single
    // recipient is addressed directly.
    exec("Update IDCtrl set CCEmail='F', AssociationEmail='assoc@x'");
    RecipientArguments r = GroupEmailRecipients(module.MainFIBDatabase, {"a@x"});
    EXPECT_EQ(r.toAdd, "a@x");
    EXPECT_TRUE(r.bcc.isEmpty());
    EXPECT_TRUE(r.cc.isEmpty());
    exec("Update IDCtrl set CCEmail='T'");
    // With two addresses toAdd stays empty and both go into bcc, joined by a comma, so the
    // recipients do not see each other.
    r = GroupEmailRecipients(module.MainFIBDatabase, {"a@x", "b@x"});
    EXPECT_TRUE(r.toAdd.isEmpty());
    EXPECT_EQ(r.bcc, "a@x,b@x");
    EXPECT_EQ(r.cc, "assoc@x");
}

// Adds messages and a way to read one folder by its letter, either from the open view or from the
// archive.
class MailBoxMovesTest : public MailingGroupsTest
{
public:
    void message(int id, const QString &folder, int recStatus = 1)
    {
        exec("Insert into MailBox (MessageID,MessageType,Subject,RecStatus) values (?,?,?,?)",
             {id, folder, QStringLiteral("Message %1").arg(id), recStatus});
    }
    QStringList folder(const QString &letter, bool archived)
    {
        db::Transaction tr(module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, MailboxFolderSql(archived));
        q.setParam(QStringLiteral("mType"), letter);
        QStringList ids;
        // The ids are kept in the order of the query, so a comparison also checks the sorting.
        for (q.open(); !q.eof(); q.next())
            ids << q.asString("MESSAGEID");
        tr.commit();
        return ids;
    }
};

TEST_F(MailBoxMovesTest, ArchivingMovesMessagesToTheArchiveViewAndDeletingThereRemovesThem)
{
    message(1, "O");
    message(2, "O");
    message(3, "S");
    // The higher id comes first, so 2 stands before 1.
    EXPECT_EQ(folder("O", false), (QStringList{"2", "1"}));
    EXPECT_EQ(action([](db::Transaction &tr) { return ArchiveMessages(tr, {2}, true); }), 1);
    EXPECT_EQ(folder("O", false), QStringList{"1"});
    EXPECT_EQ(folder("O", true), QStringList{"2"});
    EXPECT_EQ(folder("S", false), QStringList{"3"});
    // The last argument gives the direction: false brings message 2 back to the open view, in its
    // old position.
    EXPECT_EQ(action([](db::Transaction &tr) { return ArchiveMessages(tr, {2}, false); }), 1);
    EXPECT_EQ(folder("O", false), (QStringList{"2", "1"}));
    EXPECT_EQ(action([](db::Transaction &tr) { return ArchiveMessages(tr, {1}, true); }), 1);
    // Message 1 was archived just before, so it is deleted from the archive; the count that
    // follows shows that the row itself is gone.
    EXPECT_EQ(action([](db::Transaction &tr) { return DeleteMessages(tr, {1}); }), 1);
    EXPECT_EQ(count("Select Count(*) from MailBox where MessageID=1"), 0);
    EXPECT_EQ(DeleteMessagesQuestion(2), "Are you sure you wish to delete the 2 selected message(s)?");
    // The flag also picks the verb, so false asks about unarchiving.
    EXPECT_EQ(ArchiveMessagesQuestion(false, 3), "Are you sure you wish to unarchive the 3 selected message(s)?");
}

TEST_F(MailBoxMovesTest, AFailureWhileArchivingLeavesEveryMessageAsItWas)
{
    message(1, "O");
    message(2, "O");
    message(3, "O");
    exec("Create exception MAILBOX_REFUSED 'refused'");
    // The trigger refuses only the middle one of three messages, so a partly stored move would
    // show as message 1 or 3 missing from the open folder.
    exec("Create trigger MAILBOX_REFUSE for MailBox before update as begin if (new.MessageID = 2) then exception "
         "MAILBOX_REFUSED; end");
    // The database error must reach the caller. If ArchiveMessages swallowed it, action() would
    // commit whatever had been moved up to then.
    EXPECT_THROW(action([](db::Transaction &tr) { return ArchiveMessages(tr, {1, 2, 3}, true); }), db::DbError);
    EXPECT_EQ(folder("O", false), (QStringList{"3", "2", "1"}));
    EXPECT_TRUE(folder("O", true).isEmpty());
}

} // namespace
} // namespace pennant
