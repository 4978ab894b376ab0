// Records read from a real database: the selection formula decides the rows;
// names are checked against the template and the schema.

#include "ReportFixture.h"

#include <platform/report/Report.h>

#include <QSet>

using namespace pennant;
using namespace pennant::report;

namespace {

// Google Test builds a new fixture object for each test, so reports, files and rows made by one
// test do not reach the next.
class RecordsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::seedFixture(db.connection());
        test::writeFile(dir.filePath(QStringLiteral("Matches.rpt")), QString::fromUtf8(test::kMatchListTemplate));
        test::writeFile(dir.filePath(QStringLiteral("Members.rpt")), QString::fromUtf8(test::kMemberListTemplate));
    }
    // The file has to be in the temporary directory already, written by SetUp or by the test
    // itself. The report is logged on here because both fetching and verifying need the database.
    std::shared_ptr<Report> open(const QString &name)
    {
        auto r = engine.openReport(dir.filePath(name));
        r->logOn(&db.connection());
        return r;
    }
    // The ids keep the order in which the report gives its rows, and the caller compares that
    // order too. A refused formula is not caught here: the ReportError goes on to the test.
    QList<int> memberIds(const QString &selection)
    {
        auto r = open(QStringLiteral("Members.rpt"));
        r->setRecordSelectionFormula(selection);
        const report::ReportData data = r->fetch();
        QList<int> ids;
        const int col = data.column(QStringLiteral("PLAYRAW.PLAYER_ID"));
        for (const auto &row : data.rows)
            ids.append(row[col].toInt());
        return ids;
    }

    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::TempDir dir;
    Application engine;
};



} // namespace

TEST_F(RecordsFixture, TeamsAndMarchGiveExactlyTheirMatchesInTheCsv)
{
    auto r = open(QStringLiteral("Matches.rpt"));
    r->setRecordSelectionFormula(QStringLiteral(
        "{Teams.Team_ID} in [3,7,9] and {Matches.Match_Date} in [CDATE(2008,3,1) to CDATE(2008,3,31)]"));
    r->exportOptions().formatType = efCsv;
    r->exportOptions().diskFileName = dir.filePath(QStringLiteral("march.csv"));
    r->exportReport();

    QStringList expected{QStringLiteral("\"Match\",\"Date\",\"Home Team\"")};
    // The expected lines are worked out from the fixture's matches in plain C++, without the
    // formula language or SQL. Both ends of March count, as in the formula's range. The comparison
    // is ordered, so the fixture's matches must stand in the report's sort order.
    for (const test::FixtureMatch &m : test::fixtureMatches())
        if ((m.home == 3 || m.home == 7 || m.home == 9) && m.date >= QDate(2008, 3, 1) && m.date <= QDate(2008, 3, 31))
            expected.append(QStringLiteral("\"%1\",\"%2\",\"Team %3\"")
                                .arg(m.id)
                                .arg(m.date.toString(QStringLiteral("dd/MM/yyyy")))
                                .arg(m.home));
    // The heading is one of these lines, so more than 5 means at least five matches; an empty
    // selection cannot pass unnoticed.
    ASSERT_GT(expected.size(), 5);
    const QStringList lines = test::readFile(dir.filePath(QStringLiteral("march.csv"))).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, expected);
}

TEST_F(RecordsFixture, EachFormulaGivesItsRowsOrARefusalWithThePosition)
{
    struct Case {
        const char *formula;
        QList<int> ids;       // the rows, when accepted
        // Null means the formula must be accepted, even when ids is empty. 'x'' or ''1''=''1' is
        // such a case: the doubled quotes keep it one single value, which no surname equals,
        // whereas the unquoted or 1 = 1 belongs to the formula and brings all four members.
        const char *refusal;  // the words of the refusal, when refused
    } cases[] = {
        {"UpperCase({Playraw.Surname})='O''BRIEN'", {1}, nullptr},
        {"UpperCase({Playraw.Surname}) startswith 'O'", {1, 3}, nullptr},
        {"IsNull({Playraw.MiddleName})", {1, 4}, nullptr},
        {"not IsNull({Playraw.MiddleName})", {2, 3}, nullptr},
        {"{Playraw.Umpire}='T'", {1, 3}, nullptr},
        {"{Playraw.Player_ID} in (1,3)", {1, 3}, nullptr},
        {"{Playraw.Date_Of_Birth} in Last7Days", {1, 4}, nullptr},
        {"{Playraw.Surname} like '*rown'", {4}, nullptr},
        {"LowerCase({Playraw.Surname}) = 'obrien' or {Playraw.Player_ID} = 2", {2, 3}, nullptr},
        {"{Playraw.Surname} = 'Smith' or 1 = 1", {1, 2, 3, 4}, nullptr},
        {"{Playraw.Surname} = 'x'' or ''1''=''1'", {}, nullptr},
        {"{Playraw.Player_ID} in [1,3", {}, "position 28: \"]\" is expected"},
        {"{Playraw.Shoe_Size} = 9", {}, "position 1: the field {Playraw.Shoe_Size} is not known"},
        {"{Teams.Name} = 'x'", {}, "position 1: the field {Teams.Name} is not known"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        try {
            const QList<int> ids = memberIds(QString::fromUtf8(c.formula));
            if (c.refusal)
                ADD_FAILURE() << "accepted";
            else
                EXPECT_EQ(ids, c.ids);
        } catch (const ReportError &e) {
            // The formula's position reaches the caller inside the report error's text.
            // "{Playraw.Player_ID} in [1,3" has 27 characters, so the missing bracket is reported
            // at 28.
            if (!c.refusal)
                ADD_FAILURE() << e.what();
            else
                EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refusal))) << e.what();
        }
    }
}

TEST_F(RecordsFixture, VerifyNamesTheMissingTableOrColumn)
{
    auto good = open(QStringLiteral("Matches.rpt"));
    EXPECT_NO_THROW(good->verifyDatabase());

    QString text = QString::fromUtf8(test::kMatchListTemplate);
    // Should the template stop containing this text, replace changes nothing, the check passes and
    // the ADD_FAILURE below reports it.
    text.replace(QStringLiteral("source = {Teams.Name}"), QStringLiteral("source = {Teams.Mascot}"));
    test::writeFile(dir.filePath(QStringLiteral("NoColumn.rpt")), text);
    try {
        open(QStringLiteral("NoColumn.rpt"))->verifyDatabase();
        ADD_FAILURE();
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("The column Mascot of the table Teams"))) << e.what();
    }

    // Starting again from the unchanged template leaves the missing table as the only error.
    text = QString::fromUtf8(test::kMatchListTemplate);
    text.replace(QStringLiteral("table = TEAMS t"), QStringLiteral("table = SQUADS t"));
    test::writeFile(dir.filePath(QStringLiteral("NoTable.rpt")), text);
    try {
        open(QStringLiteral("NoTable.rpt"))->verifyDatabase();
        ADD_FAILURE();
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("The table SQUADS"))) << e.what();
    }
}

TEST_F(RecordsFixture, ASubReportReadsTheRecordsLinkedToEachMainRecord)
{
    test::writeFile(dir.filePath(QStringLiteral("Home.rpt")), QStringLiteral(R"([report]
title = Home matches
table = MATCHES m
order = {Matches.Match_ID}
[section D]
type = details
height = 12
[object MatchID]
kind = 1
field = 1
source = {Matches.Match_ID}
)"));
    // The selection and the order fix the main rows: row 0 is team 1 and row 1 is team 2. The loop
    // below relies on this when it compares a match's home team with row + 1.
    test::writeFile(dir.filePath(QStringLiteral("Teams.rpt")), QStringLiteral(R"([report]
title = Teams
table = TEAMS t
order = {Teams.Team_ID}
selection = {Teams.Comp_ID} = 1 and {Teams.Team_ID} <= 2
[section D]
type = details
height = 12
[object Team]
kind = 1
field = 1
source = {Teams.Name}
[object Matches]
kind = 5
subreport = Home.rpt
link = {Matches.Team_1} = {Teams.Team_ID}
)"));
    auto main = open(QStringLiteral("Teams.rpt"));
    const report::ReportData data = main->fetch();
    ASSERT_EQ(data.rows.size(), 2u);
    auto sub = main->openSubreport(QStringLiteral("Home.rpt"));
    for (int row = 0; row < 2; ++row) {
        // The left side of the link is a field of the sub report; the right side takes its value
        // from the given row of the main data. Row 0 therefore leaves the matches whose Team_1 is
        // 1.
        const report::ReportData home =
            sub->fetchLinked({QStringLiteral("{Matches.Team_1} = {Teams.Team_ID}")}, *main, data, row);
        QList<int> expected, got;
        for (const test::FixtureMatch &m : test::fixtureMatches())
            if (m.home == row + 1)
                expected.append(m.id);
        // Match_ID is the one field Home.rpt places, so it is read from column 0.
        for (const auto &r : home.rows)
            got.append(r[0].toInt());
        EXPECT_EQ(got, expected);
    }
}
