// Result descriptions and score texts by sport, byes, forfeits and washouts,
// unplayed matches, and the score texts of one game.

#include "LadderFixture.h"
#include "TestSql.h"

namespace pennant::testing {
namespace {

// Each test writes match rows straight into the tables, lets the stats module work out the texts,
// and reads the four text columns back, so the expected strings also pin the stored form.
class ResultTextsTest : public LadderTest
{
protected:
    // The fixed keys are inserted last, so a MATCHID, TEAMID or PERIODNO in the given map would be
    // overwritten. Statistics that are not given stay out of the insert, which is how the cases
    // below leave a column unset.
    void teamStat(int match, int team, const QVariantMap &stats)
    {
        QVariantMap cols = stats;
        cols.insert("MATCHID", match);
        cols.insert("TEAMID", team);
        cols.insert("PERIODNO", 0);
        pennant::test::insertRow(conn(), "TEAMSTAT", cols);
    }
    void innings(int match, int team, int num, int score, int wkts, const QString &code = "A/O")
    {
        exec("insert into TEAMINNINGS (MATCH_ID, TEAM_ID, INNINGS_NUM, SCORE, WKTS, FINALISATION_CODE)"
             " values (?, ?, ?, ?, ?, ?)",
             {match, team, num, score, wkts, code});
    }
    // Set n of the list goes to columns SnT1 and SnT2, counted from 1: {{6, 4}, {3, 6}} fills
    // S1T1=6, S1T2=4, S2T1=3, S2T2=6. An empty list writes a game row with a status and no sets.
    void game(int match, int gameNo, const QList<QPair<int, int>> &sets, const QString &status)
    {
        QVariantMap cols{{"MATCHID", match}, {"GAMENO", gameNo}, {"MATCHSTATUS", status}};
        for (int n = 0; n < sets.size(); ++n) {
            cols.insert(QStringLiteral("S%1T1").arg(n + 1), sets[n].first);
            cols.insert(QStringLiteral("S%1T2").arg(n + 1), sets[n].second);
        }
        pennant::test::insertRow(conn(), "MATCHSCORES", cols);
    }
    QStringList texts(int match)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select RESULTDESC1, RESULTDESC2, HOME_SCORER, AWAY_SCORER from MATCHES where MATCH_ID=?");
        q.setParams({match});
        q.open();
        return {q.asString(0), q.asString(1), q.asString(2), q.asString(3)};
    }
};

TEST_F(ResultTextsTest, TextsPerSportRule)
{
    struct Case
    {
        const char *what;
        QStringList expected;  // ResultDesc1, ResultDesc2, Home_Scorer, Away_Scorer
    };
    // Holds the match number with its expectation. The rows of all cases are written first and the
    // texts computed in the loop at the end, so each update runs with the other competitions'
    // matches present.
    QList<std::pair<int, Case>> cases;
    int comp = 0;
    // Numbers the competitions 1, 2, 3 and so on, and enters the same teams 1 and 2 in each. The
    // captured counter is shared, so a competition must not be added here by a fixed number.
    auto newComp = [&](int sport, const QString &set = {}) {
        addComp(++comp, sport, 3, set);
        addTeam(comp, 1);
        addTeam(comp, 2);
        return comp;
    };

    int c = newComp(1, "USESUPERGOALS='T'");
    // The parts are STAT16, STAT7, STAT8 and the match score, so 2, 10, 12 and 84 give
    // "2-10-12-84". The second description is the same result seen from the other side.
    int m = addMatch(c, 1, 1, 2, 84, 57);
    teamStat(m, 1, {{"STAT16", 2}, {"STAT7", 10}, {"STAT8", 12}});
    teamStat(m, 2, {{"STAT16", 1}, {"STAT7", 7}, {"STAT8", 9}});
    cases.push_back({m, {"football, super goals", {"2-10-12-84 to 1-7-9-57", "1-7-9-57 to 2-10-12-84", "2-10-12-84", "1-7-9-57"}}});

    c = newComp(1);
    m = addMatch(c, 1, 1, 2, 72, 57);
    // STAT16 is stored for team 1 although this competition does not use super goals; it must not
    // show up in "10-12-72".
    teamStat(m, 1, {{"STAT16", 2}, {"STAT7", 10}, {"STAT8", 12}});
    teamStat(m, 2, {{"STAT7", 8}, {"STAT8", 9}});
    cases.push_back({m, {"football", {"10-12-72 to 8-9-57", "8-9-57 to 10-12-72", "10-12-72", "8-9-57"}}});

    // With no TEAMSTAT rows the text falls back to the bare scores, joined by "-" and not by " to
    // ".
    m = addMatch(c, 2, 1, 2, 72, 55);
    cases.push_back({m, {"football without statistics", {"72-55", "55-72", "72", "55"}}});

    // Both flags are set: the suffixes are added in this order, to the two descriptions only. The
    // scorer texts stay plain.
    m = addMatch(c, 3, 1, 2, 72, 55, {{"FORFEIT", "T"}, {"WASHOUT", "T"}});
    cases.push_back({m, {"forfeit before washout", {"72-55 (forfeit) (Washout)", "55-72 (forfeit) (Washout)", "72", "55"}}});

    // Opponent -1 makes the match a bye. Both descriptions get the same word and the scorer texts
    // are empty, with no 0-0 anywhere.
    m = addMatch(c, 4, 1, -1, 0, 0);
    cases.push_back({m, {"bye", {"Processed", "Processed", "", ""}}});

    c = newComp(3, "SCORESTYLE='R'");
    // The total points follow the score in brackets with one decimal place, so 12 becomes
    // "(12.0)".
    m = addMatch(c, 1, 1, 2, 85, 70, {{"TEAM1_TOTAL_PTS", 12}, {"TEAM2_TOTAL_PTS", 4}});
    cases.push_back({m, {"bowls by rinks", {"85(12.0)-70(4.0)", "70(4.0)-85(12.0)", "85(12.0)", "70(4.0)"}}});

    c = newComp(3, "SCORESTYLE='S'");
    m = addMatch(c, 1, 1, 2, 2, 1);
    // STAT28 to STAT30 hold one set each. The descriptions pair both teams' values set by set,
    // 21-15, 18-21, 21-10, while a scorer text lists only its own side's values.
    teamStat(m, 1, {{"STAT28", 21}, {"STAT29", 18}, {"STAT30", 21}});
    teamStat(m, 2, {{"STAT28", 15}, {"STAT29", 21}, {"STAT30", 10}});
    cases.push_back({m, {"bowls by sets", {"21-15,18-21,21-10", "15-21,21-18,10-21", "21,18,21", "15,21,10"}}});

    // Without set statistics this style does not fall back to the 2-1 score as football does. The
    // text is empty and only the suffix remains, with its leading space.
    m = addMatch(c, 2, 1, 2, 2, 1, {{"FORFEIT", "T"}});
    cases.push_back({m, {"bowls forfeit without texts", {" (forfeit)", " (forfeit)", "", ""}}});

    // Only style R puts runs before wickets; W and X both give wickets first. The innings carry
    // the default code "A/O", which does not appear in the text.
    for (const char *style : {"W", "R", "X"}) {
        c = newComp(7, QStringLiteral("SCORESTYLE='%1'").arg(style));
        m = addMatch(c, 1, 1, 2, 0, 0, {{"TEAM1_TOTAL_PTS", 6}, {"TEAM2_TOTAL_PTS", 0}});
        innings(m, 1, 1, 245, 6);
        innings(m, 1, 2, 120, 3);
        innings(m, 2, 1, 200, 10);
        if (QLatin1String(style) == QLatin1String("R"))
            cases.push_back({m, {"cricket, runs first", {"245/6 & 120/3 to 200/10", "200/10 to 245/6 & 120/3",
                                                          "245/6 & 120/3", "200/10"}}});
        else
            cases.push_back({m, {"cricket, wickets first", {"6/245 & 3/120 to 10/200", "10/200 to 6/245 & 3/120",
                                                             "6/245 & 3/120", "10/200"}}});
    }
    // With no innings rows the total points 6 and 0 are shown, not the match scores, which are
    // both 0 here.
    c = newComp(7);
    m = addMatch(c, 1, 1, 2, 0, 0, {{"TEAM1_TOTAL_PTS", 6}, {"TEAM2_TOTAL_PTS", 0}});
    cases.push_back({m, {"cricket without innings", {"6-0", "0-6", "6", "0"}}});
    m = addMatch(c, 2, 1, 2, 0, 0);
    // One innings text, "10/245 DEC", has 10 characters, so four with three " & " between them
    // make 49. The scorer text is cut to 40 characters and ends in "& 1", while the descriptions
    // keep the full length.
    for (int n = 1; n <= 4; ++n)
        innings(m, 1, n, 245, 10, "DEC");
    // The code N/I replaces the figures, so the side reads "N/I" and not "0/0 N/I".
    innings(m, 2, 1, 0, 0, "N/I");
    cases.push_back({m, {"long side text", {"10/245 DEC & 10/245 DEC & 10/245 DEC & 10/245 DEC to N/I",
                                             "N/I to 10/245 DEC & 10/245 DEC & 10/245 DEC & 10/245 DEC",
                                             "10/245 DEC & 10/245 DEC & 10/245 DEC & 1", "N/I"}}});

    c = newComp(11);
    m = addMatch(c, 1, 1, 2, 3, 1);
    // A first set of 0-0 counts as no set scores, even though STAT2 holds 25 and 20, so the text
    // is the match score 3-1.
    teamStat(m, 1, {{"STAT1", 0}, {"STAT2", 25}});
    teamStat(m, 2, {{"STAT1", 0}, {"STAT2", 20}});
    cases.push_back({m, {"volleyball, first set 0-0", {"3-1", "1-3", "3", "1"}}});
    m = addMatch(c, 2, 1, 2, 3, 1);
    teamStat(m, 1, {{"STAT1", 25}, {"STAT2", 20}, {"STAT3", 25}, {"STAT4", 25}});
    teamStat(m, 2, {{"STAT1", 20}, {"STAT2", 25}, {"STAT3", 18}, {"STAT4", 23}});
    cases.push_back({m, {"volleyball sets", {"25-20,20-25,25-18,25-23", "20-25,25-20,18-25,23-25", "25,20,25,25",
                                              "20,25,18,23"}}});

    c = newComp(15, "COMPETITORTYPE=2");
    m = addMatch(c, 1, 1, 2, 2, 1, {{"FORFEIT", "F"}});
    // The text comes from game 1 alone; the 1-6 of game 2 must not appear. "(forfeit)" comes from
    // the game status X, as the match's own FORFEIT is F.
    game(m, 1, {{6, 4}, {3, 6}, {7, 5}}, "X");
    game(m, 2, {{1, 6}}, "L");
    cases.push_back({m, {"racquet player competition", {"6-4,3-6,7-5(forfeit)", "4-6,6-3,5-7(forfeit)", "", ""}}});
    m = addMatch(c, 2, 1, 2, 1, 0);
    game(m, 1, {}, "X");
    cases.push_back({m, {"racquet forfeit without sets", {"Won on forfeit", "Lost by forfeit", "", ""}}});

    c = newComp(16);
    m = addMatch(c, 1, 1, 2, 2, 1);
    teamStat(m, 1, {{"STAT2", 2}, {"STAT4", 13}, {"STAT5", 120}});
    // Team 2 has no STAT2, and the part is left out: "10-100", not "0-10-100".
    teamStat(m, 2, {{"STAT4", 10}, {"STAT5", 100}});
    cases.push_back({m, {"racquet team competition", {"2-13-120 to 10-100", "10-100 to 2-13-120", "2-13-120", "10-100"}}});

    c = newComp(4);
    // The fraction is dropped from the text, 72.4 giving "72".
    m = addMatch(c, 1, 1, 2, 72.4, 55);
    cases.push_back({m, {"any other sport", {"72-55", "55-72", "72", "55"}}});

    for (const auto &[match, k] : cases) {
        SCOPED_TRACE(k.what);
        stats.UpdateResultDescriptions(match);
        EXPECT_EQ(texts(match), k.expected);
    }
}

TEST_F(ResultTextsTest, UnplayedOrDeletedMatchesAndEmptyDescriptionsKeepTheirTexts)
{
    addComp(1, 10, 3, {});
    addComp(2, 3, 3, "SCORESTYLE='S'");
    const QVariantMap old{{"RESULTDESC1", "old 1"}, {"RESULTDESC2", "old 2"}, {"HOME_SCORER", "h"}, {"AWAY_SCORER", "a"}};
    QVariantMap unplayed = old;
    unplayed.insert("PLAYED", "F");
    QVariantMap deleted = old;
    deleted.insert("RECSTATUS", 2);
    // The three matches are unplayed, marked with RECSTATUS 2, and a bowls match by sets without
    // statistics. The last one yields an empty description, which must not overwrite the stored
    // texts.
    for (int m : {addMatch(1, 1, 1, 2, 3, 1, unplayed), addMatch(1, 2, 1, 2, 3, 1, deleted),
                  addMatch(2, 1, 1, 2, 3, 1, old)}) {
        stats.UpdateResultDescriptions(m);
        EXPECT_EQ(texts(m), QStringList({"old 1", "old 2", "h", "a"})) << m;
    }
}

TEST_F(ResultTextsTest, GameScoreTexts)
{
    struct Case
    {
        const char *what;
        QList<std::pair<int, std::pair<int, int>>> sets;  // set number (1..9), points
        const char *status;
        const char *score1, *score2;
    };
    // The second text mirrors each set, and a status of X or Y words a game without sets as won or
    // lost from each side. Starting at set 2 must not leave a leading comma.
    const Case cases[] = {
        {"three sets", {{1, {6, 4}}, {2, {3, 6}}, {3, {7, 5}}}, "D", "6-4,3-6,7-5", "4-6,6-3,5-7"},
        {"side 1 on forfeit", {{1, {6, 4}}, {2, {3, 6}}, {3, {7, 5}}}, "X", "6-4,3-6,7-5(forfeit)", "4-6,6-3,5-7(forfeit)"},
        {"side 1 on forfeit, no sets", {}, "X", "Won on forfeit", "Lost by forfeit"},
        {"side 2 on forfeit, no sets", {}, "Y", "Lost by forfeit", "Won on forfeit"},
        {"only sets 2 and 3", {{2, {6, 4}}, {3, {6, 3}}}, "D", "6-4,6-3", "4-6,3-6"},
        {"a set with one side only is left out", {{1, {6, 4}}}, "N", "6-4", "4-6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMatchScoresRow row;
        for (const auto &[n, pts] : c.sets) {
            row.side1[n - 1] = pts.first;
            row.side2[n - 1] = pts.second;
        }
        // The table holds sets as pairs and cannot express a half-filled one, so side 1 of set 5
        // is added here. The case is found by its name: change both strings together.
        if (QLatin1String(c.what) == QLatin1String("a set with one side only is left out"))
            row.side1[4] = 9;
        row.matchStatus = c.status;
        const TMatchScoreTexts t = TStatsModule::MatchScoresQueryCalcFields(row);
        EXPECT_EQ(t.matchScore1, c.score1);
        EXPECT_EQ(t.matchScore2, c.score2);
    }
    // Nine sets such as "1000-2000" take 9 characters each, 89 with the commas, so the text must
    // be cut to 60.
    TMatchScoresRow many;
    for (int n = 0; n < 9; ++n) {
        many.side1[n] = 1000 + n;
        many.side2[n] = 2000 + n;
    }
    EXPECT_EQ(TStatsModule::MatchScoresQueryCalcFields(many).matchScore1.size(), 60);
}

TEST_F(ResultTextsTest, MatchScoreTextOfTheFirstGame)
{
    addComp(1, 15, 3, "COMPETITORTYPE=2");
    const int m = addMatch(1, 1, 1, 2, 1, 0);
    // Game 2 is inserted first, so the result shows that GAMENO picks the game and not the order
    // of the rows. Match m + 1 has no game and gives an empty text.
    game(m, 2, {{1, 6}}, "L");
    game(m, 1, {{6, 1}}, "D");
    EXPECT_EQ(stats.GetMatchScoreText(m, 1), "6-1");
    EXPECT_EQ(stats.GetMatchScoreText(m, 2), "1-6");
    EXPECT_EQ(stats.GetMatchScoreText(m + 1, 1), "");
}

} // namespace
} // namespace pennant::testing
