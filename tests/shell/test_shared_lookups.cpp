// The language-dependent lookups, run on the blank template database.

#include "StartupFixture.h"

#include "core/SharedLookups.h"

using namespace pennant;
using namespace pennant::test;

namespace {

// Runs the select texts by themselves, without data sets or a container, so a failure here lies in
// the text.
class Lookups : public StartupTest {
protected:
    // Gives the whole result as text, with null written as "<null>" to tell it from an empty
    // string. Columns are addressed by number, so the tests depend on their order in the select.
    QList<QStringList> rows(const QString &sql)
    {
        db::Transaction tr(database.connection(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.open();
        QList<QStringList> out;
        for (; !q.eof(); q.next()) {
            QStringList r;
            for (int i = 0; i < q.fieldCount(); ++i)
                r << (q.isNull(i) ? QStringLiteral("<null>") : q.asString(i).trimmed());
            out << r;
        }
        return out;
    }
};

TEST_F(Lookups, CountriesInTheInterfaceLanguageWithOneEmptyRow)
{
    exec("delete from Countries");
    exec("insert into Countries (CountryID, Name, Name_FR) values (1, 'Germany', 'Allemagne')");
    exec("insert into Countries (CountryID, Name, Name_FR) values (2, 'Australia', null)");
    const auto r = rows(LookupSelectText("FIBCountryQuery", "FR"));
    // The two countries and the empty row. Column 5 is the name shown, and the list is sorted by
    // it.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][5], "");
    EXPECT_EQ(r[1][5], "Allemagne");
    EXPECT_EQ(r[2][5], "Australia");
}

TEST_F(Lookups, CodeLookupsWithAndWithoutTheEmptyRow)
{
    exec("delete from Codes where CodeType=-21");
    exec("insert into Codes (UniqueID, CodeID, CodeType, Name, Name_ES, RecStatus) values (9001, 1, -21, 'Senior', "
         "'Mayor', 1)");
    const auto comp = rows(LookupSelectText("FIBCOMPLEVELQUERY", "ES"));
    const auto team = rows(LookupSelectText("FIBTEAMLEVELQUERY", "ES"));
    ASSERT_EQ(comp.size(), 1);
    EXPECT_EQ(comp[0][2], "Mayor");
    ASSERT_EQ(team.size(), 2);
    // The empty row (no id, empty names, sport -1) sorts first.
    EXPECT_EQ(team[0], (QStringList{"<null>", "<null>", "", "", "-1"}));
    EXPECT_EQ(team[1][2], "Mayor");
    // An unknown name gives an empty text instead of an exception, which lets a caller keep its
    // own select.
    EXPECT_TRUE(LookupSelectText("FIBSomethingElseQuery", "EN").isEmpty());
    // Numbered ranges take their code types in order.
    EXPECT_TRUE(LookupSelectText("FIBLOOKUP4QUERY", "EN").contains("CodeType=-57"));
    EXPECT_TRUE(LookupSelectText("FIBNATLOOKUP10QUERY", "EN").contains("CodeType=-70"));
    EXPECT_TRUE(LookupSelectText("FIBCLUBLOOKUP1QUERY", "EN").contains("CodeType=-81"));
    // Only the three languages reach the statement.
    EXPECT_TRUE(LookupSelectText("FIBREPCATQUERY", "x';drop").contains("Name_EN"));
}

TEST_F(Lookups, SportsHonourTheClientFilter)
{
    const auto r = rows(LookupSelectText("FIBSPORTQUERY", "EN", "where ID=6"));
    ASSERT_EQ(r.size(), 1);
    // Column 1 is the ID the filter asked for.
    EXPECT_EQ(r[0][1], "6");
}

TEST(LevelColumns, ShownLettersOfALevel)
{
    // Positions count from 1: the third letter is the F, the fifth the last one stored. Position 6
    // lies past the end and gives 'F', as does the first position of an empty string.
    const QString s = "TTFTT";
    EXPECT_EQ(LevelRightColumn(s, 1), 'T');
    EXPECT_EQ(LevelRightColumn(s, 3), 'F');
    EXPECT_EQ(LevelRightColumn(s, 5), 'T');
    EXPECT_EQ(LevelRightColumn(s, 6), 'F');
    EXPECT_EQ(LevelRightColumn({}, 1), 'F');
}

} // namespace
