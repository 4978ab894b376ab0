// Applying downloaded change files on one fixture: matching by online id,
// lookups, dates, unchanged rows, competitors, repeated sections, a failing
// line, a refused file, the last-updated stamps; and the sections that map
// online ids and carry the national configuration.
#include "MembershipSyncFixture.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "sync/SyncApply.h"

using namespace pennant;
using namespace pennant::sync;
using pennant::testing::MembershipSyncTest;

namespace {

// Applies small change files to a seeded database through ProcessSyncFile and compares the rows
// afterwards. The constructor adds clubs, members, teams and field definitions to what the base
// fixture holds; a test then passes its file as a list of lines to apply() and judges the outcome
// by value(), the returned counts and log(). Local ids (601, 701, 901) and online ids (5, 9001,
// 4001) are kept apart in range, so a mix-up of the two shows in the results. The offline import
// test goes through ImportSyncFile instead.
class SyncApplyTest : public MembershipSyncTest
{
protected:
    SyncApplyTest()
    {
        exec("insert into Clubs (Club_ID, Name, OnlineID) values (601, 'Eastern', 5)");
        exec("insert into Clubs (Club_ID, Name, OnlineID) values (602, 'Western', 6)");
        // Shares online id 5 with club 601 on purpose: a downloaded club line for 5 is expected to
        // reach 601, while a change of the online id has to reach both.
        exec("insert into Clubs (Club_ID, Name, OnlineID) values (603, 'Northern', 5)");
        exec("insert into Playraw (Player_ID, Surname, First_Name, OnlineID, NationalID, Date_of_Birth, Club_ID) "
             "values (701, 'Smith', 'Ann', 9001, 'N1', '2001-02-03', 601)");
        exec("insert into Playraw (Player_ID, Surname, First_Name, OnlineID) values (702, 'Jones', 'Bob', 9002)");
        exec("insert into Comp (Comp_ID, Name, OnlineID, Sport_ID) values (801, 'Summer Cup', 3001, 1)");
        exec("insert into Teams (Team_ID, Name, OnlineID, Club_ID) values (901, 'Eagles', 4001, 601)");
        exec("insert into Teams (Team_ID, Name, OnlineID, Club_ID) values (902, 'Hawks', 4002, 602)");
        // The same competitor is entered twice, differing in GroupNo alone, so that the mapping
        // test can tell the row in group -1, which gets the online id, from the one in group 100,
        // which must not. The number 4 is what a new competitor's 5 follows on from.
        exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo) values (801, 902, -1, 4)");
        exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo) values (801, 902, 100, 4)");
        exec("insert into MemberType (MemberTypeID, Description, OnlineID) values (31, 'Senior', 77)");
        // columns the fixture's files carry beyond the shipped set
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, IsLookup, DownloadFormula) "
             "values (2, 3, 20, 'Competition', 'Comp_ID', 'T', 'T', 'Select Comp_ID from Comp where OnlineID=:VALUE')");
        // FldDesc is the name a "##Format" line uses, FldName the column it fills. The formula
        // turns the sent online id into the local key: 77 becomes MemberTypeID 31.
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, IsLookup, DownloadFormula) "
             "values (2, 1, 21, 'MemberType', 'MemberTypeID', 'T', 'T', "
             "'Select MemberTypeID from MemberType where OnlineID=:VALUE')");
        // Without a formula or lookup the sent value itself goes into the column, here the stamp
        // that the first test expects to find unchanged.
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, IsLookup, DownloadFormula) "
             "values (2, 1, 22, 'Stamp', 'LastUpdated', 'T', 'F', null)");
        // With this formula the value is read past: the files send "X", and MiddleName stays null.
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, IsLookup, DownloadFormula) "
             "values (2, 1, 23, 'Middle', 'MiddleName', 'T', 'F', 'IGNORE')");
        // stamps as the service last saw them
        exec("update Playraw set LastUpdated='2025-01-01 10:00:00' where Player_ID in (701, 702)");
        exec("update Clubs set LastUpdated='2025-01-01 10:00:00' where Club_ID in (601, 602, 603)");
    }

    // Lines are joined by CR LF, with one more after the last. The 2 is the profile whose
    // SyncFields rows the constructor extends; under another profile those columns would not be
    // known. Repeated calls in one test write to the same file name and name the same log.
    SyncApplyResult apply(const QStringList &lines)
    {
        const QString file = folder.filePath("MemberSync.txt");
        writeFile(file, lines.join("\r\n").toUtf8() + "\r\n");
        SyncApplyOptions options;
        options.logFile = folder.filePath("synclog 1.txt");
        return ProcessSyncFile(conn(), 2, file, options);
    }
    QString log() { return QString::fromUtf8(readFile(folder.filePath("synclog 1.txt"))); }
    // The column holds local time, while the file carries UTC as fourteen digits. Both sides of a
    // comparison go through this form.
    static QString stamp(const QVariant &localTime) { return UtcStampText(localTime.toDateTime()); }
};

} // namespace

TEST_F(SyncApplyTest, MembersMatchedByOnlineIdWithTheirLookupsAndDates)
{
    // Read from the row and not written out as a constant, because 10:00 local time gives a
    // different UTC text in each time zone. Sending exactly this text is what makes the line count
    // as unchanged.
    const QString seen = stamp(value("select LastUpdated from Playraw where Player_ID=701"));
    // The names in the format line are separated by commas, here with blanks after them, while the
    // data lines are separated by tabs. The other files leave the blanks out, and both spellings
    // must be understood.
    const SyncApplyResult r = apply({
        "###Members_START###",
        "##Format: OnlineID, TimeStamp, Surname, FirstName, NationalID, Club, DateOfBirth, Stamp, Middle",
        // same stamp, same national id: passed over
        "9001\t" + seen + "\t\"Smythe\"\t\"Ann\"\t\"N1\"\t5\t2001-02-03\t\t\"X\"",
        // unknown club online id: no club; "0000-00-00" clears the date; the sent stamp is kept
        "9002\t20250101000000\t\"Jones\"\t\"Robert\"\t\"\"\t999\t0000-00-00\t20260301120000\t\"X\"",
        // a new member
        "9003\t20260301120000\t\"Brown\"\t\"Cat\"\t\"N3\"\t6\t1999-12-31\t20260301120000\t\"X\"",
        "###Members_END###",
    });
    EXPECT_EQ(r.linesFailed, 0) << log().toStdString();
    // 9002 is updated and 9003 inserted. The passed-over 9001 counts neither as written nor as
    // failed.
    EXPECT_EQ(r.linesWritten, 2);
    EXPECT_EQ(value("select Surname from Playraw where Player_ID=701").toString(), "Smith");
    EXPECT_EQ(value("select First_Name from Playraw where Player_ID=702").toString(), "Robert");
    EXPECT_FALSE(value("select Club_ID from Playraw where Player_ID=702").isValid());
    EXPECT_FALSE(value("select Date_of_Birth from Playraw where Player_ID=702").isValid());
    EXPECT_EQ(stamp(value("select LastUpdated from Playraw where Player_ID=702")), "20260301120000");
    EXPECT_FALSE(value("select MiddleName from Playraw where Player_ID=702").isValid()); // "IGNORE"
    EXPECT_EQ(value("select Club_ID from Playraw where OnlineID=9003").toInt(), 602);
    EXPECT_EQ(value("select Date_of_Birth from Playraw where OnlineID=9003").toDate(), QDate(1999, 12, 31));

    // the same stamp with another national id is applied
    (void)apply({"###Members_START###", "##Format:OnlineID,TimeStamp,Surname,NationalID",
           "9001\t" + seen + "\t\"Smythe\"\t\"N9\"", "###Members_END###"});
    // The first apply left this row alone, so the stamp in "seen" still equals its own. The
    // national id, N1 against N9, is therefore the one thing that lets the line through.
    EXPECT_EQ(value("select Surname from Playraw where Player_ID=701").toString(), "Smythe");
    EXPECT_EQ(value("select NationalID from Playraw where Player_ID=701").toString(), "N9");

    // the apply kept the stamps; another connection's update is stamped by its trigger again
    EXPECT_EQ(stamp(value("select LastUpdated from Playraw where Player_ID=702")), "20260301120000");
    {
        // A connection of its own is needed because conn() is the one that applied the file:
        // keeping the sent stamps there must not switch the trigger off for others. The commit
        // comes before the read below, which would not see the change otherwise.
        db::Connection other;
        other.open(database.params());
        db::Transaction tr(other);
        db::Query(tr, "update Playraw set Surname='Jonas' where Player_ID=702").execute();
        tr.commit();
    }
    EXPECT_NE(stamp(value("select LastUpdated from Playraw where Player_ID=702")), "20260301120000");
}

TEST_F(SyncApplyTest, LookupsWithoutLocalRowsTeamsCompetitorsAndRepeatedSections)
{
    const QString seen = stamp(value("select LastUpdated from Clubs where Club_ID=602"));
    // The order of the sections matters: the competitor line names team 4003, which exists only
    // once the Teams section has inserted it. Clubs appears a second time at the end to show that
    // the later section wins.
    const SyncApplyResult r = apply({
        "###Clubs_START###",
        "##Format:OnlineID,TimeStamp,Name",
        "6\t" + seen + "\t\"Renamed\"",      // unchanged since the service's stamp: passed over
        "5\t20250101000000\t\"Eastern FC\"", // the first club with online id 5
        "###Clubs_END###",
        "###Teams_START###",
        "##Format:OnlineID,Name,Club,Competition",
        "4001\t\"Eagles\"\t6\t424242",       // unknown competition: 0, not null
        "4003\t\"Falcons\"\t5\t3001",        // a new team takes its name as ladder name
        "###Teams_END###",
        "###MemberFinancials_START###",     // members' rows too, by online id
        "##Format:OnlineID,Paid,DueDate",
        "9002\t12.5\t2026-04-30",
        "###MemberFinancials_END###",
        "###Competitors_START###",
        "##Format:OnlineID,TeamOnlineID,CompOnlineID",
        "5001\t4003\t3001",
        "###Competitors_END###",
        "###Clubs_START###",
        "##Format:OnlineID,Name",
        "5\t\"Eastern United\"",             // a section twice: applied in file order
        "###Clubs_END###",
    });
    EXPECT_EQ(r.linesFailed, 0) << log().toStdString();
    // Would be "Renamed" if the line with the row's own stamp had been applied.
    EXPECT_EQ(value("select Name from Clubs where Club_ID=602").toString(), "Western");
    EXPECT_EQ(value("select Paid from Playraw where Player_ID=702").toDouble(), 12.5);
    EXPECT_EQ(value("select Due_Date from Playraw where Player_ID=702").toDate(), QDate(2026, 4, 30));
    // The first Clubs section writes "Eastern FC" and the second replaces it. The second has no
    // TimeStamp column, so there is no stamp by which its line could be passed over.
    EXPECT_EQ(value("select Name from Clubs where Club_ID=601").toString(), "Eastern United");
    EXPECT_EQ(value("select Club_ID from Teams where Team_ID=901").toInt(), 602);
    // Compared as a QVariant because toInt() also gives 0 for a null, and the difference between 0
    // and null is the point of this check.
    EXPECT_EQ(value("select Comp_ID from Teams where Team_ID=901"), QVariant(0));
    const int falcons = value("select Team_ID from Teams where OnlineID=4003").toInt();
    // toInt() gives 0 when the team is missing. Without this check, a missing team and a
    // competitor id of 0 would agree further down.
    EXPECT_GT(falcons, 0);
    EXPECT_EQ(value("select Ladder_Name from Teams where OnlineID=4003").toString(), "Falcons");
    EXPECT_EQ(value("select Comp_ID from Teams where OnlineID=4003").toInt(), 801);
    // The file names no group or number: a new competitor goes into group -1 and is numbered after
    // the 4 that the fixture uses.
    EXPECT_EQ(value("select GroupNo from Competitors where OnlineID=5001").toInt(), -1);
    // The file sends the team's online id 4003; the row must hold the local Team_ID it stands for.
    EXPECT_EQ(value("select CompetitorID from Competitors where OnlineID=5001").toInt(), falcons);
    EXPECT_EQ(value("select CompetitorNo from Competitors where OnlineID=5001").toInt(), 5);
}

TEST_F(SyncApplyTest, AFailingLineIsRolledBackAndLoggedTheRestCommitsOnce)
{
    // The failing line comes first, so the test also shows that the section carries on after it.
    // Eighty characters overrun the Surname column, which makes the database refuse the update.
    const SyncApplyResult r = apply({
        "###Members_START###",
        "##Format:OnlineID,Surname,MemberType",
        "9001\t\"" + QString(80, 'x') + "\"\t0", // longer than the column
        "9002\t\"Jonas\"\t77",                   // a member type change applies the member's package
        "###Members_END###",
    });
    EXPECT_EQ(r.linesFailed, 1);
    EXPECT_EQ(r.linesWritten, 1);
    // The rollback covers the failing line alone: Smith is back as before, while the change to 702
    // below is kept.
    EXPECT_EQ(value("select Surname from Playraw where Player_ID=701").toString(), "Smith");
    EXPECT_EQ(value("select Surname from Playraw where Player_ID=702").toString(), "Jonas");
    EXPECT_EQ(value("select MemberTypeID from Playraw where Player_ID=702").toInt(), 31);
    // Holds local Player_IDs, so 702 and not 9002, and leaves out the member whose line failed.
    EXPECT_EQ(r.updatedMembers, QList<int>{702});
    // The log quotes the refused line as it came, tab and quotes included, so that it can be found
    // in the file.
    EXPECT_TRUE(log().contains("9001\t\"xxx")) << log().toStdString();
    EXPECT_TRUE(log().contains("Processing section Members..."));
}

TEST_F(SyncApplyTest, ALineLongerThanItsFormatRefusesTheWholeFile)
{
    // The faulty line stands in the last section, behind a mapping and a club line that are valid
    // by themselves. They must not have been applied either, so the whole file has to be checked
    // before the first write.
    try {
        (void)apply({
            "###Changes_START###", "S701\t123\tmembers", "###Changes_END###",
            "###Clubs_START###", "##Format:OnlineID,Name", "5\t\"Written?\"", "###Clubs_END###",
            "###Members_START###", "##Format:OnlineID,Surname", "9002\t\"Jonas\"\tsurplus", "###Members_END###",
        });
        // Reached when no exception came. FAIL ends the test here, since the checks below mean
        // nothing once the file has been applied.
        FAIL() << "the file was applied";
    } catch (const SyncFileRefused &e) {
        EXPECT_TRUE(e.text.contains("line 2 of section Members")) << e.text.toStdString();
    }
    // One check for each section of the file: the club keeps its name, member 701 its online id
    // 9001 instead of 123, and member 702 its surname.
    EXPECT_EQ(value("select Name from Clubs where Club_ID=601").toString(), "Eastern");
    EXPECT_EQ(value("select OnlineID from Playraw where Player_ID=701").toLongLong(), 9001);
    EXPECT_EQ(value("select Surname from Playraw where Player_ID=702").toString(), "Jones");
}

TEST_F(SyncApplyTest, OnlineIdMappingAndNationalConfiguration)
{
    // The setting is put to 1 both in memory and in the table. The file sends 3, and the table is
    // expected to hold 1 afterwards.
    Globals().Idctrl.UseClearances = 1;
    exec("update IDCtrl set UseClearances=1");
    // All three permissions start at F, so a T found later can only come from the file.
    exec("update Codes set AllowAdd='F', AllowEdit='F', AllowDelete='F' where CodeType in (-13, -14, -56)");
    (void)apply({
        "###Changes_START###",
        "S701\t555\tmembers",          // assign: the member's online id
        "S902_801\t777\tcompetitors",  // a competitor's key: competitor id _ competition id, pool rows only
        "5\t7\tclubs",                 // change: every club with online id 5 gets 7
        "S1' or '1'='1\t888\tcompetitors", // a key that is text does nothing
        "Sabc\t999\tmembers",
        "6\t8\tClubs",                 // the area name as stored does not match
        "###Changes_END###",
        "###NatConfig_START###",
        "NatConfigName: Northern League ",
        "UseClearances:3",
        "###NatConfig_END###",
        "###NatConfigDefCodes_START###",
        "-13",
        "-14\t1\t0",
        "-56\t1\t1",
        "###NatConfigDefCodes_END###",
        "###NatConfigCompulsory_START###",
        "surname",
        "NoSuchField",
        "Email",
        "###NatConfigCompulsory_END###",
    });
    // The S marks a local key: S701 means Player_ID 701. Without it the first field is the old
    // online id, as in the line that turns 5 into 7.
    EXPECT_EQ(value("select OnlineID from Playraw where Player_ID=701").toLongLong(), 555);
    EXPECT_EQ(value("select OnlineID from Competitors where CompID=801 and GroupNo=-1").toLongLong(), 777);
    EXPECT_FALSE(value("select OnlineID from Competitors where CompID=801 and GroupNo=100").isValid());
    // Clubs 601 and 603 both had online id 5.
    EXPECT_EQ(value("select count(*) from Clubs where OnlineID=7").toInt(), 2);
    // The line for 6 names the area "Clubs", not "clubs". Names are matched by case here, so club
    // 602 keeps its 6.
    EXPECT_EQ(value("select OnlineID from Clubs where Club_ID=602").toLongLong(), 6);
    // Neither of the two text keys is a number, so they map nothing: no competitor holds 888 and
    // no member holds 999.
    EXPECT_EQ(value("select count(*) from Competitors where OnlineID=888").toInt(), 0);
    EXPECT_EQ(value("select count(*) from Playraw where OnlineID=999").toInt(), 0);
    // The blanks around the name in the file are trimmed.
    EXPECT_EQ(value("select CustomName from CustomFields where FieldID=0").toString(), "Northern League");
    EXPECT_EQ(value("select UseClearances from IDCtrl").toInt(), 1);
    // The three flags are joined into one text so that one query covers all rows of a type. T
    // sorts after F, so a minimum of TTT means that every row is TTT, and a maximum of FFF that
    // every row is FFF. A type sent without numbers ends with everything allowed, "1 0" leaves
    // just AllowAdd, and "1 1" leaves nothing.
    EXPECT_EQ(value("select min(AllowAdd || AllowEdit || AllowDelete) from Codes where CodeType=-13").toString(), "TTT");
    EXPECT_EQ(value("select min(AllowAdd || AllowEdit || AllowDelete) from Codes where CodeType=-14").toString(), "TFF");
    EXPECT_EQ(value("select max(AllowAdd || AllowEdit || AllowDelete) from Codes where CodeType=-56").toString(), "FFF");
    // One entry for each line sent, ended by CR LF: "surname" takes the stored spelling, the
    // unknown name leaves an empty entry in its place, and "Email" is stored as "Internet".
    EXPECT_EQ(value("select MemberFields from IDCtrl").toString(), "Surname\r\n\r\nInternet\r\n");
}

TEST_F(SyncApplyTest, OfflineImportOfAFile)
{
    // a missing file is refused by name
    try {
        ImportSyncFile(conn(), folder.filePath("missing.txt"), 2);
        // Records the failure without leaving the test, unlike FAIL, so the import below is still
        // tried.
        ADD_FAILURE() << "a missing file is refused";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "The import sync file " + folder.filePath("missing.txt") + " does not exist");
    }
    EXPECT_TRUE(dialogs.asked().isEmpty()); // the window shows it

    const QString file = folder.filePath("offline.txt");
    writeFile(file, "###Clubs_START###\r\n##Format:OnlineID,Name\r\n6\t\"Western FC\"\r\n###Clubs_END###\r\n");
    // The answer has to be queued before the import starts, because the question comes up during
    // the call. That nothing is pending afterwards proves it was asked.
    dialogs.answer(ui::Button::No, "view the import log");
    ImportSyncFile(conn(), file, 2);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(value("select Name from Clubs where Club_ID=602").toString(), "Western FC");
    // The log lies beside the imported file: "offline.txt" loses its suffix and gains " import
    // log.txt".
    EXPECT_EQ(ImportLogFileName(file), folder.filePath("offline import log.txt"));
    EXPECT_TRUE(readFile(folder.filePath("offline import log.txt")).contains("Processing section Clubs..."));
}
