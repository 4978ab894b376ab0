// The section importers of the online results file, per sport as tables of
// cases, on a scratch database.

#include "OnlineResultsFixture.h"

#include "core/Terminology.h"

namespace pennant::testing {
namespace {

using sync::ImportDetailedPlayersSection;
using sync::ImportFinalInningSection;
using sync::ImportInningSection;
using sync::ImportPlayerRolesSection;
using sync::ImportSelectedPlayersSection;

// A MATCH line: match id, the two names and the notes in field 26.
QString matchLine(const QString &id, const QString &notes = {}, qint64 toss = 0, qint64 battedFirst = 0)
{
    // Map keys are field positions counted from 0. A toss or battedFirst of 0 becomes an empty
    // field rather than the text "0", so a plain line carries neither.
    return OnlineResultsTest::fields(26, {{0, id}, {3, "Home"}, {4, "Away"}, {5, toss ? QString::number(toss) : ""},
                                          {6, battedFirst ? QString::number(battedFirst) : ""}, {26, notes}});
}

class OnlineImportTest : public OnlineResultsTest
{
public:
    // The column name is joined into the SQL because a placeholder can stand only for a value, so
    // pass literal names. The result stays a QVariant so that tests can tell null from 0.
    QVariant matchValue(int id, const QString &column)
    {
        return value("select " + column + " from Matches where Match_ID=?", {id});
    }
    // PeriodNo 0 is the row in which these tests look for the figures of the whole match. The keys
    // of the returned map are column names in capitals, as the expected maps write them.
    QVariantMap teamStat(int match, int team)
    {
        return rowOf("select * from TeamStat where MatchID=? and TeamID=? and PeriodNo=0", {match, team});
    }
    // Without a playNo the column is set to null, not to an empty text, so the row looks like a
    // player who has no number yet.
    void gamePlayer(int match, int team, int member, const QString &playNo = {})
    {
        exec("insert into GamePlayers (MatchID, TeamID, PlayerID, PlayNo) values (?, ?, ?, ?)",
             {match, team, member, playNo.isEmpty() ? QVariant() : QVariant(playNo)});
    }
};

// ------------------------------------------------------------------ MATCH

TEST_F(OnlineImportTest, MatchLinesSetNotesAndTodaysUnscoredResultsButLeaveLockedMatches)
{
    season(1, 4);
    // With HasResults at 'F', match 10 is expected to end 0-0 and played although its line carries
    // no score.
    exec("update Comp set HasResults='F' where Comp_ID=1");
    match(10, 1, 2);
    // Tomorrow's match gets the same kind of line as match 10, so the date is what keeps its score
    // null and Played at 'F'.
    match(11, 3, 4, 1, {{"MATCH_DATE", QDate::currentDate().addDays(1)}});
    match(12, 1, 3, 2, {{"LOCKED", "T"}, {"MATCH_NOTES", "kept"}, {"TEAM_1_SCORE", 5}});
    // Both matches get a line-up and a role, so the counts below show that the import empties
    // match 10 and leaves the locked match 12 alone.
    for (int m : {10, 12}) {
        gamePlayer(m, 1, 1);
        exec("insert into GamePlayerRoles (MatchID, TeamID, PlayerID, UniqueID) values (?, 1, 1, 1)", {m});
    }
    const QStringList log = importMatches({matchLine("10", "one<br>two<BR>three"), matchLine("11"),
                                           matchLine("12", "changed"), matchLine("x1")});
    EXPECT_EQ(matchValue(10, "Match_Notes").toString(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(matchValue(10, "Team_1_Score").toInt(), 0);
    EXPECT_EQ(matchValue(10, "Team_2_Score").toInt(), 0);
    EXPECT_EQ(matchValue(10, "Played").toString(), "T");
    EXPECT_TRUE(matchValue(11, "Team_1_Score").isNull());   // tomorrow: as it was
    EXPECT_EQ(matchValue(11, "Played").toString(), "F");
    EXPECT_EQ(matchValue(12, "Match_Notes").toString(), "kept");
    EXPECT_EQ(value("select count(*) from GamePlayers where MatchID=10").toInt(), 0);
    EXPECT_EQ(value("select count(*) from GamePlayerRoles where MatchID=10").toInt(), 0);
    EXPECT_EQ(value("select count(*) from GamePlayers where MatchID=12").toInt(), 1);
    EXPECT_EQ(value("select count(*) from GamePlayerRoles where MatchID=12").toInt(), 1);
    EXPECT_TRUE(log.contains("Line 3 section MATCHES. This game is excluded from the import"));
    // The message counts fields from 1, whereas fields() counts from 0, so position 0 is reported
    // as field 1.
    EXPECT_TRUE(log.contains("Line 4 section MATCHES. The line is not valid: field 1 (match id) is \"x1\", not a number"));
    EXPECT_TRUE(log.contains(QStringLiteral("10,Seniors, Home vs Away %1").arg(QDate::currentDate().toString("dd/MM/yyyy"))));
}

TEST_F(OnlineImportTest, WithoutThePlayersOptionTheLineUpsStay)
{
    season(1);
    match(10, 1, 2);
    gamePlayer(10, 1, 1);
    // The options are scores first, then players. With players off, the match line must not clear
    // the line-up, because no later section would fill it again.
    importMatches({matchLine("10")}, options(true, false));
    EXPECT_EQ(value("select count(*) from GamePlayers where MatchID=10").toInt(), 1);
}

TEST_F(OnlineImportTest, CricketMatchLinesSetTheTossAndEmptyTheInnings)
{
    season(7);
    match(10, 1, 2);
    // An innings row left from an earlier import, which the match line has to remove before the
    // player sections write new ones.
    exec("insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num) values (10, 1, 1, 1)");
    // Toss and batted first arrive as online team ids and are stored as local ones: 1002 becomes
    // team 2 and 1001 becomes team 1. Match 99 is not in the database, and its line must not
    // disturb match 10.
    importMatches({matchLine("10", "n", 1002, 1001), matchLine("99")});
    EXPECT_EQ(matchValue(10, "Toss").toInt(), 2);
    EXPECT_EQ(matchValue(10, "Batted_First").toInt(), 1);
    EXPECT_EQ(matchValue(10, "Match_Notes").toString(), "n");
    EXPECT_EQ(value("select count(*) from PlayerInnings").toInt(), 0);
}

// ------------------------------------------------------------------ SELECTED_PLAYERS

TEST_F(OnlineImportTest, LineUpsRegisterMembersAndKeepAPlayingNumberAlreadySet)
{
    season(1);
    match(10, 1, 2);
    // Member 2 starts as inactive with number 7. The import must make the registration active but
    // keep the 7, while the line-up of the match takes the 23 from the file.
    exec("insert into RegPlay (Player_ID, Team_ID, Comp_ID, PlayNo, Is_Active, RecStatus) values (2, 1, 1, '7', 'F', 0)");
    const QStringList log = importSection(ImportSelectedPlayersSection,
                                          {"5001\tPat One\t10\t1001\tx",          // five fields: no number
                                           "5002\tPat Two\t10\t1001\tx\t23",      // six, no TAB at the end
                                           "5003\tPat Three\t10\t1002\tx\t4\t",
                                           "5999\tNobody\t10\t1001\tx\t9"});
    EXPECT_TRUE(value("select PlayNo from GamePlayers where MatchID=10 and PlayerID=1").isNull());
    EXPECT_EQ(value("select PlayNo from GamePlayers where MatchID=10 and PlayerID=2").toString(), "23");
    EXPECT_EQ(value("select PlayerName from GamePlayers where PlayerID=3").toString(), "Pat Three");
    EXPECT_EQ(value("select PlayNo from RegPlay where Player_ID=2 and Team_ID=1 and Comp_ID=1").toString(), "7");
    EXPECT_EQ(value("select Is_Active from RegPlay where Player_ID=2").toString(), "T");
    // Member 3 had no registration, so a new one is made and takes its number, 4, from the
    // line-up.
    EXPECT_EQ(value("select PlayNo from RegPlay where Player_ID=3 and Team_ID=2 and Comp_ID=1").toString(), "4");
    // Three of the four lines name a known member, and each of those three gets its season
    // statistics marked for a rebuild.
    EXPECT_EQ(value("select count(*) from SeasonStats where NeedsRebuild='T' and CompID=1").toInt(), 3);
    EXPECT_TRUE(log.contains("Line 4 section SELECTED PLAYERS. Player \"Nobody OnlineID - 5999 is not present in database"));
    EXPECT_TRUE(log.contains("Registered Pat Two as an active member of team Team 1"));
    EXPECT_TRUE(log.contains("Pat One imported in match 10"));
}

TEST_F(OnlineImportTest, CricketLineUpsGiveTwoInningsAndSkipAMissingMatch)
{
    season(7);
    match(10, 1, 2);
    // In cricket the fifth field is the batting position. One line yields two PlayerInnings rows,
    // one per innings, both at position 3. The second line names a match that does not exist and
    // must stop before the member is registered.
    const QStringList log = importSection(ImportSelectedPlayersSection,
                                          {line({"5001", "Pat One", "10", "1001", "3"}),
                                           line({"5002", "Pat Two", "77", "1001", "4"})});
    EXPECT_EQ(value("select count(*) from PlayerInnings where Player_ID=1 and Bat_Position=3").toInt(), 2);
    EXPECT_EQ(value("select count(*) from RegPlay where Player_ID=2").toInt(), 0);   // not in competition 0
    EXPECT_TRUE(log.contains("Line 2 section SELECTED PLAYERS. This match is not in the database"));
}

// ------------------------------------------------------------------ INNING

TEST_F(OnlineImportTest, TeamMatchDataFollowsTheSportsLayout)
{
    // Each sport maps fields to columns its own way. Sport 1 joins pairs, and the last pair also
    // gets its points: 4 and 3 give 4.3-27, as 4*6+3=27; the score is field 17 as it stands. Sport
    // 18 crosses two fields: 14 goes to STAT5 and 13 to STAT6. Sport 19 stores a percentage, 3 of
    // 4 being 75, and 0 when the divisor is 0. Sport 20 adds fields 9 to 12, 1+2+3+4=10. For sport
    // 10 a blank field is null but "0" is a real 0.
    struct Case {
        int sport;
        // Holds just the fields that matter to the case. The loop adds match and team at positions
        // 2 and 3, so a case must not use these two.
        QMap<int, QString> fields;
        QVariantMap expected;    // TEAMSTAT columns; "SCORE": Team_1_Score
    } cases[] = {
        {1,
         {{9, "3"}, {10, "1"}, {11, "2"}, {12, "2"}, {13, "1"}, {14, "0"}, {15, "4"}, {16, "3"}, {17, "61"}},
         {{"STAT41", "3.1"}, {"STAT42", "2.2"}, {"STAT43", "1.0"}, {"STAT44", "4.3-27"}, {"STAT1", 3.0},
          {"STAT8", 3.0}, {"HIGHLIGHTS", QVariant()}, {"SCORE", 61.0}}},
        {18,
         {{4, "hl"}, {9, "1"}, {10, "2"}, {11, "3"}, {12, "4"}, {13, "5"}, {14, "6"}, {15, "7"}},
         {{"STAT5", 6.0}, {"STAT6", 5.0}, {"STAT7", 7.0}, {"HIGHLIGHTS", QVariant()}, {"SCORE", 2.0}}},
        {19, {{9, "3"}, {14, "0"}}, {{"STAT1", 3.0}, {"STAT2", 0.0}, {"STAT3", 0.0}, {"SCORE", 3.0}}},
        {19, {{9, "3"}, {14, "4"}}, {{"STAT3", 75.0}}},
        {10, {{4, "goals"}, {9, " "}, {10, "2"}}, {{"STAT1", QVariant()}, {"STAT2", 2.0}, {"HIGHLIGHTS", "goals"},
                                                   {"SCORE", 2.0}}},
        {10, {{9, "0"}, {10, "1"}}, {{"STAT1", 0.0}}},
        {20, {{9, "1"}, {10, "2"}, {11, "3"}, {12, "4"}, {13, "5"}}, {{"STAT5", 10.0}, {"STAT6", 5.0}, {"SCORE", 10.0}}},
        {8, {{9, "1"}, {13, "22"}}, {{"STAT5", 22.0}, {"SCORE", 22.0}}},
        {6, {{4, "h"}, {9, "88"}}, {{"STAT21", 88.0}, {"HIGHLIGHTS", "h"}, {"SCORE", 88.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sport);
        // Every case starts from empty tables so that season() and match() can create the same ids
        // again for the next sport. Rows that refer to others go first, so keep this order when a
        // table is added.
        exec("delete from LadderStatus");
        exec("delete from TeamStat");
        exec("delete from Matches");
        exec("delete from CompGroups");
        exec("delete from Competitors");
        exec("delete from Comp");
        exec("delete from Teams");
        exec("delete from Playraw");
        season(c.sport);
        match(10, 1, 2);
        QMap<int, QString> f = c.fields;
        f.insert(2, "10");
        f.insert(3, "1001");
        importSection(ImportInningSection, {fields(19, f)});
        const QVariantMap row = teamStat(10, 1);
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it) {
            // SCORE is not a TeamStat column: it stands for the score that the import copies to
            // the match itself, here for side 1.
            const QVariant got = it.key() == "SCORE" ? matchValue(10, "Team_1_Score") : row.value(it.key());
            // Null is compared separately because a null QVariant turns into an empty text, which
            // the comparison below could not tell from a stored empty value.
            EXPECT_EQ(got.isNull(), it.value().isNull()) << it.key().toStdString();
            if (!it.value().isNull()) {
                // Comparing as text lets a number match whatever numeric type the column returns:
                // 3.0 and 3 both read "3".
                EXPECT_EQ(got.toString(), it.value().toString()) << it.key().toStdString();
            }
        }
        EXPECT_EQ(matchValue(10, "Played").toString(), "T");
    }
}

TEST_F(OnlineImportTest, AnUnknownTeamIsSkippedAndACompleteRoundIsFlagged)
{
    season(10, 4);
    match(10, 1, 2);
    match(11, 3, 4);
    // The first line names an unknown team. It must be logged without leaving a TeamStat row for
    // team 0, and the second line must still give match 10 its result.
    const QStringList log = importSection(
        ImportInningSection, {fields(10, {{2, "10"}, {3, "4242"}, {10, "3"}}), fields(10, {{2, "10"}, {3, "1001"}, {10, "3"}})});
    EXPECT_TRUE(log.contains("Line 1 section INNINGS. The team with onlineID - 4242 is not in the database"));
    EXPECT_EQ(value("select count(*) from TeamStat where TeamID=0").toInt(), 0);
    EXPECT_EQ(value("select count(*) from LadderStatus").toInt(), 0);   // match 11 still to play
    // This result completes round 1, and only now may the ladder entry appear. One line per match
    // is enough, since each match here has the line of a single team.
    importSection(ImportInningSection, {fields(10, {{2, "11"}, {3, "1003"}, {10, "1"}})});
    EXPECT_EQ(rowOf("select Log_ID, Comp_ID, RoundNo, GroupNo, Rebuilt from LadderStatus"),
              QVariantMap({{"LOG_ID", 1}, {"COMP_ID", 1}, {"ROUNDNO", 1}, {"GROUPNO", -1}, {"REBUILT", "F"}}));
    EXPECT_EQ(value("select Last_Round_Played from Comp where Comp_ID=1").toInt(), 1);
}

// The run's summary says what was imported and what was left out, and why.
TEST_F(OnlineImportTest, TheSummarySaysWhatWasSkippedAndWhy)
{
    // Keeps the status lines in the order they arrive, because the test checks that the reasons
    // come directly after the summary.
    struct Console : sync::UploaderStatusSink
    {
        void AddStatusLine(bool, bool, const QString &text, int) override { lines << text; }
        QStringList lines;
    } console;
    season(10, 4);
    match(10, 1, 2);
    match(11, 3, 4);
    const QStringList file{"###MATCH_START###",
                           fields(26, {{0, "10"}, {3, "Home"}, {4, "Away"}}),
                           fields(26, {{0, "11"}, {3, "Home"}, {4, "Away"}}),
                           "###MATCH_END###",
                           "###INNING_START###",
                           fields(10, {{2, "10"}, {3, "4242"}, {10, "3"}}),
                           fields(10, {{2, "11"}, {3, "1003"}, {10, "1"}}),
                           "###INNING_END###"};
    // The run writes through a transaction that the caller owns, so the caller also has to commit
    // it.
    db::Transaction tr(conn());
    sync::OnlineImportRun run(tr, stats);
    // The sport picks the field layout and has to be set before the sections are read.
    run.sport = 10;
    run.options = options(true, false);
    run.logId = 1;
    run.status = &console;
    int count = 0;
    ASSERT_TRUE(sync::ImportOnlineResultsSections(run, file, count));
    tr.commit();
    // Two matches are counted although an INNING line of match 10 is skipped: the count follows
    // the match lines, not the lines that succeed later.
    EXPECT_EQ(count, 2);
    const int at = int(console.lines.indexOf("Synchronisation completed - 2 matches imported, 1 line skipped:"));
    // indexOf gives -1 when the summary is missing, and at + 1 would then read the first line, so
    // the test must stop here.
    ASSERT_GE(at, 0) << console.lines.join('|').toStdString();
    EXPECT_EQ(console.lines.value(at + 1), "Line 1 section INNINGS. The team with onlineID - 4242 is not in the database");
    // Without skipped lines the text ends after the matches, with no colon, because no list of
    // reasons follows.
    EXPECT_EQ(sync::OnlineImportSummary(6, 0), "Synchronisation completed - 6 matches imported");
    EXPECT_EQ(sync::OnlineImportSummary(1, 3), "Synchronisation completed - 1 matches imported, 3 lines skipped:");
}

TEST_F(OnlineImportTest, CricketInningsTranslateTheFinalisationAndReadOvers)
{
    season(7);
    match(10, 1, 2);
    // Field 0 is the innings number, field 9 the wickets, 10 the runs, 11 the overs and 18 the
    // extras. The finalisation code is translated, D to DEC. In the second line the unreadable
    // overs become 0 and the unknown code ZZ becomes null, yet the row is still written.
    importSection(ImportInningSection,
                  {fields(18, {{0, "1"}, {2, "10"}, {3, "1001"}, {4, "hl"}, {9, "7"}, {10, "149"}, {11, "12.3"},
                               {12, "D"}, {18, "9"}}),
                   fields(18, {{0, "2"}, {2, "10"}, {3, "1001"}, {11, "abc"}, {12, "ZZ"}})});
    EXPECT_EQ(rowOf("select Score, Wkts, Overs, Finalisation_Code, Extras, Highlights from TeamInnings where"
                    " Innings_Num=1"),
              QVariantMap({{"SCORE", 149}, {"WKTS", 7}, {"OVERS", 12.3}, {"FINALISATION_CODE", "DEC"}, {"EXTRAS", 9},
                           {"HIGHLIGHTS", "hl"}}));
    EXPECT_EQ(value("select Overs from TeamInnings where Innings_Num=2").toDouble(), 0.0);
    EXPECT_TRUE(value("select Finalisation_Code from TeamInnings where Innings_Num=2").isNull());
    // For cricket the runs stay with the innings, and the match score is not filled from them.
    EXPECT_TRUE(matchValue(10, "Team_1_Score").isNull());
}

// ------------------------------------------------------------------ DETAILED_PLAYERS

TEST_F(OnlineImportTest, PlayerStatisticsFollowTheSportsLayout)
{
    // Some columns are worked out, not copied. Sport 19 stores 3 of 4 as 75 and gives 0 when field
    // 16 is 0. Sport 20 adds fields 14 to 17, 1+1+1+2=5. Sport 12 turns field 12 into a flag, 1
    // being T and 2 being F. Field 15 holds votes for sports 8 and 18, and 0 votes must leave none
    // stored. For sport 1 neighbouring columns can come from distant fields: STAT1 from 11 but
    // STAT2 from 27.
    struct Case {
        int sport;
        QMap<int, QString> fields;
        QVariantMap expected;   // GAMEPLAYERS columns; "VOTES": the VOTES row's votes
    } cases[] = {
        {8, {{11, "2"}, {12, "3"}, {13, "1"}, {14, "yes"}, {15, "3"}},
         {{"STAT4", 15.0}, {"STAT31", "yes"}, {"VOTES", 3}}},
        {19, {{11, "3"}, {16, "4"}, {21, "1"}, {22, "0"}}, {{"STAT3", 75.0}, {"STAT14", 0.0}, {"STAT2", 4.0}}},
        {19, {{11, "3"}, {16, "0"}}, {{"STAT3", 0.0}}},
        {20, {{12, ""}, {13, "Yes"}, {14, "1"}, {15, "1"}, {16, "1"}, {17, "2"}}, {{"STAT31", "Yes"}, {"STAT5", 5.0}}},
        {20, {{12, ""}, {13, ""}}, {{"STAT31", ""}}},
        {12, {{11, "2"}, {12, "2"}}, {{"STAT1", 2.0}, {"STAT31", "F"}}},
        {12, {{12, "1"}}, {{"STAT31", "T"}}},
        {18, {{11, "1"}, {14, "4"}, {15, "0"}}, {{"STAT4", 4.0}, {"VOTES", QVariant()}}},
        {1, {{11, "5"}, {27, "6"}, {29, "9"}}, {{"STAT1", 5.0}, {"STAT2", 6.0}, {"STAT19", 9.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sport);
        // Empties the tables for the next case, starting with the rows that refer to others. The
        // names can be put into the statement because they come from this fixed list.
        for (const char *t : {"Votes", "GamePlayers", "Matches", "CompGroups", "Competitors", "Comp", "Teams", "Playraw"})
            exec(QStringLiteral("delete from %1").arg(t));
        season(c.sport);
        match(10, 1, 2);
        // The statistics belong to a line-up row, so the player is put into the match before the
        // section runs.
        gamePlayer(10, 1, 1);
        QMap<int, QString> f = c.fields;
        // Positions 2, 3 and 4 hold match, team and player as online ids; 5001 is member 1.
        f.insert(2, "10");
        f.insert(3, "1001");
        f.insert(4, "5001");
        importSection(ImportDetailedPlayersSection, {fields(29, f)});
        const QVariantMap row = rowOf("select * from GamePlayers where MatchID=10 and PlayerID=1");
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it) {
            // Votes are kept in a table of their own, so this key is looked up there and not in
            // the line-up row.
            const QVariant got = it.key() == "VOTES" ? value("select Votes from Votes where Match_ID=10 and Player_ID=1")
                                                     : row.value(it.key());
            EXPECT_EQ(got.isNull(), it.value().isNull()) << it.key().toStdString();
            if (!it.value().isNull()) {
                EXPECT_EQ(got.toString(), it.value().toString()) << it.key().toStdString();
            }
        }
    }
}

TEST_F(OnlineImportTest, PositionsMatchTheSportsCodesWhateverTheCase)
{
    season(1);
    match(10, 1, 2);
    gamePlayer(10, 1, 1);
    // Fields 13 and 14 name the same position in different case. Both match one code, and the role
    // must be stored once, not twice.
    const QStringList log = importSection(
        ImportDetailedPlayersSection,
        {fields(29, {{2, "10"}, {3, "1001"}, {4, "5001"}, {13, "fb"}, {14, "FB"}}),
         fields(29, {{2, "10"}, {3, "1001"}, {4, "5999"}})});
    EXPECT_EQ(value("select count(*) from GamePlayerRoles where MatchID=10 and PlayerID=1 and UniqueID=1").toInt(), 1);
    EXPECT_TRUE(log.contains("Line 2 section DETAILED PLAYERS. Player with onlineID - 5999 is not in the database"));
}

TEST_F(OnlineImportTest, EveryHowOutCodeAndTheBowlerUnderTheOtherTeam)
{
    season(7);
    match(10, 1, 2);
    // Codes are matched whole, not by a letter: R is stored as X while RO is stored as R, and HBT
    // becomes T while TO becomes K. DNB is the one code that leaves BATTED at F, and NO and RNO
    // are the two that count as not out.
    struct Code {
        QString file, stored, batted, notOut;
    } codes[] = {{"DNB", "D", "F", "F"}, {"C", "C", "T", "F"}, {"B", "B", "T", "F"},  {"LBW", "L", "T", "F"},
                 {"NO", "N", "T", "T"},  {"RO", "R", "T", "F"}, {"S", "S", "T", "F"},  {"R", "X", "T", "F"},
                 {"RNO", "Y", "T", "T"}, {"RH", "Z", "T", "F"}, {"HW", "H", "T", "F"}, {"CS", "W", "T", "F"},
                 {"OF", "O", "T", "F"},  {"HB", "A", "T", "F"}, {"HBT", "T", "T", "F"}, {"TO", "K", "T", "F"}};
    QStringList lines;
    for (int i = 0; i < 16; ++i) {
        // Each code gets an innings number of its own, 1 to 16, so one player can carry all
        // sixteen results without one overwriting another.
        exec("insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num) values (10, 1, 1, ?)", {i + 1});
        // Field 1 tells the kind of line: 1 is batting, 2 is bowling. For batting, field 11 holds
        // the runs, 13 the assistor and 14 the bowler. The assistor 5002 is found as member 2,
        // while 5999 is unknown and must be stored as 0 without losing the rest of the line.
        lines << fields(15, {{0, QString::number(i + 1)}, {1, "1"}, {2, "10"}, {3, "1001"}, {4, "5001"}, {5, "2"},
                             {11, QString::number(10 + i)}, {12, codes[i].file}, {13, "5002"}, {14, "5999"}});
    }
    // The bowler's innings belongs to team 2, though the bowling line below names team 1001, the
    // side that batted. The figures have to reach this row and not one under team 1.
    exec("insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num) values (10, 2, 2, 1)");
    // In a bowling line field 5 is the bowling position, followed from field 11 by overs, balls,
    // maidens, wickets and runs. Overs and balls agree: 3.5 is 3*6+5=23 balls.
    lines << fields(15, {{0, "1"}, {1, "2"}, {2, "10"}, {3, "1001"}, {4, "5002"}, {5, "1"}, {11, "3.5"}, {12, "23"},
                         {13, "1"}, {14, "4"}, {15, "17"}});
    importSection(ImportDetailedPlayersSection, lines);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(codes[i].file.toStdString());
        const QVariantMap row = rowOf("select * from PlayerInnings where Player_ID=1 and Innings_Num=?", {i + 1});
        EXPECT_EQ(row.value("HOW_OUT_ID").toString(), codes[i].stored);
        EXPECT_EQ(row.value("BATTED").toString(), codes[i].batted);
        EXPECT_EQ(row.value("NOT_OUT").toString(), codes[i].notOut);
        EXPECT_EQ(row.value("RUNS_SCORED").toInt(), 10 + i);
        EXPECT_EQ(row.value("ASSISTOR_ID").toInt(), 2);
        EXPECT_EQ(row.value("BOWLER_ID").toInt(), 0);
    }
    EXPECT_EQ(rowOf("select Overs, Balls, Maidens, Wkts, Runs_Conceded, Bowl_Position, Bowled from PlayerInnings"
                    " where Player_ID=2 and Team_ID=2"),
              QVariantMap({{"OVERS", 3.5}, {"BALLS", 23}, {"MAIDENS", 1}, {"WKTS", 4}, {"RUNS_CONCEDED", 17},
                           {"BOWL_POSITION", 1}, {"BOWLED", "T"}}));
}

// ------------------------------------------------------------------ PLAYER_ROLES

TEST_F(OnlineImportTest, RolesAreTheActiveCodesOfTheSportOnce)
{
    season(1);
    match(10, 1, 2);
    // Only the first code can match: 9002 belongs to sport 5, and 9003 has RecStatus 0 and so is
    // not active. Both are expected to be reported like a code that does not exist.
    exec("insert into Codes (UniqueID, CodeType, SportID, Abbrev, RecStatus) values (9001, -2, 1, 'CAPT', 1)");
    exec("insert into Codes (UniqueID, CodeType, SportID, Abbrev, RecStatus) values (9002, -2, 5, 'ZQX', 1)");
    exec("insert into Codes (UniqueID, CodeType, SportID, Abbrev, RecStatus) values (9003, -2, 1, 'INJ', 0)");
    // The same role comes twice in different case and must give one row. The remaining lines fail
    // one by one without ending the section.
    const QStringList log = importSection(ImportPlayerRolesSection,
                                          {line({"5001", "capt", "", "10", "1001"}), line({"5001", "CAPT", "", "10", "1001"}),
                                           line({"5001", "ZQX", "", "10", "1001"}), line({"5001", "INJ", "", "10", "1001"}),
                                           line({"5999", "CAPT", "", "10", "1001"})});
    EXPECT_EQ(value("select count(*) from GamePlayerRoles").toInt(), 1);
    EXPECT_EQ(value("select UniqueID from GamePlayerRoles where MatchID=10 and PlayerID=1 and TeamID=1").toInt(), 9001);
    EXPECT_TRUE(log.contains("Error in line 3 section PLAYER ROLES. The role or position \"ZQX\" does not appear to be "
                             "present in the database"));
    EXPECT_TRUE(log.contains("Error in line 4 section PLAYER ROLES. The role or position \"INJ\" does not appear to be "
                             "present in the database"));
    EXPECT_TRUE(log.contains("Line 5 section PLAYER ROLES. The player with onlineID - 5999 is not in the database"));
}

// ------------------------------------------------------------------ FINAL_INNING

TEST(OnlineCricketPoints, BattingAndBowlingBonusPoints)
{
    sync::CricketBonusRules r;
    r.battingRuns = 50;
    r.battingBonus = 1;
    r.secondInnings = true;
    r.inningsSeparate = true;
    // Full steps of 50 count. With separate innings 149 gives 2 and 51 gives 1, together 3.
    // Joined, 149+51=200 gives 4, because the remainders add up to one more step. Without the
    // second innings only the 2 remain.
    EXPECT_DOUBLE_EQ(sync::CricketBattingPoints(r, 149, 51), 3.0);
    r.inningsSeparate = false;
    EXPECT_DOUBLE_EQ(sync::CricketBattingPoints(r, 149, 51), 4.0);
    r.secondInnings = false;
    EXPECT_DOUBLE_EQ(sync::CricketBattingPoints(r, 149, 51), 2.0);
    // A step of 0 runs switches the bonus off and must not be divided by.
    r.battingRuns = 0;
    EXPECT_DOUBLE_EQ(sync::CricketBattingPoints(r, 149, 51), 0.0);
    r.bowlingWickets = 10;
    r.bowlingBonus = 5;
    // Bowling points are proportional and not rounded down: 7 of 10 wickets earn 0.7*5=3.5. With
    // the second innings, 7+6=13 wickets earn 6.5, so the bonus of 5 is not an upper limit.
    EXPECT_DOUBLE_EQ(sync::CricketBowlingPoints(r, 7, 6), 3.5);
    r.secondInnings = true;
    EXPECT_DOUBLE_EQ(sync::CricketBowlingPoints(r, 7, 6), 6.5);
    // As with the runs, 0 wickets means no bonus and avoids a division by zero.
    r.bowlingWickets = 0;
    EXPECT_DOUBLE_EQ(sync::CricketBowlingPoints(r, 7, 6), 0.0);
}

// The team is given as online id, the match by its own id. The meaning of result depends on the
// sport: cricket looks it up in ResultCtrl, team sports read it as a fixed code.
QString finalLine(int match, qint64 team, int result, const QString &report = {}, const QString &h1 = {})
{
    return OnlineResultsTest::fields(9, {{2, QString::number(match)}, {3, QString::number(team)}, {4, report},
                                         {5, h1}, {9, QString::number(result)}});
}

TEST_F(OnlineImportTest, CricketFinalDataGivesPointsAndTheWinnerByPoints)
{
    season(7);
    // Points per result type for scheme 77: type 1 earns 6, type 2 nothing and type 3 earns 3. The
    // competition picks the scheme through Result_Type_Number below.
    exec("insert into ResultCtrl (Result_ID, Result_Type_ID, Points) values (77, 1, 6)");
    exec("insert into ResultCtrl (Result_ID, Result_Type_ID, Points) values (77, 2, 0)");
    exec("insert into ResultCtrl (Result_ID, Result_Type_ID, Points) values (77, 3, 3)");
    exec("update Comp set Result_Type_Number=77, Batting_Bonus_Pts=1, Batting_Pts_Runs=50, Bowling_Bonus_Pts=5,"
         " Bowling_Pts_Wkts=10, Bonus_Pts_Second_Innings='F'");
    match(10, 1, 2);
    match(11, 1, 2, 2);
    // Team 1 gets 6 for the result, 2 for 149 runs in steps of 50, and 3.5 for the 7 wickets the
    // other side lost, 11.5 in all. Bowling points thus come from the opponent's innings; its own
    // 3 wickets would give 1.5.
    exec("insert into TeamInnings (Match_ID, Team_ID, Innings_Num, Score, Wkts) values (10, 1, 1, 149, 3)");
    exec("insert into TeamInnings (Match_ID, Team_ID, Innings_Num, Score, Wkts) values (10, 2, 1, 120, 7)");
    // For cricket the match report comes from field 5, with its line break turned into a
    // semicolon. Match 11 has no innings, so both sides have just their 3 points and there is no
    // winner.
    importSection(ImportFinalInningSection, {finalLine(10, 1001, 1, "", "first<br>second"), finalLine(10, 1002, 2),
                                             finalLine(11, 1001, 3), finalLine(11, 1002, 3)});
    EXPECT_EQ(rowOf("select Team1_Result_Type, Team1_Points, Team1_Batting_Pts, Team1_Bowling_Pts, Team1_Total_Pts,"
                    " MatchReport1, Winner, Imported, Played from Matches where Match_ID=10"),
              QVariantMap({{"TEAM1_RESULT_TYPE", 1}, {"TEAM1_POINTS", 6.0}, {"TEAM1_BATTING_PTS", 2.0},
                           {"TEAM1_BOWLING_PTS", 3.5}, {"TEAM1_TOTAL_PTS", 11.5}, {"MATCHREPORT1", "first;second"},
                           {"WINNER", 1}, {"IMPORTED", "T"}, {"PLAYED", "T"}}));
    EXPECT_EQ(matchValue(11, "Winner").toInt(), 0);   // equal points
    EXPECT_FALSE(matchValue(10, "ImportTime").isNull());
}

TEST_F(OnlineImportTest, TeamSportFinalDataSetsWinnerForfeitAndPlayed)
{
    season(10, 4);
    // The score a forfeit is given, winner's side first. It is needed for match 11, whose line
    // carries no score.
    exec("update Comp set Forfeit_Win_For=3, Forfeit_Win_Agst=0");
    match(10, 1, 2);
    match(11, 3, 4);
    match(12, 1, 3, 2);
    match(13, 2, 4, 2);
    for (int m : {10, 11, 12, 13})
        for (int t = 1; t <= 4; ++t)
            exec("insert into TeamStat (MatchID, TeamID, PeriodNo) values (?, ?, 0)", {m, t});
    // Each text field treats line breaks differently: a newline in the report, a semicolon in the
    // first highlights and a comma in the fourth. Double quotes are removed from the report.
    const QStringList log = importSection(
        ImportFinalInningSection,
        {fields(9, {{2, "10"}, {3, "1001"}, {4, "a \"big\" win<br>yes"}, {5, "x<BR>y"}, {6, "b"}, {7, "c"}, {8, "d<br>e"},
                    {9, "1"}}),
         finalLine(10, 1002, 3),            // a draw after a win: the later line holds
         finalLine(11, 1004, 5),            // forfeit win of side 2
         finalLine(12, 1001, 0),            // not played
         finalLine(13, 4242, 1)});          // unknown team: skipped
    EXPECT_EQ(rowOf("select Winner, Forfeit, MatchReport1, Played, Imported from Matches where Match_ID=10"),
              QVariantMap({{"WINNER", 0}, {"FORFEIT", "F"}, {"MATCHREPORT1", "a big win\nyes"}, {"PLAYED", "T"},
                           {"IMPORTED", "T"}}));
    EXPECT_EQ(rowOf("select Highlights, Highlights2, Highlights3, Highlights4 from TeamStat where MatchID=10 and TeamID=1"),
              QVariantMap({{"HIGHLIGHTS", "x;y"}, {"HIGHLIGHTS2", "b"}, {"HIGHLIGHTS3", "c"}, {"HIGHLIGHTS4", "d,e"}}));
    // Team 1004 is side 2 of match 11. Winner holds the team id, 4, not the side, and the forfeit
    // score goes to that side: 0-3.
    EXPECT_EQ(rowOf("select Winner, Forfeit, Team_1_Score, Team_2_Score from Matches where Match_ID=11"),
              QVariantMap({{"WINNER", 4}, {"FORFEIT", "T"}, {"TEAM_1_SCORE", 0.0}, {"TEAM_2_SCORE", 3.0}}));
    // Imported and Played are separate: result 0 marks the match as imported yet leaves it
    // unplayed. A skipped line, as for match 13, sets neither.
    EXPECT_EQ(matchValue(12, "Played").toString(), "F");
    EXPECT_EQ(matchValue(12, "Imported").toString(), "T");
    EXPECT_EQ(matchValue(13, "Imported").toString(), "F");
    EXPECT_TRUE(log.contains("Line 5 section FINAL MATCH DATA. The team with onlineID - 4242 is not a team of match 13; "
                             "the line is skipped"));
}

// The winners move on to the matches waiting for them: by the later match's
// Team1From/Team2From and by the result's own WinnerTo. A match no other
// match names fills nothing backwards.
TEST_F(OnlineImportTest, FinalDataMovesWinnersIntoTheMatchesWaitingForThem)
{
    season(10, 4);
    match(10, 1, 2);
    // The link can be stored at either end. Match 11 sends its winner forward to side 2 of match
    // 13, while matches 13 and 14 name match 10 as their source, W asking for its winner and L for
    // its loser. Team 0 is a side still to be filled.
    match(11, 3, 4, 1, {{"WINNERTO", 13}, {"WINNERPOS", 2}});
    match(12, 1, 3);
    match(13, 0, 0, 2, {{"TEAM1FROM", 10}, {"TEAM1HOWTHERE", "W"}});
    match(14, 0, 0, 2, {{"TEAM2FROM", 10}, {"TEAM2HOWTHERE", "L"}});
    for (int m : {10, 11, 12})
        for (int t = 1; t <= 4; ++t)
            exec("insert into TeamStat (MatchID, TeamID, PeriodNo) values (?, ?, 0)", {m, t});
    // Team 2 wins match 10 and becomes side 1 of match 13, and the loser, team 1, becomes side 2
    // of match 14. Team 3 wins match 11 and takes side 2 of match 13. Match 12 has a result too
    // but leads nowhere.
    importSection(ImportFinalInningSection, {finalLine(10, 1002, 1), finalLine(11, 1003, 1), finalLine(12, 1001, 1)});
    EXPECT_EQ(rowOf("select Team_1, Team_2 from Matches where Match_ID=13"),
              QVariantMap({{"TEAM_1", 2}, {"TEAM_2", 3}}));
    EXPECT_EQ(rowOf("select Team_1, Team_2 from Matches where Match_ID=14"),
              QVariantMap({{"TEAM_1", 0}, {"TEAM_2", 1}}));
    // The teams of match 12 stay as entered, although teams 1 and 3 also appear in the other
    // results.
    EXPECT_EQ(rowOf("select Team_1, Team_2 from Matches where Match_ID=12"),
              QVariantMap({{"TEAM_1", 1}, {"TEAM_2", 3}}));
}

TEST_F(OnlineImportTest, LockedMatchesAreLeftAsTheyAreByEverySection)
{
    season(1);
    match(10, 1, 2, 1, {{"LOCKED", "T"}});
    gamePlayer(10, 1, 1);
    db::Transaction tr(conn());
    sync::OnlineImportRun run(tr, stats);
    run.sport = 1;
    run.options = options();
    int count = 0;
    // One otherwise usable line per section, all for the locked match, so each section has to
    // check the lock itself and cannot rely on the MATCH section having refused it.
    const QStringList file{"###MATCH_START###", matchLine("10", "n"), "###MATCH_END###",
                           "###SELECTED_PLAYERS_START###", "5002\tPat\t10\t1001\tx\t4", "###SELECTED_PLAYERS_END###",
                           "###INNING_START###", fields(17, {{2, "10"}, {3, "1001"}, {17, "50"}}), "###INNING_END###",
                           "###DETAILED_PLAYERS_START###", fields(29, {{2, "10"}, {3, "1001"}, {4, "5001"}, {11, "9"}}),
                           "###DETAILED_PLAYERS_END###", "###PLAYER_ROLES_START###", line({"5001", "FB", "", "10", "1001"}),
                           "###PLAYER_ROLES_END###", "###FINAL_INNING_START###", finalLine(10, 1001, 1),
                           "###FINAL_INNING_END###"};
    ASSERT_TRUE(sync::ImportOnlineResultsSections(run, file, count));
    tr.commit();
    // The locked match still counts, and the call returns true: an excluded match is not a failed
    // import.
    EXPECT_EQ(count, 1);
    // The whole log is compared, so an extra message from any section would fail the test as well.
    EXPECT_EQ(run.log, QStringList({"Line 1 section MATCHES. This game is excluded from the import",
                                    "Line 1 section SELECTED PLAYERS. This match is excluded from the import",
                                    "Line 1 section INNINGS. This match is excluded from the import",
                                    "Line 1 section DETAILED PLAYERS. This match is excluded from the import",
                                    "Line 1 section PLAYER ROLES. This match is excluded from the import",
                                    "Line 1 section FINAL MATCH DATA. This game is excluded from the import"}));
    EXPECT_EQ(rowOf("select Played, Imported, Winner, Match_Notes from Matches"),
              QVariantMap({{"PLAYED", "F"}, {"IMPORTED", "F"}, {"WINNER", QVariant()}, {"MATCH_NOTES", QVariant()}}));
    EXPECT_TRUE(value("select Stat1 from GamePlayers where PlayerID=1").isNull());
}

TEST_F(OnlineImportTest, LineUpAndTeamMessagesUseTheCustomersWords)
{
    season(1);
    match(10, 1, 2, 1, {{"LOCKED", "T"}});
    // The word list is shared by the whole process. It has to be put back right after the imports,
    // before any check, or later tests would read messages in the changed words.
    const QStringList saved = TerminologyList();
    InstallTerminology({"match=game"});
    const QStringList lineUps = importSection(ImportSelectedPlayersSection, {"5001\tPat\t10\t1001\tx\t4"});
    const QStringList teams = importSection(ImportInningSection, {fields(10, {{2, "77"}, {3, "1001"}})});
    // The role message is expected with "match" even under the changed list: its wording is fixed,
    // unlike the two before it.
    const QStringList roles = importSection(ImportPlayerRolesSection, {line({"5001", "FB", "", "10", "1001"})});
    InstallTerminology(saved);
    EXPECT_EQ(lineUps, QStringList({"Line 1 section SELECTED PLAYERS. This game is excluded from the import"}));
    EXPECT_EQ(teams, QStringList({"Line 1 section INNINGS. This game is not in the database"}));
    EXPECT_EQ(roles, QStringList({"Line 1 section PLAYER ROLES. This match is excluded from the import"}));
}

TEST_F(OnlineImportTest, AFailedLineIsUndoneAloneAndTheSectionGoesOn)
{
    season(10, 4);
    match(10, 1, 2);
    match(11, 3, 4);
    // The trigger makes the database itself refuse team 3, so the failure comes in the middle of a
    // line, after the match score has been written.
    exec("create exception TEST_TEAM_REFUSED 'team 3 refused'");
    exec("create trigger TEST_TEAMSTAT_3 for TEAMSTAT before insert as begin "
         "  if (new.TEAMID = 3) then exception TEST_TEAM_REFUSED; end");
    // The failing line comes first, to show that the following one is still imported and stored.
    QStringList log = importSection(ImportInningSection, {fields(10, {{2, "11"}, {3, "1003"}, {10, "4"}}),
                                                          fields(10, {{2, "10"}, {3, "1001"}, {10, "2"}})});
    // Stops the test when the message is missing, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(log.filter("Error in line 1 section INNINGS. The error message is").isEmpty());
    EXPECT_TRUE(log.filter("Error in line 1 section INNINGS").first().contains("team 3 refused"));
    EXPECT_TRUE(matchValue(11, "Team_1_Score").isNull());   // the line's score went with it
    EXPECT_EQ(matchValue(11, "Played").toString(), "F");
    EXPECT_EQ(matchValue(10, "Team_1_Score").toInt(), 2);

    // A line-up row that cannot be written keeps the member's registration.
    exec("create trigger TEST_GAMEPLAYERS_REFUSED for GAMEPLAYERS before insert as begin "
         "  exception TEST_TEAM_REFUSED; end");
    // Here less is undone than for a team line: the line-up row fails, but the registration made
    // for the same line remains.
    log = importSection(ImportSelectedPlayersSection, {"5001\tPat One\t10\t1001\tx\t12"});
    EXPECT_EQ(value("select count(*) from GamePlayers").toInt(), 0);
    EXPECT_EQ(value("select count(*) from RegPlay where Player_ID=1").toInt(), 1);
    ASSERT_FALSE(log.filter("Import failed on Pat One into match 10. The error message was").isEmpty());
}

TEST_F(OnlineImportTest, WithoutScoresOnlyThePlayerSectionsRun)
{
    season(1);
    match(10, 1, 2);
    db::Transaction tr(conn());
    sync::OnlineImportRun run(tr, stats);
    run.sport = 1;
    run.options = options(false, true);
    // Starts at -1 so that the 0 checked below has to come from the import and not from this line.
    int count = -1;
    // The scoring sections hold lines that would change the match if they were read. The line-up
    // in between must be imported even though its MATCH section is passed over.
    const QStringList file{"###MATCH_START###", matchLine("10", "n"), "###MATCH_END###",
                           "###SELECTED_PLAYERS_START###", "5001\tPat\t10\t1001\tx\t4", "###SELECTED_PLAYERS_END###",
                           "###INNING_START###", fields(17, {{2, "10"}, {3, "1001"}, {17, "50"}}), "###INNING_END###",
                           "###FINAL_INNING_START###", finalLine(10, 1001, 1), "###FINAL_INNING_END###"};
    ASSERT_TRUE(sync::ImportOnlineResultsSections(run, file, count));
    tr.commit();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(value("select count(*) from GamePlayers").toInt(), 1);
    EXPECT_EQ(rowOf("select Played, Imported, Match_Notes from Matches"),
              QVariantMap({{"PLAYED", "F"}, {"IMPORTED", "F"}, {"MATCH_NOTES", QVariant()}}));
    EXPECT_EQ(value("select count(*) from TeamStat").toInt(), 0);
}

} // namespace
} // namespace pennant::testing
