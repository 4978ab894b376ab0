// Archiving and unarchiving members, clubs and their members, tribunal
// records and competitions: each action whole or not at all.

#include "MemberFixture.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/TextHelpers.h>
#include <core/WaitProgress.h>
#include <members/Archiving.h>

namespace pennant::testing {
namespace {

// Runs each archiving routine on a fresh database and compares the resulting rows as short texts,
// mostly "id:status". The record statuses seen here are 1 for current, 0 for archived and -1 for
// deleted.
class Archiving : public MemberTest {
protected:
    // Builds one text per row from the key and the chosen column, in key order: member 5 with
    // RECSTATUS 0 reads "5:0". A null shows as "<null>" so that it differs from an empty value,
    // and padding is trimmed.
    QStringList statuses(const QString &table, const QString &key, const QString &column = "RECSTATUS")
    {
        // Rows the template ships with (keys below 1) are left out.
        return column_(QStringLiteral("select %1 || ':' || trim(coalesce(%2, '<null>')) from %3 where %1 > 0"
                                      " order by %1")
                           .arg(key, column, table));
    }
    // Needed because the parameter named column hides the inherited method of that name inside
    // statuses.
    QStringList column_(const QString &sql) { return column(sql); }
};

TEST_F(Archiving, MembersOfAListWithTheirRegistrations)
{
    for (int id : {5, 6, 7})
        addMember(id, "Member", QString::number(id));
    addRegistration(5, 1, 10);
    addRegistration(5, 2, 11);
    addRegistration(6, 1, 10);
    // This registration is already at record status 0, which shows below that archiving leaves
    // that column alone.
    addRegistration(7, 3, 12, {}, 0);
    // The list decides who is archived and the id 0 beside it is not used. Members 5 and 7 change;
    // 6 is not listed and keeps its status and its active registration.
    EXPECT_TRUE(ArchiveMember(conn(), 0, true, "5\n7"));
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), (QStringList{"5:0", "6:1", "7:0"}));
    EXPECT_EQ(column("select PLAYER_ID || IS_ACTIVE || RECSTATUS from REGPLAY order by PLAYER_ID, TEAM_ID"),
              (QStringList{"5F1", "5F1", "6T1", "7F0"}));  // record statuses kept
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();

    // An empty list works on the one member given.
    EXPECT_TRUE(ArchiveMember(conn(), 6, false, {}));
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), (QStringList{"5:0", "6:0", "7:0"}));
}

TEST_F(Archiving, AFailedRegistrationUpdateKeepsTheMembersAsTheyWere)
{
    addMember(5, "Member", "Five");
    addRegistration(5, 1, 10);
    // With updates of REGPLAY failing, the member row must stay at 1 whichever table is written
    // first.
    failUpdatesOf("REGPLAY");
    // Raised in the words of the update error, for the window to show.
    try {
        (void)ArchiveMember(conn(), 5, false, {});
        // Reached only when nothing was thrown; the checks in the handler would otherwise be
        // skipped without a failure.
        ADD_FAILURE() << "the failure was not raised";
    } catch (const EPYCException &e) {
        // Only the start is compared, since the rest of the message carries the database's own
        // error text.
        EXPECT_TRUE(e.message().startsWith(
            "An error has occurred during the update of your data, the error message is"))
            << e.message().toStdString();
    }
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), QStringList{"5:1"});
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();

    // Through a window's command the user sees it in the error box.
    EXPECT_FALSE(RunCommand([&] { (void)ArchiveMember(conn(), 5, false, {}); }));
    // One dialog in total shows that the direct call above asked nothing and that RunCommand
    // turned the same exception into a message.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        "An error has occurred during the update of your data, the error message is"))
        << errorTexts().toStdString();
}

TEST_F(Archiving, AListWithoutAnyIdChangesNothingAndSaysSo)
{
    addMember(5, "Member", "Five");
    exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (12, 'A', 1)");
    // Member 5 is passed as the single id, yet a list with text but no id must not fall back to
    // it. Only an empty list does that.
    EXPECT_FALSE(ArchiveMember(conn(), 5, false, "abc\n"));
    // The 0 does not count as an id either, so this list holds none.
    EXPECT_FALSE(ArchiveCompetition(conn(), 12, "abc\n0", false));
    EXPECT_FALSE(UnarchiveCompetition(conn(), 12, "x"));
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), QStringList{"5:1"});
    EXPECT_EQ(statuses("COMP", "COMP_ID"), QStringList{"12:1"});
    // A fatal check, because the at() calls below need these entries to exist.
    ASSERT_EQ(dialogs.asked().size(), 3u);
    EXPECT_EQ(dialogs.asked().at(0).text, "The list holds no member id; nothing was changed.");
    EXPECT_EQ(dialogs.asked().at(1).text, "The list holds no competition id; nothing was changed.");
}

TEST_F(Archiving, UnarchivedMembersAreMarkedForUploadOnlyWhereUndecided)
{
    // The upload marks cover a refusal, no decision and a consent. Member 4 is undecided too but
    // is not listed, so it shows that others are not touched.
    addMember(1, "A", "A", 0, {}, "F");
    addMember(2, "B", "B", 0, {}, QVariant());
    addMember(3, "C", "C", 0, {}, "T");
    addMember(4, "D", "D", 0, {}, QVariant());
    addRegistration(2, 1, 10, {}, 1, "F");
    EXPECT_TRUE(UnarchiveMember(conn(), 0, false, "1\n2\n3"));
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), (QStringList{"1:1", "2:1", "3:1", "4:0"}));
    // Only member 2 changes, from null to T; the explicit F of member 1 is kept.
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID", "UPLOADTOWEB"), (QStringList{"1:F", "2:T", "3:T", "4:<null>"}));
    // Archiving a member sets registrations inactive, but unarchiving does not set them active
    // again.
    EXPECT_EQ(column("select IS_ACTIVE from REGPLAY"), QStringList{"F"});  // registrations untouched
}

TEST_F(Archiving, CompetitionsOfAListWithTheirTribunalRows)
{
    for (int id : {12, 13, 14})
        exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (?, 'C', 1)", {id});
    exec("insert into TRIBUNAL (TRIBUNAL_ID, COMP_ID, RECSTATUS) values (1, 12, 1)");
    exec("insert into TRIBUNAL (TRIBUNAL_ID, COMP_ID, RECSTATUS) values (2, 13, 1)");
    // A deleted tribunal row of an archived competition has to stay at -1 rather than become 0.
    exec("insert into TRIBUNAL (TRIBUNAL_ID, COMP_ID, RECSTATUS) values (3, 14, -1)");
    addRegistration(1, 1, 12);
    struct Recorder : NullWaitProgress {
        QStringList lines;
        void setLine(int line, const QString &text) override { lines << QString::number(line) + ":" + text; }
    } progress;
    // The unreadable entry "abc" is skipped because the list also holds real ids; 12 and 14 are
    // still archived.
    EXPECT_TRUE(ArchiveCompetition(conn(), 0, "12\nabc\n14", false, &progress));
    EXPECT_EQ(statuses("COMP", "COMP_ID"), (QStringList{"12:0", "13:1", "14:0"}));
    EXPECT_EQ(statuses("TRIBUNAL", "TRIBUNAL_ID"), (QStringList{"1:0", "2:1", "3:-1"}));
    EXPECT_EQ(column("select RECSTATUS || IS_ACTIVE from REGPLAY"), QStringList{"1T"});
    EXPECT_EQ(progress.lines, (QStringList{"0:Archiving please wait...", "1:Archiving competition details",
                                          "1:Archiving Tribunal Data"}));
}

TEST_F(Archiving, UnarchivingACompetitionKeepsDeletedRowsDeleted)
{
    exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (20, 'C', 0)");
    exec("insert into TRIBUNAL (TRIBUNAL_ID, COMP_ID, RECSTATUS) values (1, 20, 0)");
    exec("insert into TRIBUNAL (TRIBUNAL_ID, COMP_ID, RECSTATUS) values (2, 20, -1)");
    // Three registrations separate the cases: archived at competition 20, deleted at 20, and
    // archived at another competition. Only the first returns to 1.
    addRegistration(1, 1, 20, {}, 0);
    addRegistration(2, 1, 20, {}, -1);
    addRegistration(3, 1, 21, {}, 0);
    EXPECT_TRUE(UnarchiveCompetition(conn(), 20, {}));
    EXPECT_EQ(statuses("COMP", "COMP_ID"), QStringList{"20:1"});
    EXPECT_EQ(statuses("TRIBUNAL", "TRIBUNAL_ID"), (QStringList{"1:1", "2:-1"}));
    EXPECT_EQ(statuses("REGPLAY", "PLAYER_ID"), (QStringList{"1:1", "2:-1", "3:0"}));
}

TEST_F(Archiving, ACompetitionFailureKeepsCompetitionsAndTribunalTogether)
{
    exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (12, 'C', 1)");
    exec("insert into TRIBUNAL (TRIBUNAL_ID, COMP_ID, RECSTATUS) values (1, 12, 1)");
    // The tribunal step is the later one, so competition 12 stays at 1 only if its own update is
    // undone along with the failed one.
    failUpdatesOf("TRIBUNAL");
    EXPECT_THROW((void)ArchiveCompetition(conn(), 12, {}, false), EPYCException);
    EXPECT_EQ(statuses("COMP", "COMP_ID"), QStringList{"12:1"});
    // The list helper says nothing is complete then.
    MemberCompetitionArchiver archiver(conn());
    // The exception passes through the list helper, which takes "id,name" entries, before it can
    // show its closing message.
    EXPECT_THROW(ArchiveCompetitionList({"12,C"}, "Archive", archiver), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();
}

TEST_F(Archiving, TheCompetitionListHelperUsesTheseRoutines)
{
    for (int id : {12, 14})
        exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (?, 'C', 1)", {id});
    MemberCompetitionArchiver archiver(conn());
    ArchiveCompetitionList({"12,Grade A", "14,Grade B"}, "Archive", archiver);
    EXPECT_EQ(statuses("COMP", "COMP_ID"), (QStringList{"12:0", "14:0"}));
    ArchiveCompetitionList({"14,Grade B"}, "Unarchive", archiver);
    EXPECT_EQ(statuses("COMP", "COMP_ID"), (QStringList{"12:0", "14:1"}));
    // One message per call to the helper, not one per competition: the first call handled two.
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked().at(1).text, "Unarchiving complete");
}

TEST_F(Archiving, ClubsAndTheirMembers)
{
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (1, 'Club', 1)");
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (2, 'Other', 1)");
    addMember(10, "Current", "Link");
    addMember(11, "Past", "Link");
    // The null upload mark lets the later check tell whether unarchiving reached this member.
    addMember(12, "Deleted", "Link", 1, {}, QVariant());
    addMember(13, "Other", "Club");
    addMember(14, "Already", "Archived", 0);
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (10, 1, 1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (11, 1, 0)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (12, 1, -1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (13, 2, 1)");
    // Member 14 has a current link but is archived already, so it must be neither counted nor
    // changed when the club's members are archived.
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (14, 1, 1)");
    for (int id : {10, 11, 12, 13, 14})
        addRegistration(id, 5, 6);

    // Changes the club row only; its members are archived by a separate call.
    ArchiveClub(conn(), 1);
    EXPECT_EQ(statuses("CLUBS", "CLUB_ID"), (QStringList{"1:0", "2:1"}));

    struct Recorder : NullWaitProgress {
        QStringList lines;
        void setLine(int line, const QString &text) override { lines << QString::number(line) + ":" + text; }
    } progress;
    // A link of any status counts when archiving.
    EXPECT_EQ(ArchiveClubMembers(conn(), 1, &progress), 3);
    EXPECT_EQ(progress.lines, QStringList{"0:Archiving players, please wait"});
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), (QStringList{"10:0", "11:0", "12:0", "13:1", "14:0"}));
    // Member 14 keeps an active registration, because the registrations follow the members
    // archived in this run.
    EXPECT_EQ(statuses("REGPLAY", "PLAYER_ID", "IS_ACTIVE"),
              (QStringList{"10:F", "11:F", "12:F", "13:T", "14:T"}));

    // Unarchiving leaves out members whose link is deleted.
    EXPECT_EQ(UnarchiveClubMembers(conn(), 1), 3);
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID"), (QStringList{"10:1", "11:1", "12:0", "13:1", "14:1"}));
    EXPECT_EQ(statuses("PLAYRAW", "PLAYER_ID", "UPLOADTOWEB"),
              (QStringList{"10:T", "11:T", "12:<null>", "13:T", "14:T"}));
    UnarchiveClub(conn(), 1);
    EXPECT_EQ(statuses("CLUBS", "CLUB_ID"), (QStringList{"1:1", "2:1"}));

    // A club without current members: nothing changes.
    EXPECT_EQ(ArchiveClubMembers(conn(), 2 + 100), 0);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();
}

TEST_F(Archiving, ClubMembersAreArchivedWholeOrNotAtAll)
{
    addMember(10, "Current", "Link");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (10, 1, 1)");
    addRegistration(10, 5, 6);
    // Here the member update fails, so the registration can read T afterwards only if its change
    // was not kept.
    failUpdatesOf("PLAYRAW");
    EXPECT_THROW((void)ArchiveClubMembers(conn(), 1), EPYCException);
    EXPECT_EQ(statuses("REGPLAY", "PLAYER_ID", "IS_ACTIVE"), QStringList{"10:T"});
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();
}

TEST_F(Archiving, TheWaitWindowTheCallerHandsShowsTheProgress)
{
    // Writes into a list the test owns, through a pointer, so the texts can be read and cleared
    // between the two calls.
    struct Window : NullWaitProgress {
        QStringList *lines;
        explicit Window(QStringList *l) : lines(l) {}
        void setLine(int, const QString &text) override { *lines << text; }
    };
    QStringList lines;
    Window window(&lines);
    (void)ArchiveClubMembers(conn(), 1, &window);
    // This test links no member to club 1, so the text is set even when it has entered nobody to
    // archive.
    EXPECT_EQ(lines, QStringList{"Archiving players, please wait"});
    // Without one the archiving works silently.
    lines.clear();
    (void)ArchiveClubMembers(conn(), 1);
    // The list was cleared before the second call, so any entry would mean that the earlier window
    // was still in use.
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(Archiving, TribunalRecords)
{
    exec("insert into TRIBUNAL (TRIBUNAL_ID, RECSTATUS) values (1, 1)");
    EXPECT_TRUE(ArchiveTribunalRecord(conn(), 1));
    EXPECT_EQ(statuses("TRIBUNAL", "TRIBUNAL_ID"), QStringList{"1:0"});
    EXPECT_TRUE(UnarchiveTribunalRecord(conn(), 1));
    EXPECT_EQ(statuses("TRIBUNAL", "TRIBUNAL_ID"), QStringList{"1:1"});
    failUpdatesOf("TRIBUNAL");
    // A failed update is reported by the return value alone, whereas the member and competition
    // routines raise an EPYCException.
    EXPECT_FALSE(ArchiveTribunalRecord(conn(), 1));
    EXPECT_TRUE(dialogs.asked().isEmpty());  // without a message
}

} // namespace
} // namespace pennant::testing
