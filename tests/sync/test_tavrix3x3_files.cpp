// The federation's 3x3 files: the four event documents of a match and the
// season document, against golden files of a small 3x3 season.

#include "PickerSelection.h"
#include "PlaytraceFixture.h"

#include "app/ResultWindows.h"
#include "results/ResultOuterWindows.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "results/forms/PickMatchForm.h"
#include "sync/Tavrix3x3Files.h"

#include <platform/db/Query.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTableView>

#include <QDir>
#include <QFile>
#include "BuildPaths.h"

namespace pennant::testing {
namespace {

using namespace sync;

// A file that cannot be opened gives the same empty array as an empty file. Callers that compare
// contents must therefore check for emptiness first, as expectGolden() does; otherwise two missing
// files would count as equal.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 3x3 season 7 of league 3: a pool competition (600) and a knockout
// competition (601), another season's competition (602) of the same league;
// a venue with a court, a court without parent venue.
class Tavrix3x3Test : public PlaytraceTest
{
protected:
    static constexpr int Season = 7;
    // 4 March 2025 09:08:07 and 7 ms.
    const TavrixClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 8, 7, 7)), QStringLiteral("+10:30")};

    // The rows below make up the golden files, so a changed name, id, date or score means new
    // golden files. Several rows lack a value, such as an online id, an abbreviation or a start
    // date, and each gap tests what the export writes instead.
    Tavrix3x3Test()
    {
        // The ampersand here, and the quotes, angle brackets and accented letters in the names
        // below, must come out escaped and in UTF-8.
        Globals().CurrentLocationDescription = QStringLiteral("Metro 3x3 & Co");
        // Season 7 has an end but no start, so the season file has to take the start from the
        // season's first match, 1 February 2025.
        insert("SEASONS", {{"SEASON_ID", Season}, {"SEASONNAME", "Summer 3x3"}, {"CLEARANCEEND", QDate(2025, 4, 30)}});
        insert("SEASONS", {{"SEASON_ID", 8}, {"SEASONNAME", "Winter 3x3"}, {"CLEARANCESTART", QDate(2024, 6, 1)},
                           {"CLEARANCEEND", QDate(2024, 8, 31)}});
        insert("LEAGUE", {{"ID", 9}, {"NAME", "Street League"}, {"RECSTATUS", 1}});
        comp(600, "Open 3x3 Pool", "OP", 1, Season, 9, 880600);
        // No abbreviation: the bracket of this competition falls back to its full name, while
        // competition 600 is called OP.
        comp(601, "Open 3x3 Cup", QVariant(), 2, Season, 9, 880601);
        comp(602, "Winter Pool", "WP", 1, 8, 9, 880602);
        insert("COMPGROUPS", {{"COMPID", 600}, {"GROUPNO", 1}, {"GROUPNAME", "Pool A"}});
        insert("COMPGROUPS", {{"COMPID", 601}, {"GROUPNO", 1}, {"GROUPNAME", "Cup"}});
        insert("COMPGROUPS", {{"COMPID", 602}, {"GROUPNO", 1}, {"GROUPNAME", "Winter A"}});
        insert("ROUNDDESC", {{"COMPID", 601}, {"GROUPNO", 1}, {"ROUNDNO", 1}, {"ABBREV", "QF"}, {"ROUNDNAME", "Quarter"}});
        // A round with a name but no abbreviation. Its level becomes the name in upper case, SEMI
        // FINAL.
        insert("ROUNDDESC", {{"COMPID", 601}, {"GROUPNO", 1}, {"ROUNDNO", 2}, {"ROUNDNAME", "Semi Final"}});
        // A venue is a ground that is its own parent; court 81 below points to it.
        insert("GROUNDS", {{"GROUND_ID", 80}, {"PARENTID", 80}, {"NAME", "Harbour Courts"}, {"RECSTATUS", 1}});
        insert("GROUNDS", {{"GROUND_ID", 81}, {"PARENTID", 80}, {"NAME", "Harbour Court 1"}, {"ABBREVIATION", "H1"},
                           {"SUBURB", "Docklands"}, {"COUNTRYID", countryId("AUS")}, {"ONLINEID", 4481},
                           {"RECSTATUS", 1}});
        // Parent 999 has no row, so a match on this court has no venue and its export must be
        // refused.
        insert("GROUNDS", {{"GROUND_ID", 82}, {"PARENTID", 999}, {"NAME", "Loose Court"}, {"ONLINEID", 4482}, {"RECSTATUS", 1}});
        insert("TEAMS", {{"TEAM_ID", 31}, {"NAME", "Hoop \"Dreams\""}, {"ONLINEID", 7031}, {"RECSTATUS", 1}});
        // Team 32 has no online id. The team entries write that as an empty code, the results as
        // "0".
        insert("TEAMS", {{"TEAM_ID", 32}, {"NAME", QStringLiteral("Zo\u00eb's Four")}, {"RECSTATUS", 1}});
        insert("TEAMS", {{"TEAM_ID", 33}, {"NAME", "Winter Only"}, {"ONLINEID", 7033}, {"RECSTATUS", 1}});
        // Both teams enter both competitions of the season, so the season file has to bring its
        // two sets of entries together.
        for (int compId : {600, 601})
            for (int team : {31, 32})
                insert("COMPETITORS", {{"COMPID", compId}, {"COMPETITORID", team}, {"GROUPNO", 1}, {"RECSTATUS", 1}});
        insert("COMPETITORS", {{"COMPID", 602}, {"COMPETITORID", 33}, {"GROUPNO", 1}, {"RECSTATUS", 1}});

        member(501, QStringLiteral("Zo\u00eb"), QStringLiteral("O'Brien <Jr>"),
               {{"ONLINEID", 9501}, {"SEX", "F"}, {"HEIGHT", 178.5}, {"WEIGHT", 64},
                {"DATE_OF_BIRTH", QDate(2001, 4, 5)}, {"COUNTRYID", countryId("IRL")}});
        member(502, "Bo", "Li", {{"ONLINEID", 9502}, {"SEX", "M"}});
        // Member 503 has no online id and still belongs in the season file, with an empty code.
        member(503, "Cy", "Nobody", {{"SEX", "M"}});
        member(504, "Di", "Winter", {{"ONLINEID", 9504}, {"SEX", "F"}});
        // Member 505 is an official of team 31 and not registered as a player, so this id must
        // stay out of the athlete list.
        member(505, "Ed", "Coach", {{"ONLINEID", 9505}, {"SEX", "M"}});
        // 501 plays for team 31 in both competitions of the season.
        registration(11, 501, 31, 7, {{"COMP_ID", 600}});
        // The second registration of member 501 for the same team. Neither the athlete list nor
        // the team's members may repeat 501 because of it.
        registration(12, 501, 31, 7, {{"COMP_ID", 601}});
        registration(13, 502, 31, 3, {{"COMP_ID", 600}});
        registration(14, 503, 32, 5, {{"COMP_ID", 600}});
        // Registered in competition 602, which belongs to season 8: neither member 504 nor team 33
        // may reach the file of season 7.
        registration(15, 504, 33, 1, {{"COMP_ID", 602}});
        code(90101, -13, "Head Coach");
        official(21, 505, 31, 90101);

        // Pool games: a win, a draw, an unplayed game; cup games: a
        // forfeit without recorded winner, a semi-final win; another season's game.
        code(90102, -25, "Pool Game");
        game(900, 600, 1, 31, 32, QDate(2025, 2, 1), QTime(10, 0),
             {{"ENDTIME", QTime(10, 20)}, {"MATCH_TYPE_ID", 90102}, {"PLAYED", "T"}, {"WINNER", 31}, {"TEAM_1_SCORE", 21}, {"TEAM_2_SCORE", 15}});
        // The sides are swapped compared with match 900. Played with a winner of 0 is how a draw
        // is stored.
        game(901, 600, 2, 32, 31, QDate(2025, 2, 8), QTime(11, 30),
             {{"PLAYED", "T"}, {"WINNER", 0}, {"TEAM_1_SCORE", 12}, {"TEAM_2_SCORE", 12}});
        // No outcome is given here, so this is the scheduled game: its winner code is written but
        // empty, unlike the draw's, which is left out.
        game(902, 600, 3, 31, 32, QDate(2025, 2, 15), QTime(9, 0));
        game(910, 601, 1, 31, 32, QDate(2025, 3, 1), QTime(14, 0), {{"PLAYED", "T"}, {"FORFEIT", "T"}, {"WINNER", 0}});
        // Team 32 is team 1 here, so a winner of 32 is the home side with 17 points.
        game(911, 601, 2, 32, 31, QDate(2025, 3, 8), QTime(15, 0),
             {{"PLAYED", "T"}, {"WINNER", 32}, {"TEAM_1_SCORE", 17}, {"TEAM_2_SCORE", 16}});
        game(920, 602, 1, 33, 33, QDate(2024, 7, 1), QTime(9, 0));
        // Overrides the default court 81 with the one that has no venue.
        game(930, 600, 4, 31, 32, QDate(2025, 2, 22), QTime(9, 0), {{"GROUND_ID", 82}});
        gamePlayer(900, 501, 31, "7");
        // Member 502 is listed for the match but did not start, so team 31 has one participant in
        // the season file, not two.
        gamePlayer(900, 502, 31, "3", {{"STARTED", "F"}});
        gamePlayer(900, 503, 32, "5");
    }

    // The abbreviation is a QVariant so that an empty one can be passed where a competition has
    // none. The online id is a separate number from the competition's own id.
    void comp(int id, const char *name, const QVariant &abbreviation, int style, int season, int league, int onlineId)
    {
        insert("COMP", {{"COMP_ID", id}, {"NAME", name}, {"ABBREVIATION", abbreviation}, {"SPORT_ID", 6},
                        {"COMPSTYLE", style}, {"SEASON_ID_NEW", season}, {"LEAGUE_ID", league},
                        {"ONLINEID", onlineId}, {"RECSTATUS", 1}});
    }
    // Adds a match in group 1 on court 81 unless more says otherwise. Keys in more must be spelled
    // like the defaults, in upper case, to replace them.
    void game(int id, int compId, int round, int team1, int team2, const QDate &date, const QTime &time,
              const QVariantMap &more = {})
    {
        QVariantMap cols{{"COMP_ID", compId}, {"GROUPNO", 1}, {"ROUNDNO", round}, {"GROUND_ID", 81}};
        // QVariantMap::insert replaces the value of an existing key, so GROUND_ID 82 from the
        // caller takes the place of 81 instead of being added beside it.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        match(id, date, time, team1, team2, cols);
    }
    // Puts a player on a match's list. The extra columns are merged last, as in game(), so a
    // caller can add STARTED or replace a default.
    void gamePlayer(int matchId, int player, int team, const char *number, const QVariantMap &more = {})
    {
        QVariantMap cols{{"MATCHID", matchId}, {"PLAYERID", player}, {"TEAMID", team}, {"PLAYNO", number}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert("GAMEPLAYERS", cols);
    }

    // Compares the file with its golden copy; a difference leaves the file
    // beside the build for inspection.
    void expectGolden(const QString &path)
    {
        // The golden copy is found by the bare file name, so renaming an export also means
        // renaming its golden file.
        const QString name = QFileInfo(path).fileName();
        const QByteArray written = readBytes(path);
        // Stops here if nothing was written, because an empty result would equal a golden file
        // that cannot be read. ASSERT leaves just this helper; the calling test goes on.
        ASSERT_FALSE(written.isEmpty()) << name.toStdString();
        // Bytes are compared, not parsed XML, so attribute order, spacing and line ends count too.
        if (written != readBytes(QStringLiteral(PLAYTRACE_GOLDEN_DIR "/") + name)) {
            QFile actual(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/") + name);
            if (actual.open(QIODevice::WriteOnly))
                actual.write(written);
            // Records the failure without returning, so the checks of line ends and encoding below
            // still run and may show why the files differ.
            ADD_FAILURE() << name.toStdString() << " differs from its golden file; it was written to "
                          << PLAYTRACE_ACTUAL_DIR;
        }
        // Two lines, each ended by CR LF, no byte order mark, UTF-8 as declared.
        EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n")) << name.toStdString();
        // Together with the next check: two CR LF pairs and two LF in total mean that no LF stands
        // alone.
        EXPECT_EQ(2, written.count("\r\n")) << name.toStdString();
        EXPECT_EQ(2, written.count('\n')) << name.toStdString();
        EXPECT_TRUE(written.endsWith("\r\n"));
        // Bytes that are not valid UTF-8 are replaced when decoded, so they would not come back
        // the same.
        EXPECT_TRUE(QString::fromUtf8(written).toUtf8() == written) << name.toStdString();
        parse(QString::fromUtf8(written));
    }
};

TEST_F(Tavrix3x3Test, TheFourMatchDocumentsAreWrittenExactly)
{
    const QStringList paths = ExportTavrix3x3MatchFiles(conn(), 900, clock);
    // The checks below use fixed positions in this list, 1 for the teams and 3 for the results, so
    // both the count and the order matter.
    ASSERT_EQ(4, paths.size());
    const QStringList names{QStringLiteral("DT_BRACKETS_900.xml"), QStringLiteral("DT_PARTIC_TEAMS_900.xml"),
                            QStringLiteral("DT_PARTIC_ATHLETES_900.xml"), QStringLiteral("DT_RESULTS_900.xml")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QDir(exportFolder.path()).filePath(names.at(i)), paths.at(i));
        expectGolden(paths.at(i));
    }
    const QString results = QString::fromUtf8(readBytes(paths.at(3)));
    // The milliseconds without leading zeros: seven characters.
    EXPECT_TRUE(results.contains(QStringLiteral(" Time=\"0908077\""))) << results.toStdString();
    // A team without online id: an empty code in the entries, "0" on its result.
    EXPECT_TRUE(QString::fromUtf8(readBytes(paths.at(1))).contains(QStringLiteral("<Team Code=\"\" Name=\"Zo\u00eb's Four\"")));
    EXPECT_TRUE(results.contains(QStringLiteral("<Competitor Code=\"0\" Type=\"T\">")));

    // Again after a change: the files are replaced.
    exec(QStringLiteral("update Teams set Name='Hoop Stars' where Team_ID=31"));
    // The returned paths are not needed, since the names depend on the match id alone; the next
    // line reads the same path again and must find the new name.
    ExportTavrix3x3MatchFiles(conn(), 900, clock);
    EXPECT_TRUE(QString::fromUtf8(readBytes(paths.at(1))).contains(QStringLiteral("Name=\"Hoop Stars\"")));
}

TEST_F(Tavrix3x3Test, ResultsFollowTheWinner)
{
    // One match with the result types and home flags expected for it, in document order. The
    // winner comes first, and empty lists mean a unit without results.
    struct Case { int match; QStringList resultTypes; QStringList homes; };
    const Case cases[] = {
        {900, {QStringLiteral("RT_WINNER"), QStringLiteral("RT_LOSER")}, {QStringLiteral("1"), QStringLiteral("0")}},
        {901, {}, {}},  // a draw: the unit without results
        {902, {}, {}},  // not played, no winner
        {911, {QStringLiteral("RT_WINNER"), QStringLiteral("RT_LOSER")}, {QStringLiteral("1"), QStringLiteral("0")}},
    };
    for (const Case &c : cases) {
        // Builds the document as text without writing a file, so the cases need no golden copies.
        const QDomDocument doc = parse(BuildTavrix3x3Document(conn(), c.match, TavrixResults, clock));
        const QDomElement unit = doc.documentElement().firstChildElement("Competition").firstChildElement("Unit");
        // The unit must be there even for a draw. Without this check, a missing unit would look
        // the same as one that has no results.
        ASSERT_FALSE(unit.isNull()) << c.match;
        QStringList types, homes;
        for (const QDomElement &r : children(unit, QStringLiteral("Result"))) {
            types << r.attribute("ResultType");
            homes << r.attribute("Home");
        }
        EXPECT_EQ(c.resultTypes, types) << c.match;
        EXPECT_EQ(c.homes, homes) << c.match;
    }
    // Match 911's winner is team 1 of the match.
    const QString text = BuildTavrix3x3Document(conn(), 911, TavrixResults, clock);
    // The result is the winner's own score: 17 is Team_1_Score of match 911, and Home is "1"
    // because team 32 is its team 1.
    EXPECT_TRUE(text.contains(QStringLiteral("<Result ResultType=\"RT_WINNER\" Result=\"17\" Home=\"1\">")));
    // Another kind gives the bare root.
    EXPECT_TRUE(BuildTavrix3x3Document(conn(), 900, 7, clock).endsWith(QStringLiteral("<OdfBody/>")));
}

TEST_F(Tavrix3x3Test, AMatchWithoutVenueRowIsRefusedAndNothingWritten)
{
    // Both reach the same refusal: 930 is played on court 82, whose parent 999 does not exist, and
    // 4711 is not in the table.
    for (const int match : {930, 4711}) {  // a court without parent venue; no such match
        try {
            ExportTavrix3x3MatchFiles(conn(), match, clock);
            // Reached just when the export returns normally; the failure is recorded and the loop
            // goes on to the next match.
            ADD_FAILURE() << match << " was exported";
        } catch (const EPYCException &e) {
            // The message has to name the match, so that a user exporting several can tell which
            // one was refused.
            EXPECT_TRUE(e.message().contains(QString::number(match))) << e.message().toStdString();
        }
    }
    // The refusal must come before the first of the four files is written, so that no partial set
    // is left behind.
    EXPECT_TRUE(QDir(exportFolder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Tavrix3x3Test, TheSeasonFileIsWrittenExactly)
{
    // The file name is made from the season id: 7 gives Tavrix3on3Simple_7.xml.
    const QString path = ExportTavrix3on3Simple(conn(), Season, clock);
    EXPECT_EQ(QDir(exportFolder.path()).filePath(QStringLiteral("Tavrix3on3Simple_7.xml")), path);
    expectGolden(path);

    // The golden copy already fixes each byte. The checks from here on state the rules behind it,
    // so they still say what matters when the golden file is renewed.
    const QDomDocument doc = parse(QString::fromUtf8(readBytes(path)));
    const QDomElement root = doc.documentElement();
    // attribute() returns the decoded text, so this shows that the ampersand was escaped once and
    // not twice.
    EXPECT_EQ(QStringLiteral("Metro 3x3 & Co"), root.attribute("Organizer"));
    // Each athlete once; another season's members and teams are absent.
    QStringList athletes;
    for (const QDomElement &a : children(root.firstChildElement("AthleteList"), QStringLiteral("Athlete")))
        athletes << a.attribute("Code");
    // The codes belong to 502, 501 and 503 in that order, the last empty for want of an online id.
    // Member 501 appears once despite two registrations, and 504 and 505 are missing.
    EXPECT_EQ((QStringList{QStringLiteral("9502"), QStringLiteral("9501"), QString()}), athletes);
    for (const QDomElement &t : children(root.firstChildElement("TeamList"), QStringLiteral("Team"))) {
        EXPECT_NE(QStringLiteral("7033"), t.attribute("Code"));
        if (t.attribute("Code") == QLatin1String("7031")) {
            // Members 501 and 502. The two registrations of 501 in this team must not make it
            // three.
            EXPECT_EQ(2, children(t.firstChildElement("TeamMembers"), QStringLiteral("Athlete")).size());
        }
    }
    // The season has no start: its first match; its stored end.
    const QDomElement tour = root.firstChildElement("Tour");
    // Match 900 on 1 February 2025 is the earliest of this season; the one of July 2024 belongs to
    // season 8 and must not count.
    EXPECT_EQ(QStringLiteral("20250201"), tour.attribute("StartDate"));
    EXPECT_EQ(QStringLiteral("20250430"), tour.attribute("EndDate"));
    // The league's brackets: the season's competitions only.
    QStringList brackets;
    for (const QDomElement &b : children(tour.firstChildElement("Competition"), QStringLiteral("Bracket")))
        brackets << b.attribute("Name");
    // Competition 602 is in the same league but another season, so WP is missing. The second name
    // is the fallback for a missing abbreviation.
    EXPECT_EQ((QStringList{QStringLiteral("OP"), QStringLiteral("Open 3x3 Cup")}), brackets);

    // Games by key: winner code, status, sides.
    QHash<QString, QDomElement> games;
    // Collects the games from all depths of the document, so the checks do not depend on the
    // bracket or round that holds them. The key is the match id.
    const QDomNodeList all = doc.elementsByTagName(QStringLiteral("Game"));
    for (int i = 0; i < all.size(); ++i)
        games.insert(all.at(i).toElement().attribute("Code"), all.at(i).toElement());
    EXPECT_FALSE(games.contains(QStringLiteral("920")));
    // The winner is given by the team's online id, 7031, and not by its own id, 31.
    EXPECT_EQ(QStringLiteral("7031"), games[QStringLiteral("900")].attribute("WinningTeamCode"));
    EXPECT_FALSE(games[QStringLiteral("901")].hasAttribute("WinningTeamCode"));  // a draw
    // attribute() returns an empty text both for an empty attribute and for a missing one, so
    // hasAttribute() is needed to tell an unplayed game from a draw.
    EXPECT_TRUE(games[QStringLiteral("902")].hasAttribute("WinningTeamCode"));   // not played: empty
    EXPECT_EQ(QString(), games[QStringLiteral("902")].attribute("WinningTeamCode"));
    EXPECT_EQ(QStringLiteral("SCHEDULED"), games[QStringLiteral("902")].attribute("Status"));
    // Forfeited with a winner of 0: it is not known which side gave up, so both get the status
    // FORFEIT.
    const QDomElement forfeit = games[QStringLiteral("910")];
    EXPECT_EQ(QStringLiteral("FORFEIT"), forfeit.firstChildElement("TeamHome").attribute("Status"));
    EXPECT_EQ(QStringLiteral("FORFEIT"), forfeit.firstChildElement("TeamAway").attribute("Status"));
    EXPECT_EQ(QStringLiteral("OK"), games[QStringLiteral("911")].firstChildElement("TeamHome").attribute("Status"));
    // Only starting players take part.
    EXPECT_EQ(1, children(games[QStringLiteral("900")].firstChildElement("TeamHome").firstChildElement("Participants"),
                          QStringLiteral("AthleteStats"))
                     .size());
    // "QF" is the federation's "L8"; a round without abbreviation keeps its name, upper-cased.
    QStringList levels;
    // Rounds in document order. The pool games of rounds 1, 2 and 3 share one round of level RR,
    // while the knockout competition gives one for each of its rounds.
    const QDomNodeList rounds = doc.elementsByTagName(QStringLiteral("Round"));
    for (int i = 0; i < rounds.size(); ++i)
        levels << rounds.at(i).toElement().attribute("Level");
    EXPECT_EQ((QStringList{QStringLiteral("RR"), QStringLiteral("L8"), QStringLiteral("SEMI FINAL")}), levels);
}

TEST_F(Tavrix3x3Test, AnUnknownSeasonGivesABareTour)
{
    // No season 4711 exists. Athletes and teams depend on the season and come out empty, but the
    // courts do not and are still listed.
    const QDomDocument doc = parse(BuildTavrix3on3SimpleDocument(conn(), 4711, clock));
    const QDomElement root = doc.documentElement();
    EXPECT_TRUE(root.firstChildElement("AthleteList").firstChildElement().isNull());
    EXPECT_TRUE(root.firstChildElement("TeamList").firstChildElement().isNull());
    EXPECT_FALSE(root.firstChildElement("CourtList").firstChildElement().isNull());
    const QDomElement tour = root.firstChildElement("Tour");
    // The tour element stays in place, but with neither attributes nor children, instead of the
    // export being refused as it is for an unknown match.
    EXPECT_TRUE(tour.attributes().isEmpty());
    EXPECT_TRUE(tour.firstChildElement().isNull());
}

// "Make a Tavrix 3x3 Match Export" of the match picker, as the program installs it.
class Tavrix3x3PickerTest : public Tavrix3x3Test
{
protected:
    // Sets up what the form needs from the program: a database connection, dialogs that answer by
    // script, the user's rights and the result windows. The previous dialogs and windows are kept,
    // so the destructor can put them back.
    Tavrix3x3PickerTest()
    {
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        before = results::InstallResultOuterWindows(&AppResultWindows());
        exec("update Matches set GroupNo=-1 where Comp_ID=600");
    }
    // These settings are global and outlive the fixture, so they must be undone for the tests that
    // follow. The body runs before the members are destroyed, so the program no longer points to
    // script when it goes.
    ~Tavrix3x3PickerTest() override
    {
        results::InstallResultOuterWindows(before);
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
    }
    // Reads the folder afresh on each call, so the result reflects the files present at that
    // moment.
    QStringList files() const { return QDir(exportFolder.path()).entryList(QDir::Files, QDir::Name); }

    // Must be declared before stats, which is built from its database. Members are created in this
    // order and destroyed in reverse.
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
    results::ResultOuterWindows *before = nullptr;
};

TEST_F(Tavrix3x3PickerTest, EachSelectedMatchGivesItsFourFilesAndACourtWithoutVenueEndsTheLoop)
{
    auto form = std::make_unique<results::TPickMatchForm>(module.MainFIBDatabase);
    form->CompID = 600;
    form->showAllCheck()->setChecked(true);
    form->FormShow();
    selectMatches(*form, {900, 901});
    // The answer has to be prepared before the click, since the question is asked during it. The
    // text also checks that the form counted both selected matches.
    script.answer(ui::Button::Yes, "Make Tavrix 3on3 export files from the 2 selected file(s)");
    form->MakeaTavrix3x3MatchExport1Click();
    // Two matches with four files each. The names contain the match id, so the second match does
    // not overwrite the first.
    EXPECT_EQ(8, files().size()) << files().join(' ').toStdString();
    EXPECT_TRUE(files().contains("DT_RESULTS_901.xml"));
    EXPECT_EQ("Tavrix 3on3 export completed", script.asked().last().text);

    // Empties the folder, so that the last check speaks of the second export alone.
    for (const QString &f : files())
        QFile::remove(QDir(exportFolder.path()).filePath(f));
    selectMatches(*form, {930});
    // Drops the questions and answers of the first export before the next answer is prepared.
    script.clear();
    script.answer(ui::Button::Yes);
    try {
        // The form does not catch the refusal: the exception leaves the click handler and reaches
        // the caller with the match id in its message.
        form->MakeaTavrix3x3MatchExport1Click();
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().contains("930")) << e.message().toStdString();
    }
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
} // namespace pennant::testing
