/*
 * Exercises the fixture import from single cell readings up to whole runs against a member
 * database. The first tests call the reading functions on plain rows and need no database. The
 * later ones share a test class that seeds one competition with ten played-out rounds, then pass
 * rows to the import and read the result back from three places: the returned outcome, the tables,
 * and the log file with its recorded progress. Expected values often join several columns into one
 * string, so a single comparison covers a whole record. Ids and dates seeded in the constructor
 * reappear as literals in those strings, so a change there has to be followed through the tests.
 */
#include "MemberFixture.h"

#include "core/GlobalState.h"
#include "core/WaitProgress.h"
#include "import/FixtureImport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace pennant::testing {

namespace {

// A fixture row: competition, round, match number, teams, venue, date, time,
// then pool, description, round description and pool name when given.
QStringList game(const QString &comp, const QString &round, const QString &team1, const QString &team2,
                 const QString &venue, const QString &date, const QString &time, const QStringList &more = {})
{
    // The match number is a fixed "7" for each row, so any other number found in MATCHES later
    // must have come from the import. Cell positions matter to the checks below, which report
    // columns counted from 1: the second team is 5, the venue 6, the date 7, the time 8, the pool
    // 9 and the description 10.
    QStringList cells = {comp, round, QStringLiteral("7"), team1, team2, venue, date, time};
    cells << more;
    // Fills up the optional cells that the caller left out, so code reading a row of twelve finds
    // them empty instead of running past its end. With more = {"1"} the row has nine cells and
    // gets three blank ones.
    while (cells.size() < 12)
        cells << QString();
    return cells;
}

// Records what the run shows in the please-wait window.
class ProgressRecorder : public WaitProgress
{
public:
    // The line number is kept as a prefix, so a test can tell the two lines of the window apart:
    // "0:..." is the competition, "1:..." the match counter.
    void setLine(int line, const QString &text) override { lines << QStringLiteral("%1:%2").arg(line).arg(text); }
    void setRange(int maximum) override { ranges << maximum; }
    // Only the latest position survives; after a complete run it should equal the number of games.
    void setPosition(int position) override { last = position; }
    void setCancellable(const QString &) override {}
    // Never asks to stop, so a run in these tests goes on to its end.
    bool cancelled() const override { return false; }
    QStringList lines;
    QList<int> ranges;
    int last = 0;
};

} // namespace

// Covers the clean-up done before checking: times held as fractions of a day are rewritten as
// clock times, and the rows are sorted by competition, round, date and time.
TEST(FixtureRows, DayFractionsBecomeTimesWhateverTheLocale)
{
    // German writes decimals with a comma and groups digits with a point, so reading "0.75"
    // through the default locale would not give three quarters. The default is process-wide and
    // has to be put back before other code relies on it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 0.75 of 24 hours is 18:00, and 0.3958333333 of 24 is 9.5 hours, so 09:30. In "12.5" the
    // whole days are dropped and the half day left over gives 12:00. The rows start out of order,
    // with round 10 ahead of round 2, which a comparison as text would leave that way.
    office::SheetRows rows = {
        {"Cup", "10", "1", "A", "B", "V", "2031-05-03", "0.75"},
        {"Cup", "2", "1", "A", "B", "V", "03/05/2031", "18:00"},
        {"Cup", "2", "1", "A", "B", "V", "03/05/2031", "0.3958333333"},
        {"Cup", "2", "1", "A", "B", "V", "02/05/2031", "half past"},
        {"Apex", "3", "1", "A", "B", "V", "01/05/2031", "12.5"},
    };
    PrepareFixtureRows(rows);
    QLocale::setDefault(QLocale::c());
    // Each row is flattened to its sort keys, so one comparison shows both the new order and the
    // rewritten times. Dates keep the spelling they came with, although two spellings are compared
    // with each other.
    QStringList order;
    for (const QStringList &r : rows)
        order << r.at(0) + ' ' + r.at(1) + ' ' + r.at(6) + ' ' + r.at(7);
    // Rounds compare as numbers, dates as dates; a cell with a point that is
    // no number stays as it was, as does a time written with a colon.
    EXPECT_EQ(order, (QStringList{"Apex 3 01/05/2031 12:00", "Cup 2 02/05/2031 half past", "Cup 2 03/05/2031 09:30",
                                  "Cup 2 03/05/2031 18:00", "Cup 10 2031-05-03 18:00"}));
}

// The same text goes through all three readers, which shows that each takes only what belongs to
// it: "12" is a number but no time, and a combined date and time yields both parts.
TEST(FixtureRows, CellReadings)
{
    // The fallback -99 marks text that is not a number. An invalid QTime or QDate formats as an
    // empty string, which is how the table says that no time or date was found; 31/02/2031 has the
    // right form but is no calendar day.
    struct Case { const char *text; int number; const char *time; const char *date; } cases[] = {
        {"12", 12, "", ""},
        {" 7 ", 7, "", ""},
        {"3.0", 3, "", ""},
        {"abc", -99, "", ""},
        {"18:00", -99, "18:00:00", ""},
        {"6:30 pm", -99, "18:30:00", ""},
        {"2031-05-03 09:15:00", -99, "09:15:00", "2031-05-03"},
        {"03/05/2031", -99, "", "2031-05-03"},
        {"31/02/2031", -99, "", ""},
        {"", -99, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FixtureCellNumber(c.text, -99), c.number) << c.text;
        EXPECT_EQ(FixtureCellTime(c.text).toString("hh:mm:ss"), c.time) << c.text;
        EXPECT_EQ(FixtureCellDate(c.text).toString("yyyy-MM-dd"), c.date) << c.text;
    }
}

TEST(FixtureRows, TeamAndVenueListsAndRoundDescriptions)
{
    // Names repeat in other cases and pools are given, missing or unreadable. ANTS in pool 2 must
    // not add a second entry or move Ants out of pool 1, where it was first seen.
    const office::SheetRows rows = {
        game("Cup", "1", "Ants", "Bees", "Park A", "", "", {"1"}),
        game("Cup", "1", "ANTS", "Bye", "", "", "", {"2"}),
        game("Cup", "2", "Undecided", "Cats", "park a", "", "", {}),
        game("Cup", "2", "bees", "Dogs", "Park B", "", "", {"x"}),
    };
    // Each team is listed as name~pool, with -1 where the pool cell is blank or not a number, as
    // for Cats and Dogs. Bye and Undecided are placeholders and get no entry.
    EXPECT_EQ(CollectTeamList(rows, {0, 1, 2, 3}), "Ants~1\r\nBees~1\r\nCats~-1\r\nDogs~-1");
    // The blank venue of the bye is skipped, and "park a" counts as the Park A already listed.
    EXPECT_EQ(CollectVenueList(rows, {0, 1, 2, 3}), "Park A\r\nPark B");
    // The second argument picks the rows that count: with row 2 alone, the teams of the other rows
    // stay out.
    EXPECT_EQ(CollectTeamList(rows, {2}), "Cats~-1");

    // With a comma, the text before it is the abbreviation, cut to four characters, and the rest
    // is the name. Without one, the round number serves as abbreviation and the whole text as
    // name.
    struct Case { const char *text; int round; const char *abbrev; const char *name; } cases[] = {
        {"R1,Round One", 1, "R1", "Round One"},
        {"Grand Final", 18, "18", "Grand Final"},
        {"Preliminary Final,PF", 17, "Prel", "PF"},
        {"A very long name for a single round of games", 3, "3", "A very long name for a single r"},
    };
    for (const Case &c : cases) {
        const RoundDescriptionText d = SplitRoundDescription(c.text, c.round);
        EXPECT_EQ(d.Abbrev, c.abbrev) << c.text;
        // The long literal has 31 characters and is cut to 30 here, which leaves "single" followed
        // by a space. The name is therefore expected to be cut without being trimmed afterwards.
        EXPECT_EQ(d.Name, QString(c.name).left(30)) << c.text;
    }
}

// Seeds season 901 and a league of four teams whose rounds 1 to 10 exist, with one venue. Each
// test adds its own rows on top, so the base count of ten matches recurs in the expectations.
class FixtureImportTest : public MemberTest
{
protected:
    static constexpr int Metro = 70, Lions = 601, Tigers = 602, Bears = 603, Wolves = 604, Kew = 801;

    // A copy of the global state is taken before the body runs and put back by the destructor, so
    // changes made during a test do not reach the next one.
    FixtureImportTest() : saved_(Globals())
    {
        QLocale::setDefault(QLocale::c());
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (901, '2031', 1)");
        // NUM_ROUNDS 10, STARTED 'F' and the 90 minutes are starting values that the first import
        // test expects to see changed or used.
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, ABBREVIATION, SPORT_ID, COMPSTYLE, COMPETITORTYPE, NUM_ROUNDS,"
             " MATCHDURATION, SEASON_ID_NEW, STARTED, RECSTATUS) values (?, 'Metro League', 'Metro', 'ML', 1, 1, 1, 10, 90,"
             " 901, 'F', 1)",
             {Metro});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED, STATUS) values (?, -1, 10, 0, 'N')",
             {Metro});
        const QList<QPair<int, QString>> teams = {{Lions, "Lions"}, {Tigers, "Tigers"}, {Bears, "Bears"}, {Wolves, "Wolves"}};
        for (const auto &t : teams) {
            // The nickname is the first three letters, so Tigers can also be found as "Tig".
            exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, NICKNAME, RECSTATUS) values (?, ?, ?, ?, 1)",
                 {t.first, t.second, t.second, t.second.left(3)});
            // Competitor numbers come from the ids: 601 becomes 1 and 604 becomes 4. They show up
            // again as TEAM_1_NUMBER and TEAM_2_NUMBER in the imported games.
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (?, ?, -1, ?, 1)",
                 {Metro, t.first, t.first - 600});
        }
        exec("insert into GROUNDS (GROUND_ID, NAME, ABBREVIATION, RECSTATUS) values (?, 'Kew Oval', 'KEW', 1)", {Kew});
        // One game a round, seven days apart: round 1 on 8 March 2031 and round 10 on 10 May. That
        // last date and time also occur in round 11 of the first import, so only the round
        // separates those games.
        for (int round = 1; round <= 10; ++round)
            exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
                 " MATCH_TIME, GROUND_ID, RECSTATUS) values (?, ?, -1, ?, ?, ?, ?, ?, '14:00', ?, 1)",
                 {9000 + round, Metro, round, round, Lions, Tigers, QDate(2031, 3, 1).addDays(7 * round), Kew});
    }
    ~FixtureImportTest() override { Globals() = saved_; }

    // Turns an SQL null into "<null>", so a comparison can tell it from an empty text. A null
    // operand makes a whole || expression null, which would otherwise look like a blank result.
    QString text(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = scalar(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // Also used to fetch ids and other numbers, not just counts. Null or non-numeric results
    // become 0, so tests that need an id check that it is above 0 first.
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    // Runs the import on rows already in memory; the path is the name that the log shows. Log file
    // and recorder belong to the fixture object, so a second run in the same test adds to the same
    // progress record.
    FixtureImportOutcome run(const office::SheetRows &data)
    {
        FixtureImportHooks hooks;
        hooks.LogFile = logDir.filePath("FixtureImportLog.txt");
        hooks.Progress = &progress;
        hooks.LanguageCode = QStringLiteral("EN");
        return RunFixtureImport(conn(), "/data/fixture.xls", data, hooks);
    }
    // Returns an empty text when the log cannot be opened. An expectation that something is absent
    // would then pass too, so it needs a positive one beside it.
    QString log()
    {
        QFile f(logDir.filePath("FixtureImportLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TGlobalState saved_;
    QTemporaryDir logDir;
    ProgressRecorder progress;
};

TEST_F(FixtureImportTest, ExistingCompetitionTakesTheRoundsAfterItsLast)
{
    // Rounds 13 to 16 are left out on purpose of nothing but the table: the import has to accept
    // gaps as long as each round lies after the tenth. The 10:00 game of round 18 stands after the
    // 14:00 one, which the renumbering must turn round.
    const office::SheetRows data = {
        game("Metro League", "11", "lions", "Tigers", "Kew Oval", "10/05/2031", "14:00", {"", "", "R11,Round Eleven"}),
        game("Metro League", "11", "Bears", "Bye", "", "10/05/2031", ""),
        game("Metro League", "12", "Undecided", "Wolves", "KEW", "17/05/2031", "15:30"),
        game("Metro League", "17", "Tigers", "Wolves", "Kew Oval", "21/06/2031", "14:00",
             {"", "Preliminary Final", "Preliminary Final,PF"}),
        game("Metro League", "18", "Lions", "Bears", "Kew Oval", "28/06/2031", "14:00", {"", "GF", "Grand Final"}),
        game("Metro League", "18", "tig", "Wolves", "Kew Oval", "28/06/2031", "10:00"), // Tigers' nickname
    };
    const FixtureImportOutcome outcome = run(data);
    ASSERT_EQ(outcome.Blocks.size(), 1);
    EXPECT_TRUE(outcome.Blocks.at(0).Imported) << outcome.Blocks.at(0).Error.toStdString();
    EXPECT_EQ(outcome.Imported, 6);

    // The nullable columns go through coalesce, because a single null would blank out the whole
    // string. The condition added to the end must leave one game of the round, since only one
    // value is read.
    const QString played = "select TEAM_1||'/'||TEAM_1_NUMBER||'/'||TEAM_2||'/'||TEAM_2_NUMBER||'/'||"
                         "coalesce(cast(MATCH_TIME as varchar(13)),'-')||'/'||coalesce(GROUND_ID,'-')||'/'||"
                         "coalesce(MATCH_TYPE_ID,'-')||'/'||SEASON_ID||'/'||ALLOCATED||RESULTDESC1"
                         " from MATCHES where COMP_ID=70 and ROUNDNO=? and ";
    // The case of a team's name does not matter; a bye has neither time nor venue; "Undecided" is team 0.
    EXPECT_EQ(text(played + "TEAM_2=602", {11}), "601/1/602/2/14:00:00.0000/801/-/901/TUnplayed");
    // A bye is stored as team -1 with team number 0, here against Bears with number 3.
    EXPECT_EQ(text(played + "TEAM_2=-1", {11}), "603/3/-1/0/-/-/-/901/TUnplayed");
    EXPECT_EQ(text(played + "TEAM_1=0", {12}), "0/0/604/4/15:30:00.0000/801/-/901/TUnplayed");
    // Match types by name or abbreviation; a nickname in any case finds its team.
    EXPECT_EQ(text(played + "TEAM_2=603", {18}), "601/1/603/3/14:00:00.0000/801/186/901/TUnplayed");
    EXPECT_EQ(text(played + "TEAM_1=602 and MATCH_TIME='10:00'", {18}), "602/2/604/4/10:00:00.0000/801/-/901/TUnplayed");
    // Field 6, counted from 0, is MATCH_TYPE_ID. The description "Preliminary Final" gives 185,
    // where the abbreviation "GF" gave 186 above.
    EXPECT_EQ(text(played + "TEAM_1=602", {17}).section('/', 6, 6), "185");
    // End times from the competition's 90 minutes.
    EXPECT_EQ(text("select cast(ENDTIME as varchar(13)) from MATCHES where COMP_ID=70 and ROUNDNO=12"), "17:00:00.0000");
    // Round 12 has no description and gets no record. The second games of rounds 11 and 18 leave
    // theirs blank, which must neither erase the text of the first game nor add a duplicate.
    EXPECT_EQ(column("select ROUNDNO||'|'||ABBREV||'|'||ROUNDNAME from ROUNDDESC where COMPID=70 order by ROUNDNO"),
              (QStringList{"11|R11|Round Eleven", "17|Prel|PF", "18|18|Grand Final"}));
    // The file's match numbers (all 7) are replaced: 1, 2, ... by round, date and time.
    EXPECT_EQ(column("select MATCH_NUMBER from MATCHES where COMP_ID=70 order by MATCH_NUMBER").join(','),
              "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    // Within round 18 the earlier start gets the lower number, whatever the order of the rows.
    EXPECT_LT(count("select MATCH_NUMBER from MATCHES where COMP_ID=70 and ROUNDNO=18 and TEAM_1=602"),
              count("select MATCH_NUMBER from MATCHES where COMP_ID=70 and ROUNDNO=18 and TEAM_1=601"));
    // The round count becomes the highest round number, 18, not the number of rounds that have
    // games; STARTED goes from F to T.
    EXPECT_EQ(text("select NUM_ROUNDS||STARTED from COMP where COMP_ID=70"), "18T");
    // Group -1 holds the league's teams and must be kept in step with COMP.
    EXPECT_EQ(count("select NUMROUNDS from COMPGROUPS where COMPID=70 and GROUPNO=-1"), 18);

    const QString logText = log();
    EXPECT_TRUE(logText.startsWith("Import of /data/fixture.xls started on ")) << logText.toStdString();
    EXPECT_TRUE(logText.contains("Competition Metro League has been identified as competition #70"));
    // Game lines quote the team as the row spells it, "lions", not the stored name.
    EXPECT_TRUE(logText.contains("Game in round 11 between lions and Tigers on 10/05/2031 at 14:00 imported"));
    EXPECT_TRUE(logText.contains("6 of 6 games were imported"));
    EXPECT_TRUE(progress.lines.contains("0:Importing Fixture Data for Metro League"));
    EXPECT_TRUE(progress.lines.contains("1:Importing match 6 of 6"));
    EXPECT_EQ(progress.last, 6);

    // Round 10 is already there: the whole block is refused, at the cell of round 10.
    const office::SheetRows again = {
        game("Metro League", "19", "Lions", "Bears", "Kew Oval", "05/07/2031", "14:00"),
        game("Metro League", "10", "Lions", "Bears", "Kew Oval", "05/07/2031", "16:00"),
    };
    // Round 19 alone would be acceptable, but it shares a block with round 10 and is refused along
    // with it.
    const FixtureImportOutcome refused = run(again);
    ASSERT_EQ(refused.Blocks.size(), 1);
    EXPECT_TRUE(refused.Blocks.at(0).Refused);
    // Row and column count from 1 in the order the rows were passed: the offending round is the
    // second cell of the second row.
    EXPECT_EQ(refused.Blocks.at(0).Row, 2);
    EXPECT_EQ(refused.Blocks.at(0).Column, 2);
    EXPECT_EQ(refused.Imported, 0);
    // Still the ten seeded games plus the six of the first run, so nothing of round 19 was
    // written.
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=70"), 16);
    EXPECT_TRUE(log().contains("Competition data not appended because of overlapping round data in line 2"));
    EXPECT_TRUE(log().contains("0 of 2 games were imported"));
}

// Calls the check directly instead of a full run, so each refusal can be tied to one cell and its
// log line without any games being written.
TEST_F(FixtureImportTest, BlockChecksRefuseNamingLineAndCell)
{
    // The column doubles as the verdict: 0 means that the block must pass, any other value is the
    // cell, counted from 1, that must be named.
    struct Case {
        const char *name;
        QStringList cells;
        int column; // 0: passes
        const char *line;
    };
    // Each refused row has a single bad cell, so the reported column cannot come from a different
    // fault. Midnight is among them: "00:00" counts as no time given for a game that is not a bye.
    const Case cases[] = {
        {"a bye needs neither venue nor time", game("Metro League", "11", "Bye", "Lions", "", "10/05/2031", ""), 0, ""},
        {"pools 0 and 100 pass", game("Metro League", "11", "Lions", "Bears", "KEW", "10/05/2031", "9:00", {"100"}), 0, ""},
        {"round not a number", game("Metro League", "x", "Lions", "Bears", "KEW", "10/05/2031", "9:00"), 2,
         "Competition data not appended because of invalid round data in line 2"},
        {"team not in the competition", game("Metro League", "11", "Lions", "Sharks", "KEW", "10/05/2031", "9:00"), 5,
         "Competition data not imported because Sharks is not a registered team in this competition"},
        {"unknown venue", game("Metro League", "11", "Lions", "Bears", "Nowhere Park", "10/05/2031", "9:00"), 6,
         "Competition data not imported because Nowhere Park is not a valid venue in this database, please correct this "
         "before importing"},
        {"no venue for a game", game("Metro League", "11", "Lions", "Undecided", "", "10/05/2031", "9:00"), 6,
         "Competition data not imported because No valid venue is provided for this game, which is not a bye, please "
         "correct before importing."},
        {"impossible date", game("Metro League", "11", "Lions", "Bears", "KEW", "31/02/2031", "9:00"), 7,
         "Competition data not imported because The date in this cell is not a valid match date, please correct this "
         "before importing at line 2"},
        {"midnight", game("Metro League", "11", "Lions", "Bears", "KEW", "10/05/2031", "00:00"), 8,
         "Competition data not imported because There is no valid time for this game, and the game is not a bye, please "
         "correct this before importing. at line 2"},
        {"pool -5", game("Metro League", "11", "Lions", "Bears", "KEW", "10/05/2031", "9:00", {"-5"}), 9,
         "Competition data not imported because This is not a valid pool number for this game, please correct this "
         "before importing. at line 2"},
        {"unknown description", game("Metro League", "11", "Lions", "Bears", "KEW", "10/05/2031", "9:00", {"", "Wooden Spoon"}),
         10,
         "Competition data not imported because \"Wooden Spoon\" is not a valid game description (or abbreviation) for "
         "this game, please correct this before importing. at line 2"},
    };
    // A valid row goes first, so a refusal has to point at row 2. It also shows that pool 0 and
    // the abbreviation "SF" are accepted.
    const QStringList good = game("Metro League", "11", "Tigers", "Wolves", "KEW", "10/05/2031", "9:00", {"0", "SF"});
    for (const Case &c : cases) {
        const office::SheetRows data = {good, c.cells};
        // Each case gets its own transaction and rolls it back, so one check cannot influence the
        // next.
        db::Transaction tr(conn());
        const FixtureBlockCheck check = CheckCompetitionRows(tr, data, {0, 1}, 12, "EN");
        tr.rollback();
        // The competition is expected to be identified even when the block is refused afterwards.
        EXPECT_EQ(check.CompId, Metro) << c.name;
        EXPECT_EQ(check.Passed, c.column == 0) << c.name;
        // A block that passes has no offending cell, so there is no row, column or message to
        // compare.
        if (c.column == 0)
            continue;
        EXPECT_EQ(check.Row, 2) << c.name;
        EXPECT_EQ(check.Column, c.column) << c.name;
        // The reason is the second log line. value() returns an empty text if the line is absent,
        // so the comparison fails instead of stopping on a bad index.
        EXPECT_EQ(check.LogLines.value(1), c.line) << c.name;
    }
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=70"), 10);
}

// Two unknown competitions in one file have to become two blocks, each with its own pools and
// dates, while venues are shared between them.
TEST_F(FixtureImportTest, NewCompetitionsWithTheirOwnTeamsVenuesAndPools)
{
    // In the order of match numbers expected at the end, both pool 1 games come before the pool 2
    // game, although one of them is a round later. Team numbers run on across the pools: Ants 1
    // and Bees 2, then Cats 3 and Dogs 4.
    const office::SheetRows data = {
        game("Spring Cup", "1", "Ants", "Bees", "Park A", "03/04/2031", "09:00", {"1", "", "", "Pool Alpha"}),
        game("Spring Cup", "1", "Cats", "Dogs", "Park B", "03/04/2031", "10:00", {"2"}),
        game("Spring Cup", "2", "ants", "Bees", "Park A", "10/04/2031", "09:00", {"1"}),
        game("Winter Shield", "1", "Elks", "Foxes", "park a", "05/06/2031", "11:00", {"3"}),
        game("Winter Shield", "2", "Foxes", "Elks", "Kew Oval", "12/06/2031", "11:00", {"3"}),
    };
    const FixtureImportOutcome outcome = run(data);
    ASSERT_EQ(outcome.Blocks.size(), 2);
    EXPECT_EQ(outcome.Imported, 5);
    const int spring = count("select COMP_ID from COMP where NAME='Spring Cup'");
    const int winter = count("select COMP_ID from COMP where NAME='Winter Shield'");
    // Without an id the queries below would look at no competition at all, so the test stops here.
    ASSERT_GT(spring, 0);
    ASSERT_GT(winter, 0);
    // Each new pool competition counts its own pools and starts on its own first date.
    EXPECT_EQ(text("select COMPSTYLE||'/'||NUMGROUPS||'/'||START_DATE||'/'||NUM_ROUNDS||'/'||STARTED from COMP where COMP_ID=?",
                   {spring}),
              "3/2/2031-04-03/2/T");
    // NUMGROUPS counts the pools in use: Winter Shield has only pool 3 and gets 1, not 3.
    EXPECT_EQ(text("select COMPSTYLE||'/'||NUMGROUPS||'/'||START_DATE||'/'||NUM_ROUNDS from COMP where COMP_ID=?", {winter}),
              "3/1/2031-06-05/2");
    // Ants and Bees occur in two rounds but are created and entered once, with the pool taken from
    // their rows.
    EXPECT_EQ(column("select t.NAME||'|'||c.GROUPNO from TEAMS t join COMPETITORS c on c.COMPETITORID=t.TEAM_ID where c.COMPID=?"
                   " order by t.NAME",
                   {spring}),
              (QStringList{"Ants|1", "Bees|1", "Cats|2", "Dogs|2"}));
    // Pool 1 takes the name given in its row; pool 2 has none and is named after its number.
    EXPECT_EQ(column("select GROUPNO||'|'||GROUPNAME from COMPGROUPS where COMPID=? order by GROUPNO", {spring}),
              (QStringList{"1|Pool Alpha", "2|Pool 2"}));
    // Venues are made once; a new competition may use an existing one.
    EXPECT_EQ(count("select count(*) from GROUNDS where upper(NAME)='PARK A'"), 1);
    EXPECT_EQ(count("select count(*) from GROUNDS where upper(NAME)='PARK B'"), 1);
    // The seeded Kew Oval plus Park A and Park B; "park a" in the second block must find the venue
    // made by the first.
    EXPECT_EQ(count("select count(*) from GROUNDS"), 3);
    // Pool games number their teams within the pool; the rows find the new teams and venues.
    EXPECT_EQ(column("select m.GROUPNO||'|'||t1.NAME||'|'||m.TEAM_1_NUMBER||'|'||t2.NAME||'|'||m.TEAM_2_NUMBER||'|'||g.NAME from MATCHES m"
                   " join TEAMS t1 on t1.TEAM_ID=m.TEAM_1 join TEAMS t2 on t2.TEAM_ID=m.TEAM_2"
                   " join GROUNDS g on g.GROUND_ID=m.GROUND_ID where m.COMP_ID=? order by m.MATCH_NUMBER",
                   {spring}),
              (QStringList{"1|Ants|1|Bees|2|Park A", "1|Ants|1|Bees|2|Park A", "2|Cats|3|Dogs|4|Park B"}));
    EXPECT_TRUE(log().contains("Competition Spring Cup does not exist and will be created"));
}

// The file is one transaction: a block fails while its games are written,
// after its competition, teams and venues were made, and goes back to its
// savepoint alone.
TEST_F(FixtureImportTest, FailingBlockLeavesNoTraceOfIt)
{
    exec("create exception TEST_FAILURE 'injected failure'");
    // The trigger fails inserts for Bad Cup alone, so the second block can succeed in the same
    // run. It looks the name up in COMP, which works because the competition is written before its
    // games.
    exec("create trigger TEST_FAIL_BLOCK for MATCHES active before insert position 99 as begin"
         " if (exists(select 1 from COMP where COMP_ID=new.COMP_ID and NAME='Bad Cup')) then exception TEST_FAILURE; end");
    // Counts taken before the run show whether teams and venues made for the failed block are gone
    // again.
    const int grounds = count("select count(*) from GROUNDS");
    const int teams = count("select count(*) from TEAMS");
    // The failing row carries a round description and a pool name, so there is more than the game
    // itself to undo. The good block comes second, to show that the run carries on after the
    // error.
    const office::SheetRows data = {
        game("Bad Cup", "1", "Ants", "Bees", "Park A", "03/04/2031", "09:00", {"", "", "R1,Round One", "Top"}),
        game("Metro League", "11", "Lions", "Tigers", "KEW", "10/05/2031", "14:00"),
    };
    const FixtureImportOutcome outcome = run(data);
    ASSERT_EQ(outcome.Blocks.size(), 2);
    EXPECT_FALSE(outcome.Blocks.at(0).Imported);
    EXPECT_TRUE(outcome.Blocks.at(0).Error.contains("injected failure")) << outcome.Blocks.at(0).Error.toStdString();
    EXPECT_TRUE(outcome.Blocks.at(1).Imported);
    EXPECT_EQ(outcome.Imported, 1);
    EXPECT_EQ(count("select count(*) from COMP where NAME='Bad Cup'"), 0);
    EXPECT_EQ(count("select count(*) from GROUNDS"), grounds);
    EXPECT_EQ(count("select count(*) from TEAMS"), teams);
    EXPECT_EQ(count("select count(*) from ROUNDDESC"), 0);
    // The ten seeded games plus the one from the good block.
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=70"), 11);
    EXPECT_TRUE(dialogs.asked().isEmpty());  // the window shows the block's error
    EXPECT_TRUE(log().contains("Competition Bad Cup was not imported. The error message was "));
    // The game that failed must not be reported as imported; the expectations on either side prove
    // that the log was readable.
    EXPECT_FALSE(log().contains("Game in round 1 between Ants and Bees"));
    EXPECT_TRUE(log().contains("1 of 2 games were imported"));
    // The work table is left empty for the next run.
    EXPECT_EQ(count("select count(*) from TEMPEDITFIXTURE"), 0);
}

} // namespace pennant::testing
