// Team files for the statistics product: the roster file read back, the
// team exporter run in the competition's folder, the mail step.
#include "CompFixture.h"

#include <competitions/CourtwiseExport.h>
#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/UserRights.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

// Sets up competition 4 with two teams in play and a withdrawn third, plus a temporary folder that
// takes all written files. Rights and global settings are shared by the whole process, so the
// constructor changes them and the destructor puts them back. The tests then run the export steps
// singly or through ExportCourtwiseTeams, and compare files, mail and questions with this data.
class CourtwiseTest : public CompTest
{
protected:
    CourtwiseTest()
    {
        // The copy has to be taken before ExportFolder is changed, as the destructor assigns it
        // back for the tests that follow.
        saved = Globals();
        Globals().ExportFolder = dir.filePath("export");
        QDir().mkpath(Globals().ExportFolder);
        // The rights are one letter per position, so fifty times T grants them all.
        // RefusalsWriteNothing turns a single position to F.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // The ladder name carries a slash, quotes, a colon and a question mark, so the folder made
        // from it must differ: U14 Boys A.
        addComp(4, {{"NAME", "Hoops"}, {"LADDER_NAME", "U/14 \"Boys\": A?"}, {"SPORT_ID", 6}});
        addCompetitor(4, 1);
        addCompetitor(4, 2);
        addCompetitor(4, 3, -1, 0, -1, {}, -1);  // withdrawn: not written
        // The Tigers alone are given an address, which leaves the Lions as the team the mail step
        // has to report.
        exec("update TEAMS set LADDER_NAME='Tigers', INTERNET='tigers@example.org' where TEAM_ID=1");
        exec("update TEAMS set LADDER_NAME='Lions' where TEAM_ID=2");
        // Registers a player, adding the person first if there is no such row. The registration
        // key is ten times the player plus the competition: player 101 in competition 4 gets 1014,
        // player 202 in competition 5 gets 2025. Keys stay distinct as long as competition numbers
        // have one digit.
        const auto player = [this](int id, const char *first, const char *last, int team, const QVariant &number,
                                   const char *active = "T", int comp = 4) {
            if (count("select count(*) from PLAYRAW where PLAYER_ID=?", {id}) == 0)
                exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME) values (?, ?, ?)", {id, first, last});
            exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, RECSTATUS) values "
                 "(?, ?, ?, ?, ?, ?, 1)",
                 {id * 10 + comp, id, team, comp, number, active});
        };
        player(101, "Ann", "Lee", 1, "7");
        player(102, "Bo", "Ng", 1, QVariant());   // no playing number: 0
        player(103, "Cy", "Ray", 1, "9", "F");    // not active: left out
        player(201, "Di", "Fox", 2, "12");
        player(202, "Ed", "Kay", 2, "5", "T", 5);  // registered in another competition
        // Team 2 is named first in the match, yet the expected roster starts with team 1, so the
        // match case also checks the order of the teams.
        insertRow("MATCHES", {{"MATCH_ID", 40}, {"COMP_ID", 4}, {"GROUPNO", -1}, {"ROUNDNO", 1}, {"TEAM_1", 2},
                              {"TEAM_2", 1}, {"RECSTATUS", 1}});
    }
    ~CourtwiseTest() override
    {
        UserRights().Clear();
        Globals() = saved;
    }
    // Gives the lines of a file for comparison. A file that can't be opened yields one marker
    // line, so a failed comparison says why. Splitting is on CR LF: a file with bare line feeds
    // would come back as a single line, and the terminator at the end adds no empty entry.
    QStringList lines(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {"<missing>"};
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
    // The message editor of the mail step: each message noted as
    // "<to>|<cc>|<subject>|<attachment>".
    CourtwiseMailEditor mailEditor()
    {
        // The function holds a pointer to the fixture and appends to its list, so it must not be
        // called after the test has ended.
        return [this](const QString &to, const QString &cc, const QString &subject, const QString &attachment) {
            mailed << QStringList{to, cc, subject, attachment}.join(QLatin1Char('|'));
        };
    }
    QStringList mailed;
    // A team exporter that writes its arguments and a team file into its working folder.
    QString fakeExporter()
    {
        const QString path = dir.filePath("teamexp.sh");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The script prints each argument with a bar behind it, quoted so that a path with spaces
        // stays one argument. Both output names are relative, so the place where they turn up
        // shows the folder the exporter was started in.
        f.write("#!/bin/sh\nprintf '%s|' \"$@\" > args.txt\necho team > Tigers.bbt\n");
        f.close();
        // Without the owner's execute bit the system would refuse to start the script. The file is
        // closed beforehand, so the text is on disk and no write handle is still open when it
        // runs.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    TGlobalState saved;
    // Built before the constructor body runs, so the paths there can use it. The folder and its
    // contents are removed together with the fixture.
    QTemporaryDir dir;
    NullWaitProgress progress;
};

TEST_F(CourtwiseTest, TheRosterHoldsTheTeamsWithTheirActivePlayers)
{
    struct Case
    {
        int matchId;
        QStringList expected;
    };
    const Case cases[] = {
        {-1,
         {"1,1,\"Tigers\",\"1\"", "1,101,\"Ann Lee\",7,\"C\"", "1,102,\"Bo Ng\",0,\"C\"", "2,2,\"Lions\",\"2\"",
          "2,201,\"Di Fox\",12,\"C\""}},
        // a match: its two teams, the players of its competition
        {40,
         {"1,1,\"Tigers\",\"1\"", "1,101,\"Ann Lee\",7,\"C\"", "1,102,\"Bo Ng\",0,\"C\"", "2,2,\"Lions\",\"2\"",
          "2,201,\"Di Fox\",12,\"C\""}},
    };
    for (const Case &c : cases) {
        // The competition is passed by reference. For match 40 it goes in as -1 and must come out
        // as 4, taken from the match. The roster writer needs that value, so the teams have to be
        // fetched first.
        int compId = c.matchId == -1 ? 4 : -1;
        const QList<TCourtwiseTeam> teams = CourtwiseTeams(conn(), c.matchId, compId);
        EXPECT_EQ(compId, 4);
        // The match number is part of the name, roster-1.txt and roster40.txt, so the second case
        // can't pass by reading the first one's file.
        const QString file = dir.filePath(QStringLiteral("roster%1.txt").arg(c.matchId));
        WriteCourtwiseRoster(conn(), teams, compId, file, progress);
        EXPECT_EQ(lines(file), c.expected) << c.matchId;
    }
}

TEST_F(CourtwiseTest, TheTeamFolderDropsCharactersFilesCannotHold)
{
    // Spaces are kept while the forbidden characters vanish without a replacement, so U/14 becomes
    // U14 and not U 14.
    EXPECT_EQ(CourtwiseTeamFolder("/data/cw", "U/14 \"Boys\": A?"), "/data/cw/U14 Boys A");
    // A slash at the end of the base folder must not be doubled. The apostrophe is dropped too.
    EXPECT_EQ(CourtwiseTeamFolder("/data/cw/", "O'Neil*<Cup>\\"), "/data/cw/ONeilCup");
}

TEST_F(CourtwiseTest, TheExportRunsTheExporterInTheCompetitionsFolderAndMailsTheTeams)
{
    const QString exporter = fakeExporter();
    exec("update IDCTRL set HOOPEXP1=?, PENNANTHOOPFOLDER=?, CCEMAIL='T', ASSOCIATIONEMAIL='office@example.org'",
         {exporter, dir.filePath("cw")});
    // Answers are queued before the export runs, each tied to words of the question it is meant
    // for.
    dialogs.answer(Button::Yes, "email the teams files").answer(Button::No, "start Courtwise now");
    CourtwiseWindows windows;
    windows.mailEditor = mailEditor();
    ExportCourtwiseTeams(conn(), -1, 4, windows);

    const QString folder = dir.filePath("cw/U14 Boys A");
    const QString roster = QDir(Globals().ExportFolder).filePath("Courtwise.txt");
    // Five lines are two teams and three players: 103 is inactive and 202 is registered elsewhere.
    EXPECT_EQ(lines(roster).size(), 5);
    // Finding args.txt in this folder proves the working directory. Its content proves the two
    // arguments: the full roster path, then /auto.
    EXPECT_EQ(lines(QDir(folder).filePath("args.txt")), QStringList{roster + "|/auto|"});
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("CWZ-Teams.zip")));
    EXPECT_EQ(mailed, QStringList{"tigers@example.org|office@example.org|Team Files for Hoops|"
                                  + QDir(folder).filePath("CWZ-Teams.zip")});
    QStringList asked;
    for (const auto &q : dialogs.asked())
        asked << q.text;
    // An assertion that stops the test, because the entries read below would be out of range in a
    // shorter list.
    ASSERT_EQ(asked.size(), 4) << asked.join("|").toStdString();
    EXPECT_TRUE(asked[0].startsWith("The team files for this competition have been created in the folder " + folder));
    EXPECT_EQ(asked[2], "The following teams do not have an email address..\nLions");
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(CourtwiseTest, RefusalsWriteNothing)
{
    // Without the export right.
    QString rights(50, QLatin1Char('T'));
    // A single right is withdrawn and the rest stay granted, so the refusal can't come from
    // another missing right.
    rights[raExport] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(rights);
    EXPECT_THROW(ExportCourtwiseTeams(conn(), -1, 4), EPYCException);
    // Without a team exporter.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // The setting is filled in but no such file was created, so a path alone doesn't count as a
    // configured exporter.
    exec("update IDCTRL set HOOPEXP1=?", {dir.filePath("missing.exe")});
    try {
        ExportCourtwiseTeams(conn(), -1, 4);
        // Without this line a call that returned normally would pass the test unnoticed.
        ADD_FAILURE() << "ran without an exporter";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(),
                  "You haven't configured Courtwise team exporter correctly. Use Preferences Setup to configure it.");
    }
    // Both refused calls share this folder, so one check at the end covers them.
    EXPECT_FALSE(QFileInfo::exists(QDir(Globals().ExportFolder).filePath("Courtwise.txt")));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(CourtwiseTest, NoTeamAddressNoMessage)
{
    exec("update TEAMS set INTERNET=null");
    int compId = 4;
    // The teams are fetched through a variable since the function may change the competition it is
    // handed.
    EmailCourtwiseTeamFiles(conn(), CourtwiseTeams(conn(), -1, compId), dir.path(), 4, mailEditor());
    EXPECT_TRUE(mailed.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text,
              "No email will be sent because no teams in the competition have a recorded email address.");
}

TEST_F(CourtwiseTest, AFailedStepIsRaisedAndTheWindowShowsItsWords)
{
    const QString exporter = fakeExporter();
    exec("update IDCTRL set HOOPEXP1=?, PENNANTHOOPFOLDER=?", {exporter, dir.filePath("cw")});
    // No product program configured: asked to start it, the export refuses.
    dialogs.answer(Button::No, "email the teams files").answer(Button::Yes, "start Courtwise now");
    const QString notConfigured = "You haven't configured Courtwise to correctly specify where the Courtwise program "
                                  "file is located.\nUse Setup --> Preferences to configure it.";
    try {
        ExportCourtwiseTeams(conn(), -1, 4);
        ADD_FAILURE() << "started without a product";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), notConfigured);
    }
    // The window that runs it shows the same words.
    dialogs.clear();
    // The earlier questions were cleared first, so the last one found below belongs to this second
    // run. The answers have to be queued again, as the first run used them.
    dialogs.answer(Button::No, "email the teams files").answer(Button::Yes, "start Courtwise now");
    // RunCommand turns the exception into an error box and returns false, so here nothing is
    // thrown to the test.
    EXPECT_FALSE(RunCommand(EveryFailureIn("the competition export"), [&] { ExportCourtwiseTeams(conn(), -1, 4); }));
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, notConfigured);
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
}

} // namespace
