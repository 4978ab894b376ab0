// The 3x3 event document against a golden file, its change limit, and the
// platform's answer stored back: ids, new teams, rounds, athletes, and the
// replies that must change nothing.
#include "SyncFixture.h"

#include "sync/LiveScoringText.h"
#include "sync/SyncEncoders.h"
#include "sync/Tavrix3on3Download.h"
#include "sync/Tavrix3on3Upload.h"

#include <QRegularExpression>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sync;

namespace {

// Seeds one tour with a flagged competition (70) and an unflagged one (71), then gives the tests
// helpers to build the upload document and to feed a reply to the download. The ids, names and
// dates seeded here come back in the replies and expectations below and in the golden file, so
// changing a row means changing those too.
class Tavrix3on3Test : public pennant::testing::SyncTest
{
protected:
    Tavrix3on3Test()
    {
        Globals().CurrentLocationDescription = "Eastern Association";
        Globals().InterfaceLanguage = "EN";
        // The tour already has a platform id, T-2. A reply with an unusable tour code must leave
        // exactly this value in place.
        exec("insert into Tour (TourID, Name, StartDate, EndDate, Status, TavrixID) "
             "values (2, 'World Tour', '2019-10-01', '2020-03-01', 'Open', 'T-2')");
        exec("insert into League (ID, Name, TourID, Address1, Suburb, State, PostCode, Country, URL, LevelName, "
             "RegistrationStartDate, RegistrationEndDate) values (7, 'Summer 3x3', 2, '1 Court St', 'Northfield', "
             "'NS', '2600', 'Australia', 'http://3x3.example', 'Level 1', '2019-09-01', '2019-10-01')");
        // League 8 and its competition 71, flagged 'F', are the counterpart to 7 and 70: they must
        // not turn up in the id lists, which are expected to be (70) and (7).
        exec("insert into League (ID, Name) values (8, 'Not flagged')");
        // DIV-70 is an id from an earlier exchange that a reply may replace. CategoryTavrixID
        // stays null here, because one competition row holds two platform ids, its division's and
        // its category's.
        exec("insert into Comp (Comp_ID, Name, League_ID, Uploadto3x3, CompStyle, Sex, CompAgeLevel, RegistrationType, "
             "Fee, FeeCurrency, Prize, TeamLimit, Min_Age, Max_Age, Start_Date, Status, TavrixID, Recstatus) values "
             "(70, 'Women U18', 7, 'T', 1, 'Women', 'J', 'open', 12.5, 'AUD', 'Cup', 16, 14, 18, '2019-11-01', "
             "'Open', 'DIV-70', 1)");
        exec("insert into Comp (Comp_ID, Name, League_ID, Uploadto3x3, Recstatus) values (71, 'Other', 8, 'F', 1)");
        exec("insert into Grounds (Ground_ID, Name, VenueName, Suburb, State, Address1, PostCode, TavrixID, LastUpdated) "
             "values (60, 'Hall', 'Town Hall', 'Northfield', 'NS', '3 Hall Rd', '2601', 'C-60', '2019-01-01')");
        exec("insert into Grounds (Ground_ID, Name, VenueName) values (61, 'New Court', 'New Court')");
        // The competitor number is the team id less 80, so 81 and 82 become 1 and 2 and the next
        // free number is 3. The new team of the reply test relies on that.
        for (auto [id, name] : {std::pair{81, "Hoopers"}, std::pair{82, "Dunkers"}}) {
            exec("insert into Teams (Team_ID, Name, Club_ID, Recstatus) values (?, ?, 1, 1)", {id, name});
            exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, Recstatus) values (70, ?, 1, ?, 1)",
                 {id, id - 80});
        }
        exec("insert into CompGroups (CompID, GroupNo, GroupName) values (70, 1, 'Pool A')");
        // The finals group. Its round has the abbreviation QF, by which a reply's round of level
        // L8 has to find it.
        exec("insert into CompGroups (CompID, GroupNo, GroupName) values (70, 1001, 'Finals')");
        exec("insert into RoundDesc (CompID, GroupNo, RoundNo, Abbrev, RoundName) values (70, 1001, 1, 'QF', 'Quarter')");
        // The pool round has no abbreviation but has an id, RR-9, so a stored reply must show it
        // replaced and not merely filled in.
        exec("insert into RoundDesc (CompID, GroupNo, RoundNo, RoundName, TavrixID) values (70, 1, 1, 'Round 1', 'RR-9')");
        // All games are team 81 against 82 on court 60 from 10:00 to 10:20; the arguments vary
        // group, round, date, outcome and scores. Played and forfeit are the texts 'T' and 'F', in
        // that order.
        const auto game = [this](int id, int group, int round, const char *date, int winner, const char *played,
                                 const char *forfeit, int s1, int s2) {
            exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Match_Time, "
                 "EndTime, Ground_ID, Winner, Played, Forfeit, Team_1_Score, Team_2_Score, Recstatus) "
                 "values (?, 70, ?, ?, 81, 82, ?, '10:00', '10:20', 60, ?, ?, ?, ?, ?, 1)",
                 {id, group, round, QString(date), winner, QString(played), QString(forfeit), s1, s2});
        };
        game(901, 1, 1, "2019-11-03", 0, "T", "F", 15, 15);     // a draw
        game(902, 1, 2, "2020-01-20", 81, "T", "T", 20, 0);     // forfeited, team 1 wins
        game(903, 1001, 1, "2020-01-25", 0, "F", "F", 0, 0);    // to be played
        // Member 501 has no platform id yet and is registered for team 81. The stored birth date
        // is valid, so the reply test can tell when it is overwritten.
        exec("insert into Playraw (Player_ID, First_Name, Surname, Sex, Date_of_Birth, Height) "
             "values (501, 'Ana', 'Lima', 'F', '2001-02-03', 181)");
        // Member 502 is known to the platform, and both this row and registration 9002 were last
        // changed in 2019, before the date that document() passes. That is what lets a limited
        // document leave 502 out.
        exec("insert into Playraw (Player_ID, First_Name, Surname, Sex, TavrixID, LastUpdated) "
             "values (502, 'Bea', 'Known', 'F', 'X502', '2019-01-01')");
        exec("insert into Playraw (Player_ID, First_Name, Surname, Sex) values (503, 'Cat', 'Gone', 'F')");
        // Member 504 has a platform id but no registration at all, so the upload has no reason to
        // name it and a reply that does must not alter it.
        exec("insert into Playraw (Player_ID, First_Name, Surname, Sex, TavrixID) values (504, 'Dee', 'Foreign', 'F', 'F504')");
        exec("insert into RegPlay (RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Recstatus) values (9001, 501, 81, 70, '4', 1)");
        exec("insert into RegPlay (RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Recstatus, LastUpdated) "
             "values (9002, 502, 82, 70, '5', 1, '2019-01-01')");
        // The registration itself has a Recstatus of -1, while the member's own row is an ordinary
        // one.
        exec("insert into RegPlay (RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Recstatus) values (9003, 503, 82, 70, '6', -1)");
        exec("insert into GamePlayers (MatchID, PlayerID, TeamID, PlayNo, Started) values (901, 501, 81, '4', 'T')");
    }

    // Builds the upload document with fixed moments of 2020, so that its content does not depend
    // on the day of the run. With full set to false the change limit applies; with true, unchanged
    // records are sent as well.
    QString document(bool full, const QString &password = "pass")
    {
        TTavrix3on3Upload upload(conn(), "eastern", QDateTime(QDate(2020, 6, 1), QTime(0, 0)), password, full,
                                 QDateTime(QDate(2020, 7, 1), QTime(12, 0)));
        // the stamp's time and the offset follow the computer's zone
        QString text = upload.Document;
        // The leading space keeps the pattern to an attribute named exactly Time, so one such as
        // StartTime is left alone. The replacement covers each match in the text, not just the
        // stamp, and the golden file has to hold the same placeholders.
        text.replace(QRegularExpression(" Time=\"\\d{6}\""), " Time=\"hhnnss\"");
        text.replace(QRegularExpression(" Date=\"\\d{8}\""), " Date=\"yyyymmdd\"");
        // Either sign becomes a plus: UTC-05:30 and UTC+10:00 both turn into UTC+hh:nn.
        text.replace(QRegularExpression("TimeZone=\"UTC[+-]\\d\\d:\\d\\d\""), "TimeZone=\"UTC+hh:nn\"");
        return text;
    }

    // Writes the reply to the same reply.xml each time, truncating the previous one. The file is
    // closed when f goes out of scope, so the caller gets the path of a complete file. EXPECT is
    // used because ASSERT cannot return from a function that has a result.
    QString replyFile(const QByteArray &content)
    {
        const QString path = exportFile("reply.xml");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
    // Runs a reply through a fresh download object, so nothing carries over between calls except
    // the database and the files. Both file names must be set before ReadLists, which reads the
    // one and logs to the other. Its exceptions pass through to the test.
    Tavrix3on3DownloadResult apply(const QByteArray &content)
    {
        TTavrix3on3Download download;
        download.FileName(replyFile(content));
        download.LogFileName(exportFile("download.log"));
        return download.ReadLists(conn());
    }
    // Every federation id and the member and team rows, as one text.
    QString snapshot()
    {
        // Joining a null to text gives null in SQL, and list() leaves nulls out. Without Coalesce
        // a row that has no id would vanish from the snapshot; with '-' it still counts, so an
        // added or removed row shows as well as a changed id.
        QString all;
        for (const char *sql : {"select list(Player_ID || ':' || Coalesce(TavrixID,'') || ':' || Coalesce(First_Name,'') "
                                "|| ':' || Coalesce(cast(Date_of_Birth as varchar(20)),'') || ':' || Recstatus, ',') from Playraw",
                                "select list(Team_ID || ':' || Coalesce(TavrixID,'') || ':' || Coalesce(Name,''), ',') from Teams",
                                "select list(CompetitorID || ':' || GroupNo, ',') from Competitors",
                                "select list(RegPlay_ID || ':' || Coalesce(TavrixID,''), ',') from RegPlay",
                                "select list(Coalesce(TavrixID,'-'), ',') from Matches",
                                "select list(Coalesce(TavrixID,'-'), ',') from RoundDesc",
                                "select list(Coalesce(TavrixID,'-') || Coalesce(CategoryTavrixID,'-'), ',') from Comp",
                                "select list(Coalesce(TavrixID,'-'), ',') from Grounds"})
            all += value(sql).toString() + "\n";
        return all;
    }
};

} // namespace

TEST_F(Tavrix3on3Test, DocumentMatchesTheGoldenFile)
{
    // The text is written out before it is compared, so a mismatch leaves a file to set beside the
    // golden one. The comparison itself uses the string in memory, not that file.
    const QString actual = document(false);
    QFile out(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/tavrix3on3_upload.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(actual.toUtf8());
    QFile golden(QStringLiteral(PLAYTRACE_GOLDEN_DIR "/tavrix3on3_upload.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(actual, QString::fromUtf8(golden.readAll())) << "compare " PLAYTRACE_ACTUAL_DIR "/tavrix3on3_upload.xml";
}

TEST_F(Tavrix3on3Test, DigestIdListsAndTheChangeLimit)
{
    // The lists have the bracketed form of an SQL "in" clause. With nothing flagged they become
    // (-1), as checked below, since an empty pair of brackets would not be valid there.
    EXPECT_EQ(TTavrix3on3Upload::CompetitionIDList(conn()), "(70)");
    EXPECT_EQ(TTavrix3on3Upload::TournamentIDList(conn()), "(7)");
    const QString limited = document(false);
    // The password goes out as its MD5 digest in lower case; toLower() makes the check independent
    // of the case MD5Text uses.
    EXPECT_TRUE(limited.contains(" Password=\"" + MD5Text("pass").toLower() + "\""));
    EXPECT_FALSE(limited.contains("Code=\"502\" Status=\"Accred\"")) << "unchanged and known to the platform";
    // The same data with full set: the change limit no longer holds 502 back.
    EXPECT_TRUE(document(true).contains("Code=\"502\" Status=\"Accred\""));
    // An empty password gives an empty attribute, not the digest of an empty text.
    EXPECT_TRUE(document(true, "").contains(" Password=\"\""));

    // Takes the flag from all competitions, so the documents built from here on have nothing to
    // send but the tour.
    exec("update Comp set Uploadto3x3='F'");
    EXPECT_EQ(TTavrix3on3Upload::CompetitionIDList(conn()), "(-1)");
    EXPECT_EQ(TTavrix3on3Upload::TournamentIDList(conn()), "(-1)");
    const QString none = document(false);
    EXPECT_TRUE(none.contains("<AthleteList/>"));
    EXPECT_TRUE(none.contains("<TournamentList/>"));
    // The tour is sent even when no competition is flagged, while the athlete and tournament lists
    // stay as empty elements.
    EXPECT_TRUE(none.contains("<Tour ImportType=\"UPDATE\" Code=\"2\""));
    // the body carries the document form-encoded, and its log copy no digest
    EXPECT_TRUE(Tavrix3on3SetBody(none).startsWith("data=<?xml"));
    // This document was built with the default password "pass", so its digest is the one the
    // masked copy must not show.
    EXPECT_FALSE(MaskedLiveText(none).contains(MD5Text("pass").toLower()));
}

TEST_F(Tavrix3on3Test, SeasonFollowsTheTournamentsDates)
{
    // Two different years are joined by a slash, equal years are given once, and a single known
    // date gives its own year. 20190303 to 20200120 becomes 2019/2020, but to 20191120 just 2019.
    // Without either date the season is empty.
    const struct {
        const char *start, *end, *season;
    } cases[] = {{"20190303", "20200120", "2019/2020"}, {"20190303", "20191120", "2019"},
                 {"", "20200120", "2020"},           {"20190303", "", "2019"},
                 {"", "", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TTavrix3on3Upload::SeasonText(c.start, c.end), QString(c.season)) << c.start << " " << c.end;
    // 30 December 1899 is day zero of the date type and stands for "no date", so it must be
    // written as an empty value and not as 18991230.
    EXPECT_EQ(TTavrix3on3Upload::FormatXmlDate(QDate(1899, 12, 30)), "");
    // The import type follows the record status: 0 and -1 both ask the platform to delete, while a
    // positive status such as 2 asks for an update.
    EXPECT_EQ(TTavrix3on3Upload::ImportTypeFor(0), "DELETE");
    EXPECT_EQ(TTavrix3on3Upload::ImportTypeFor(-1), "DELETE");
    EXPECT_EQ(TTavrix3on3Upload::ImportTypeFor(2), "UPDATE");
}

TEST_F(Tavrix3on3Test, ReplyStoresTheIdsItCarries)
{
    // The codes pick the cases. 501, 502, 60, 70, 81 and 901 are seeded rows, -1 asks for a new
    // record, 504 was not part of the upload, 999 and 7777 match no row, and game 902 comes
    // without an id. TM-NEW appears twice, so its second entry must find the team made by the
    // first.
    const QByteArray reply = R"(<?xml version="1.0" encoding="utf-8"?>
<ImportData>
 <AthleteList>
  <Athlete ImportType="UPDATE" Code="501" Tavrix_ID="A-501" GivenName="Ana" FamilyName="Lima" Gender="F"
           BirthDate="20011301" Nationality="AUS" Country="AUS" City="Northfield"/>
  <Athlete ImportType="DELETE" Code="502" Tavrix_ID="X502" GivenName="Bea" FamilyName="Known" Gender="F"/>
  <Athlete Code="504" Tavrix_ID="A-504" GivenName="Evil" FamilyName="Rename" BirthDate="19900101"/>
  <Athlete Code="-1" Tavrix_ID="A-NEW" GivenName="New" FamilyName="Player" BirthDate="20050607"/>
 </AthleteList>
 <CourtList><Court Code="60" Tavrix_ID="C-60b"/><Court Code="999" Tavrix_ID="C-999"/></CourtList>
 <TourList/>
 <TournamentList>
  <Tournament Code="7" Name="Summer 3x3" Tavrix_ID="L-7" Status="Official" LevelName="Level 2">
   <Category Code="70" Name="Women U18" Tavrix_ID="CAT-70" LevelName="Level 2">
    <Division Tavrix_ID="DIV-70b">
     <TeamList>
      <Team Code="81" Tavrix_ID="TM-81" Name="Hoopers"/>
      <Team Code="-1" Tavrix_ID="TM-NEW" Name="Brand New Three Point Shooters">
       <TeamMembers>
        <Athlete Code="501" Tavrix_ID="R-501"/>
        <Athlete Code="-1" Tavrix_ID="NOBODY"/>
        <Athlete Code="7777" Tavrix_ID=""/>
       </TeamMembers>
      </Team>
      <Team Code="-1" Tavrix_ID="TM-NEW" Name="Brand New Three Point Shooters"/>
     </TeamList>
     <Round Level="RR" Tavrix_ID="RR-1"><Group Code="1" Tavrix_ID="G-1"><Game Code="901" Tavrix_ID="GM-901"/>
       <Game Code="0" Tavrix_ID="GM-0"/><Game Code="902"/></Group></Round>
     <Round Level="L8" Tavrix_ID="QF-1"><Group Code="1001" Tavrix_ID="G-1001"/></Round>
    </Division>
   </Category>
  </Tournament>
 </TournamentList>
</ImportData>)";
    const Tavrix3on3DownloadResult r = apply(reply);
    // Entries that match nothing or may not be touched are not failures; the athletes and members
    // passed over are counted in skipped, further down.
    EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join("\n").toStdString();

    // month 13: the empty date; the other values stored
    EXPECT_EQ(value("select Date_of_Birth from Playraw where Player_ID=501").toDate(), QDate(1899, 12, 30));
    // City is stored as Suburb. The columns are joined into one text, A-501 then Northfield then
    // 1, and a null in one of them would make the whole text null and fail the check.
    EXPECT_EQ(value("select TavrixID || Suburb || Recstatus from Playraw where Player_ID=501").toString(),
              "A-501Northfield1");
    // no birth date: the old one stays, the rest is stored
    EXPECT_EQ(value("select Recstatus from Playraw where Player_ID=502").toInt(), -1);
    // a member the upload never named keeps what it had
    EXPECT_EQ(value("select First_Name || TavrixID from Playraw where Player_ID=504").toString(), "DeeF504");
    // Code -1 makes a new member who takes the platform id of the reply; the count also shows that
    // it is made once.
    EXPECT_EQ(value("select count(*) from Playraw where TavrixID='A-NEW' and First_Name='New'").toInt(), 1);

    // The old C-60 is replaced. Court 999 has no row and counts as neither failed nor skipped.
    EXPECT_EQ(value("select TavrixID from Grounds where Ground_ID=60").toString(), "C-60b");
    EXPECT_EQ(value("select TavrixID || Status || LevelName from League where ID=7").toString(), "L-7OfficialLevel 2");
    // The division's id goes to TavrixID and the category's to CategoryTavrixID, both on the row
    // of competition 70.
    EXPECT_EQ(value("select TavrixID || CategoryTavrixID from Comp where Comp_ID=70").toString(), "DIV-70bCAT-70");
    EXPECT_EQ(value("select TavrixID from Teams where Team_ID=81").toString(), "TM-81");

    // the new team: made once, with no club, entered once in group -1 after the others
    EXPECT_EQ(value("select count(*) from Teams where TavrixID='TM-NEW'").toInt(), 1);
    // The new team's own id is given out by the program, so the test looks it up by the platform
    // id before checking the rows that hang on it.
    const int newTeam = value("select Team_ID from Teams where TavrixID='TM-NEW'").toInt();
    // The nickname is the name cut to 20 characters: "Brand New Three Poin".
    EXPECT_EQ(value("select Club_ID || ':' || Nickname from Teams where Team_ID=?", {newTeam}).toString(),
              "-1:Brand New Three Poin");
    // One entry in the list means one row, although the team came twice. Its number 3 follows the
    // seeded 1 and 2.
    EXPECT_EQ(value("select list(GroupNo || '/' || CompetitorNo) from Competitors where CompetitorID=? and CompID=70",
                    {newTeam})
                  .toString(),
              "-1/3");
    // its registrations: the known member only
    EXPECT_EQ(value("select list(Player_ID || ':' || TavrixID) from RegPlay where Team_ID=?", {newTeam}).toString(),
              "501:R-501");
    EXPECT_EQ(r.skipped.size(), 3) << r.skipped.join("\n").toStdString(); // the foreign athlete, two members

    // Level RR with group code 1 finds the pool round, whose RR-9 is overwritten.
    EXPECT_EQ(value("select TavrixID from RoundDesc where CompID=70 and GroupNo=1").toString(), "RR-1");
    // L8 is the platform's level for the round stored here as QF, so the reply has to be
    // translated back before the row can be found.
    EXPECT_EQ(value("select TavrixID from RoundDesc where CompID=70 and GroupNo=1001 and Abbrev='QF'").toString(),
              "QF-1");
    EXPECT_EQ(value("select list(GroupNo || '=' || TavrixID) from CompGroups where CompID=70").toString(),
              "1=G-1,1001=G-1001");
    // Code 0 matches no match, and 902 came without an id, so just 901 gets one.
    EXPECT_EQ(value("select list(Match_ID || '=' || Coalesce(TavrixID,'-')) from Matches").toString(),
              "901=GM-901,902=-,903=-");
    const QByteArray log = readFile(exportFile("download.log"));
    for (const char *line : {"Processing Athlete data..", "Updating existing athlete Ana Lima",
                             "Adding new athlete New Player", "Processing Tournament data for Summer 3x3",
                             "Processing Category data for Women U18"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(Tavrix3on3Test, HostileOrBrokenRepliesWriteNothing)
{
    // The state before the first reply is the measure for all four; a change made by one of them
    // would also show after the later ones.
    const QString before = snapshot();
    // An error document that is well formed but has another root, a reply cut off after a complete
    // athlete, plain text, and nothing at all. The second matters most: storing entries while
    // still reading would already have changed member 501 before the break was noticed.
    const char *const replies[] = {
        "<Error>Invalid login</Error>",
        "<ImportData><AthleteList><Athlete Code=\"501\" Tavrix_ID=\"A\" BirthDate=\"20010101\"/>",  // cut off
        "RESPONSE:VALID",
        "",
    };
    for (const char *reply : replies) {
        EXPECT_THROW(apply(reply), LiveReplyError) << reply;
        EXPECT_EQ(snapshot(), before) << reply;
    }
    // A reply file that does not exist ends in the same exception type as an unreadable one, so a
    // caller has one error to handle.
    TTavrix3on3Download missing;
    missing.FileName(exportFile("no such reply.xml"));
    EXPECT_THROW(missing.ReadLists(conn()), LiveReplyError);

    // values that try to break the statements are stored as text and change nothing else
    const Tavrix3on3DownloadResult r = apply(R"(<ImportData><CourtList>
        <Court Code="60" Tavrix_ID="x'; delete from Grounds; --"/></CourtList>
        <TourList><Tour Code="2 or 1=1" Tavrix_ID="T-X"/></TourList></ImportData>)");
    EXPECT_TRUE(r.failed.isEmpty());
    // Both courts are still there, so the quote and the statement inside the id were taken as text
    // and not run.
    EXPECT_EQ(value("select count(*) from Grounds where Ground_ID in (60,61)").toInt(), 2);
    EXPECT_EQ(value("select TavrixID from Grounds where Ground_ID=60").toString(), "x'; delete from Grounds; --");
    // A code of "2 or 1=1" is not a number and selects no tour: tour 2 keeps its id, and the entry
    // is not reported as a failure.
    EXPECT_EQ(value("select TavrixID from Tour where TourID=2").toString(), "T-2");
}

TEST_F(Tavrix3on3Test, ARecordThatFailsIsRolledBackAloneAndReported)
{
    // a name longer than the column fails that team's save only
    const QByteArray reply = "<ImportData><TournamentList><Tournament Code=\"7\" Name=\"S\" Tavrix_ID=\"L-7\">"
                             "<Category Code=\"70\" Tavrix_ID=\"CAT-70\"><Division Tavrix_ID=\"D\"><TeamList>"
                             "<Team Code=\"81\" Tavrix_ID=\"TM-81\" Name=\"" +
                             QByteArray(80, 'N') +
                             "\"/><Team Code=\"82\" Tavrix_ID=\"TM-82\" Name=\"Dunkers\"/>"
                             "</TeamList></Division></Category></Tournament></TournamentList></ImportData>";
    const Tavrix3on3DownloadResult r = apply(reply);
    // ASSERT and not EXPECT, because the next line reads the first entry of the list.
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_TRUE(r.failed[0].startsWith("Could not save team")) << r.failed[0].toStdString();
    // The id TM-81 was valid in itself but belongs to the same save as the overlong name of 80
    // characters, so it must not stay behind alone.
    EXPECT_EQ(value("select Coalesce(TavrixID,'-') from Teams where Team_ID=81").toString(), "-");
    // Team 82 comes after the failed one and is still saved, and so is the id of the tournament
    // around them.
    EXPECT_EQ(value("select TavrixID from Teams where Team_ID=82").toString(), "TM-82");
    EXPECT_EQ(value("select TavrixID from League where ID=7").toString(), "L-7");
    EXPECT_TRUE(readFile(exportFile("download.log")).contains("Could not save team"));
}
