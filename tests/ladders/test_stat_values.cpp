// Statistic values: SQL snippets by value kind, formulas over a row's
// statistics, formulas shown with abbreviations, and the statistics a
// competition keeps from its sport or a profile.

#include "LadderFixture.h"

#include <ladders/StatValues.h>
#include <ladders/TCalcul.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>

#include <QLocale>

namespace pennant::testing {
namespace {

// Checks how a statistic's value is worked out and which statistics a competition keeps. A value
// comes either from an SQL snippet that is given the ids of a player, team and competition, or
// from a formula over the fields of one row; the tests pin down what each gives for null and for
// failure. The last test copies codes from a sport, then replaces them from a profile.
class StatValuesTest : public LadderTest
{
protected:
    void addCode(int uniqueId, int kind, int codeId, int sport, int statId, const QString &name, const QString &abbrev,
                 const QString &calculated = "F")
    {
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, NAME_EN, ABBREV, ABBREV_EN,"
             " CALCULATED) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {uniqueId, kind, codeId, sport, statId, name, name, abbrev, abbrev, calculated});
    }
};

TEST_F(StatValuesTest, EvalStatSqlByKind)
{
    exec("insert into TEAMS (TEAM_ID, NAME) values (5, 'A name that is longer than fifty')");
    db::Transaction tr(conn());
    // The joined text is 32 + 25 = 57 characters long, so it has to be cut at 50 for kind 1.
    const QString byTeam = "select NAME || ' characters, surely it is' from TEAMS where TEAM_ID=:TeamID";
    EXPECT_EQ(stats.EvalStatSQL(tr, byTeam, 1, 0, 5, 0).toString(),
              QString("A name that is longer than fifty characters, surely it is").left(50));
    // PlayerID is 21 and the competition 1, so the result is 21 * 2 + 1 = 43.
    EXPECT_EQ(stats.EvalStatSQL(tr, "select cast(:PlayerID as integer) * 2 + cast(:compid as integer) from rdb$database", 6, 21, 0, 1).toDouble(), 43.0);
    EXPECT_EQ(stats.EvalStatSQL(tr, "select 7 from rdb$database", 6, 1, 2, 3).toDouble(), 7.0);
    // Null values and failures.
    EXPECT_TRUE(stats.EvalStatSQL(tr, "select max(TEAM_ID) from TEAMS where TEAM_ID<-1000000", 6, 0, 0, 0).isNull());
    EXPECT_EQ(stats.EvalStatSQL(tr, "select max(NAME) from TEAMS where TEAM_ID<-1000000", 1, 0, 0, 0).toString(), QString());
    // For kind 6 a snippet that fails gives a 0 that isn't null, whereas a null read from the
    // table stays null, so a caller can tell the two apart. Kind 1 turns both into an empty text,
    // kind 9 gives null on failure, and kind 40 lets the DbError through.
    EXPECT_EQ(stats.EvalStatSQL(tr, "select nosuch from TEAMS", 6, 0, 0, 0).toDouble(), 0.0);
    EXPECT_FALSE(stats.EvalStatSQL(tr, "select nosuch from TEAMS", 6, 0, 0, 0).isNull());
    EXPECT_EQ(stats.EvalStatSQL(tr, "select nosuch from TEAMS", 1, 0, 0, 0).toString(), QString());
    EXPECT_TRUE(stats.EvalStatSQL(tr, "select nosuch from TEAMS", 9, 0, 0, 0).isNull());
    EXPECT_THROW(stats.EvalStatSQL(tr, "select nosuch from TEAMS", 40, 0, 0, 0), db::DbError);
    // The transaction survives failed snippets.
    EXPECT_EQ(stats.EvalStatSQL(tr, byTeam, 1, 0, 5, 0).toString().left(6), "A name");
}

TEST_F(StatValuesTest, FormulasOverARow)
{
    TCalcul calc;
    const StatFields row{{"Stat1", QVariant()}, {"STAT2", 4}, {"Name", "ignored"}};
    // The null in Stat1 counts as 0, which gives 0 + 4 * 2 = 8.
    EXPECT_EQ(EvalStatFormula(calc, "Stat1+STAT2*2", row, 'N').toDouble(), 8.0);
    // y isn't a field of the row; the last argument supplies it, so 3 + 4 = 7.
    EXPECT_EQ(EvalStatFormula(calc, "y+STAT2", row, 'N', "y=3").toDouble(), 7.0);
    const QLocale before;
    // German writes 0.5 as 0,5. The value must come out as 4 / 8 * 3 = 1.5 under that default
    // locale too, which is put back before the next check.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(EvalStatFormula(calc, "STAT2/8*3", row, 'N').toDouble(), 1.5);
    QLocale::setDefault(before);
    // A formula that can't be parsed gives a 0 that isn't null for type N and an empty text for T.
    const QVariant error = EvalStatFormula(calc, "STAT2+(", row, 'N');
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(error.toDouble(), 0.0);
    EXPECT_EQ(EvalStatFormula(calc, "STAT2+(", row, 'T').toString(), QString());
}

TEST_F(StatValuesTest, FormulaAbbreviations)
{
    addCode(90001, -4, 1, 99, 1, "Goals", "G");
    addCode(90012, -4, 12, 99, 12, "Kicks", "K");
    db::Transaction tr(conn());
    // stat12 has to be read as a whole: replacing stat1 inside it would give [G]2 in place of [K].
    EXPECT_EQ(StatFormulaToAbbrevs(tr, "stat12+stat1", 99, -4, "[]"), "[K]+[G]");
    EXPECT_EQ(StatFormulaToAbbrevs(tr, "stat12+stat1+stat3", 99, -4, ""), "K+G+STAT3");
}

TEST_F(StatValuesTest, ActiveStatsFromSportAndProfile)
{
    addComp(1, 10, 3);
    db::Transaction tr(conn());
    const int soccerCodes = scalar("select count(*) from STATCODES where SPORTID=10").toInt();
    InitActiveStats(tr, 1, 10);
    // Reads through tr, since the rows InitActiveStats wrote aren't committed yet and another
    // transaction wouldn't see them.
    auto count = [&](const char *sql, const QVariantList &p) { return db::scalarInt(tr, sql, p); };
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=?", {1}), soccerCodes);
    EXPECT_EQ(count("select count(*) from ACTIVESTATS a join STATCODES s on s.UNIQUEID=a.UNIQUEID where a.COMPID=? and"
                    " a.CODETYPE=-6 and a.DISPLAYNAME not like '% - Top 10'",
                    {1}),
              0);
    // The competition already has its statistics, and a second call, even for another sport,
    // leaves their number as it is.
    InitActiveStats(tr, 1, 23);
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=?", {1}), soccerCodes);

    // Code 21 of the team statistics comes with the database; code 22 is added.
    const int uid21 = scalar("select UNIQUEID from STATCODES where SPORTID=10 and CODETYPE=-5 and CODEID=21").toInt();
    ASSERT_GT(uid21, 0);
    addCode(90022, -5, 22, 10, 22, "Team goals", "TG");
    tr.commit();
    exec("insert into STATPROFILE (PROFILEID, NAME, SPORTID, AUTOREBUILD) values (9007, 'Profile', 10, 'F')");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNAME, CALC) values"
         " (9007, -5, 21, 1, 'Points', 'T')");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNAME, CALC) values"
         " (9007, -5, 22, 2, 'Goals', 'F')");
    // Code 999 shows what happens to a definition without a statistic code: it is still applied,
    // with UNIQUEID 0.
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNAME, CALC) values"
         " (9007, -5, 999, 3, 'No such code', 'F')");
    exec("update COMP set STATPROFILEID=9007 where COMP_ID=1");
    // Competition 2 is of the same sport but not linked to the profile, so the result and the
    // callback's total are both 1.
    addComp(2, 10, 3);
    db::Transaction tr2(conn());
    QStringList told;
    EXPECT_EQ(ApplyStatProfileToComps(tr2, 9007, true, "0003",
                                      [&](int done, int total, const QString &name) {
                                          told << QString("%1/%2 %3").arg(done).arg(total).arg(name);
                                      }),
              1);
    EXPECT_EQ(told, QStringList{"1/1 Test competition"});
    db::Query q(tr2, "select CODEID, UNIQUEID, CALC from ACTIVESTATS where COMPID=1 order by DISPLAYORDER");
    q.open();
    QStringList got;
    for (; !q.eof(); q.next())
        got << QString("%1:%2:%3").arg(q.asInt(0)).arg(q.asInt(1)).arg(q.asString(2));
    // Code 21 ends with CALC F although its definition says T.
    EXPECT_EQ(got, (QStringList{QString("21:%1:F").arg(uid21), "22:90022:F", "999:0:F"}));
    q.close();
    db::Query flag(tr2, "select AUTOREBUILD from COMP where COMP_ID=1");
    flag.open();
    EXPECT_EQ(flag.asString(0), "F");
}

} // namespace
} // namespace pennant::testing
