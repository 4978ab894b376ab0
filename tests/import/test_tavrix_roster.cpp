// The federation's roster import over a real database: teams found or made,
// entrants, members found, updated or made, registrations; a second run
// making nothing new; a failing line alone undone; fatal conditions keeping
// the database as it was.
#include "ImportFixture.h"

#include <import/TavrixRoster.h>

#include "core/ErrorBox.h"

#include <QDir>

using namespace pennant;
using namespace pennant::import;
using namespace pennant::testing;

// Runs the roster import on a prepared database and judges it by two things: the log it writes and
// text snapshots of the tables it can change. The constructor shapes the seeded rows so that each
// way of finding a member has a candidate. A test takes a snapshot with tables(), calls run() with
// a roster text, then compares the returned log lines and a fresh snapshot. The dialog script and
// the list of opened logs are shared state, cleared before a run so that their counts belong to
// that run alone.
class TavrixRosterTest : public ImportTest
{
protected:
    TavrixRosterTest()
    {
        // The season must carry the name on the roster's context line, "season 2024", and the
        // competition must point at it, or the import ends at its competition lookup.
        exec("insert into SEASONS (SEASON_ID, SEASONNAME) values (900, 'Season 2024')");
        exec("update COMP set SEASON_ID_NEW=900, ABBREVIATION='BBL', SEX='Women' where COMP_ID=?", {Comp});
        exec("update PLAYRAW set EXTRAID1='71001' where PLAYER_ID=1001");
        exec("update PLAYRAW set DATE_OF_BIRTH=?, EXTRAID1=null where PLAYER_ID=1002", {QDate(2008, 5, 6)});
        exec("update TEAMS set RECSTATUS=1");
    }

    QStringList run(const QByteArray &text)
    {
        // Without these two clears a second run in the same test would add to the first one's
        // entries, and the checks for exactly one opened log or one question would fail.
        opened.clear();
        script.clear();
        ImportTavrixRoster(conn(), writeFile("roster.rdl", text), true, folder.path(),
                           [this](const QString &log) { opened << log; });
        // A log that cannot be opened reads as empty, and split then still gives one empty line,
        // so log.at(0) stays valid and the text check reports the failure.
        QFile log(folder.filePath(TavrixRosterLogName));
        log.open(QIODevice::ReadOnly);
        return QString::fromUtf8(log.readAll()).split('\n');
    }

    // Every row the roster can write, as text.
    QStringList tables()
    {
        QStringList out;
        // Each query that returns rows is ordered by its leading columns, so two snapshots of
        // unchanged tables compare equal. Of MEMACTIONS only the row count is compared.
        for (const char *sql :
             {"select CLUB_ID, NAME, ABBREVIATION, RECSTATUS from CLUBS order by 1",
              "select TEAM_ID, NAME, LADDER_NAME, NICKNAME, ALTERNATE_ID, CLUB_ID, TEAMISPLAYER, RECSTATUS from TEAMS"
              " order by 1",
              "select COMPID, COMPETITORID, GROUPNO, COMPETITORNO, GROUPCOMPETITORNO, RECSTATUS from COMPETITORS"
              " order by 1, 2, 3",
              "select PLAYER_ID, SURNAME, FIRST_NAME, SEX, EXTRAID1, DATE_OF_BIRTH, MAI, CLUB_ID, RECSTATUS from"
              " PLAYRAW order by 1",
              "select PLAYER_ID, PLAYER_ACTIVE, RECSTATUS from PLAYERDETAILS order by 1",
              "select PLAYER_ID, CLUB_ID, RECSTATUS from MEMBERCLUBS order by 1, 2",
              "select PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, FINALS, FINALSQUAL, RECSTATUS from REGPLAY"
              " order by 1, 2, 3",
              "select count(*) from MEMACTIONS"})
            out << rows(sql);
        return out;
    }

    QStringList opened;
};

namespace {

const QByteArray Roster = "[TavrixCompetitionContext]\r\n"
                          "season 2024;bbl\r\n"
                          "\r\n"
                          "[TavrixClub]\r\n"
                          "\r\n"
                          "[TavrixClub]\r\n"
                          "Code=HAW\r\n"
                          "Name=Harbour Hawks\r\n"
                          "71001;01/02/2000;Paul Smith;John\r\n"
                          "555;06/05/2008;Lee;Ann\r\n"
                          "71009;2008\r\n"
                          "\r\n"
                          "[TavrixClub]\r\n"
                          "Code=NEW\r\n"
                          "Name=Northern Newcomers Basketball Club\r\n"
                          "999;03/04/2009;Newman;Nina;extra\r\n"
                          "998;03/04/2009;" + QByteArray(200, 'X') + ";Long\r\n"
                          "997;;Oak;Olive\r\n";

// Compares beginnings only, because some lines end in text the test cannot know, such as the
// number given to a new member.
bool hasLine(const QStringList &log, const QString &start)
{
    for (const QString &l : log)
        if (l.startsWith(start))
            return true;
    return false;
}

} // namespace

TEST_F(TavrixRosterTest, ImportsTeamsAndPlayersAndASecondRunMakesNothingNew)
{
    const QStringList before = tables();
    const QStringList log = run(Roster);
    EXPECT_EQ(opened, QStringList{folder.filePath(TavrixRosterLogName)});
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().at(0).text,
              "Import file has been processed, please read the log file carefully to check for any errors.");
    EXPECT_TRUE(log.at(0).startsWith("Import of file ")) << log.join('\n').toStdString();
    EXPECT_TRUE(hasLine(log, "Competition has been identified as Basketball League( 50 ) - Team Import will now"
                             " commence"));
    // The header followed by a blank line is passed over; the sections after it are read.
    EXPECT_TRUE(hasLine(log, "Line 4: a team section header followed by a blank line was skipped"));
    EXPECT_TRUE(hasLine(log, "Line 11: a player line with fewer than four fields was skipped"));
    EXPECT_TRUE(hasLine(log, "Line 17: the player Long XXXX")) << log.join('\n').toStdString();

    // The Hawks, found by name among the entrants, get the code; no team is made for them.
    EXPECT_EQ(rows("select ALTERNATE_ID from TEAMS where TEAM_ID=?", {Hawks}), QStringList{"HAW"});
    EXPECT_FALSE(hasLine(log, "Harbour Hawks has been created as a new team"));
    // A team that already exists can still lack a club, so the club is made here although the team
    // is not.
    EXPECT_TRUE(hasLine(log, "Harbour Hawks has been created as a new club"));
    EXPECT_TRUE(hasLine(log, "Player number 71001 (John Paul Smith) has been identified as being already in the team"));
    // Found by names and date of birth: the file's number, the old one logged.
    EXPECT_TRUE(hasLine(log, "Player Ann Lee has had their FNA ID updated from nothing to 555"));
    EXPECT_EQ(rows("select EXTRAID1 from PLAYRAW where PLAYER_ID=1002"), QStringList{"555"});
    EXPECT_TRUE(hasLine(log, "Player number 555 (Ann Lee) has been identified as being already in the team"));

    // The new team with a club of its own, entered in the competition.
    const QString newTeam = "Northern Newcomers Basketball Club";
    EXPECT_TRUE(hasLine(log, newTeam + " has been created as a new team"));
    const QStringList team = rows("select t.TEAM_ID, t.LADDER_NAME, t.NICKNAME, t.ALTERNATE_ID, c.ABBREVIATION,"
                                  " t.TEAMISPLAYER from TEAMS t join CLUBS c on c.CLUB_ID=t.CLUB_ID where t.NAME=?",
                                  {newTeam});
    // Stops the test here if the team is missing or doubled, since at(0) below needs a row.
    ASSERT_EQ(team.size(), 1);
    const int newTeamId = team.at(0).section('|', 0, 0).toInt();
    // The team's id is generated, so it is cut off before comparing. The name has 34 characters:
    // the ladder name keeps 30, ending in the space after "Basketball", and the nickname keeps 20,
    // "Northern Newcomers B".
    EXPECT_EQ(team.at(0).section('|', 1), newTeam.left(30) + "|" + newTeam.left(20) + "|NEW|NEW|F");
    // The entrant takes the first free competitor number (the Hawks hold 1, the Vipers 2), so a draw places it.
    EXPECT_EQ(rows("select GROUPNO, COMPETITORNO, GROUPCOMPETITORNO, RECSTATUS from COMPETITORS where COMPID=? and"
                   " COMPETITORID=?",
                   {Comp, newTeamId}),
              QStringList{"-1|3|-1|1"});
    // New members: the competition's sex ("W" becomes "F"), registered in the team.
    const QStringList members = rows("select p.SURNAME, p.SEX, p.EXTRAID1, p.DATE_OF_BIRTH, p.MAI, r.IS_ACTIVE,"
                                     " d.PLAYER_ACTIVE, m.RECSTATUS from PLAYRAW p join REGPLAY r on"
                                     " r.PLAYER_ID=p.PLAYER_ID and r.TEAM_ID=? and r.COMP_ID=? join PLAYERDETAILS d on"
                                     " d.PLAYER_ID=p.PLAYER_ID join MEMBERCLUBS m on m.PLAYER_ID=p.PLAYER_ID order by 1",
                                     {newTeamId, Comp});
    // The inner joins drop a member who lacks a registration, a details row or a club membership,
    // so two rows here prove that all of these were written. 03/04/2009 is stored as 3 April, and
    // the empty date as null, shown as nothing between the bars.
    EXPECT_EQ(members, (QStringList{"Newman|F|999|2009-04-03|P|T|T|1", "Oak|F|997||P|T|T|1"}));
    EXPECT_TRUE(hasLine(log, "New Member Nina Newman FNA ID 999 was added to the database as member #"));
    EXPECT_EQ(count("select count(*) from MEMACTIONS where ACTION_=5"), 2);
    // The failing line left nothing behind.
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME='Long'"), 0);

    // Again: nothing new, everyone already in the team.
    const QStringList afterFirst = tables();
    // Guards the comparison after the second run: an import that wrote nothing at all would pass
    // that one too.
    EXPECT_NE(afterFirst, before);
    const QStringList again = run(Roster);
    EXPECT_EQ(tables(), afterFirst);
    EXPECT_FALSE(hasLine(again, newTeam + " has been created"));
    EXPECT_TRUE(hasLine(again, "Player number 999 (Nina Newman) has been identified as being already in the team"));
    // Olive Oak has no date of birth on file, so she must be recognised without one; the first run
    // stored her number, 997.
    EXPECT_TRUE(hasLine(again, "Player number 997 (Olive Oak) has been identified as being already in the team"));
}

TEST_F(TavrixRosterTest, FatalConditionsKeepTheDatabase)
{
    // Same season as competition 50 and the same abbreviation in small letters. The first case
    // expects both to be found, so the lookup must ignore case.
    exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, SEASON_ID_NEW, ABBREVIATION, RECSTATUS) values"
         " (51, 'Second League', 'Second League', 6, 900, 'bbl', 1)");
    const QStringList before = tables();
    const struct
    {
        const char *what;
        QByteArray text;
        QString line;
    } cases[] = {
        {"two competitions", Roster,
         "Fatal Error : There is more than 1 matching competition with season of season 2024 and Abbreviation of bbl."
         " The competitions in question are 50-Basketball League & 51-Second League"},
        {"no competition", QByteArray(Roster).replace("bbl", "xyz"),
         "Fatal Error : There is no matching competition with season of season 2024 and Abbreviation of xyz. The"
         " competition must exist in Pennantry Vantory before importing the file"},
        {"no context", QByteArray(Roster).replace("[TavrixCompetitionContext]", "[Context]"),
         "Fatal Error: CompetitionContext section is not present"},
        {"a bad context", QByteArray(Roster).replace("season 2024;bbl", "season 2024"),
         "Fatal Error: The CompetitionContext section does not contain the correct data ( season 2024 )"},
    };
    // The expected line must match a whole log line here, not just its beginning. The row of
    // dashes is counted from the end of the split text, and the log must be offered for opening
    // once even though the import gave up.
    for (const auto &c : cases) {
        const QStringList log = run(c.text);
        EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.join('\n').toStdString();
        EXPECT_TRUE(hasLine(log, "Import of file ")) << c.what;
        EXPECT_EQ(log.at(log.size() - 3), QString(80, '-')) << c.what;
        EXPECT_EQ(tables(), before) << c.what;
        EXPECT_EQ(opened.size(), 1) << c.what;
    }

    // A missing file: the log still closed and offered, then the import
    // raises and the window's command shows it in an error box.
    opened.clear();
    // run() is not used for this case because it would write the file, so its clearing is done by
    // hand.
    script.clear();
    // RunCommand returns false when the command inside it fails, so the exception does not reach
    // the test.
    EXPECT_FALSE(RunCommand(EveryFailureIn(QStringLiteral("importing the Tavrix roster")), [&] {
        ImportTavrixRoster(conn(), folder.filePath("none.rdl"), true, folder.path(),
                           [this](const QString &log) { opened << log; });
    }));
    ASSERT_EQ(script.asked().size(), 2);
    // The error box is the second question, after the one asked before the exception got out. Its
    // path uses the platform's own separators, hence the conversion.
    EXPECT_EQ(script.asked().at(1).text, "The file " + QDir::toNativeSeparators(folder.filePath("none.rdl")) +
                                             " does not exist");
    EXPECT_EQ(script.asked().at(1).icon, ui::Icon::Error);
    EXPECT_EQ(opened.size(), 1);
}
