// "Create Fixture Export": the columns the database lists for export kind 2,
// one competition's matches (or every competition's) in a file read back.
#include "RunFixture.h"

#include "reports/FixtureExport.h"
#include "reports/forms/FixtureExportGrid.h"

#include <QFile>

using namespace pennant;
using namespace pennant::testing;
using ui::Button;

namespace {

// Seeds a second competition beside the one already in the report database, then follows the
// fixture export through its stages: the generated select, the rows read for one competition, and
// the file finally written. Test objects are built anew for each test, so the constructor's rows
// are in place before every one. The exported() helper queues the dialog answers, runs the export
// and returns the file's lines, so the tests compare text rather than database values.
class FixtureExportTest : public RunTest {
public:
    FixtureExportTest()
    {
        exec("insert into COMP (COMP_ID, NAME) values (2, 'Spring Cup')");
        exec("insert into GROUNDS (GROUND_ID, NAME) values (60, 'Park Oval')");
        exec("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (2, -1, 1, 'Opening Round')");
        // Group -1 and round 1 are the same pair as in the ROUNDDESC row, and the exported line is
        // expected to show that row's name, "Opening Round".
        const auto match = [this](int id, int comp, int number, int home, int away) {
            exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, GROUND_ID, "
                 "MATCH_DATE, MATCH_TIME) values (?, ?, -1, 1, ?, ?, ?, 60, '2026-03-07', '14:30:00')",
                 {id, comp, number, home, away});
        };
        // Ids and match numbers run in opposite order, so rows in number order cannot come from
        // sorting by id.
        match(801, 2, 2, 3, 4);
        match(802, 2, 1, 1, 2);
        // A match of an undone draw: not part of the fixture any more.
        match(803, 2, 3, 5, 6);
        exec("update MATCHES set RECSTATUS=-1 where MATCH_ID=803");
    }
    QStringList exported(int compId, int format = 3)
    {
        // The competition id is part of the name, so a second export in one test does not read
        // back the first one's file.
        const QString path = files.filePath(QStringLiteral("fixture%1.txt").arg(compId));
        dialogs.clear();
        // Answers must be queued before the export runs; none left pending shows that both the
        // file prompt and the closing question came up.
        dialogs.answerText(path).answer(Button::No, "has been exported");
        EXPECT_TRUE(ExportFixtures(module.MainFIBDatabase, compId, QStringLiteral("Fixture for Spring Cup"), format));
        EXPECT_EQ(dialogs.pending(), 0);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The empty part after a final line end is dropped, so two matches give three lines with
        // the headings.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(FixtureExportTest, TheSelectFollowsTheExportColumnsInTheirOrder)
{
    const QString sql = BuildFixtureExportSQL(module.MainFIBDatabase);
    EXPECT_TRUE(sql.startsWith("Select (Select c.Name from Comp c where c.Comp_ID=m.Comp_ID),m.RoundNo,m.Match_Number,"))
        << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(" from Matches m"));
    const TFixtureExport data = ReadFixtureExport(module.MainFIBDatabase, 2);
    EXPECT_EQ(data.Headings,
              (QStringList{"Competition", "Round", "Match Number", "Team 1", "Team 2", "Venue", "Match Date",
                           "Match Time", "Pool Number", "Match Description", "Round Description", "Pool Name"}));
    ASSERT_EQ(data.Rows.size(), 2);
    EXPECT_EQ(data.Rows[0].value(2).toInt(), 1);  // by match number
}

TEST_F(FixtureExportTest, OneCompetitionOrAllAreWrittenToTheChosenFile)
{
    const QStringList lines = exported(2);
    ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
    EXPECT_TRUE(lines[0].startsWith("\"Competition\",\"Round\",\"Match Number\",\"Team 1\""));
    // Every value is quoted, numbers too, and the stored 2026-03-07 is written day first.
    EXPECT_EQ(lines[1], "\"Spring Cup\",\"1\",\"1\",\"Team 1\",\"Team 2\",\"Park Oval\",\"07/03/2026\",\"14:30:00\","
                        "\"-1\",\"\",\"Opening Round\",\"\"");
    EXPECT_TRUE(lines[2].startsWith("\"Spring Cup\",\"1\",\"2\",\"Team 3\",\"Team 4\""));
    // The proposed file carries the name and the format's extension.
    EXPECT_TRUE(dialogs.asked().first().initial.endsWith("Fixture for Spring Cup.txt"))
        << dialogs.asked().first().initial.toStdString();

    // Every competition: the seeded one's matches come too, sorted by competition first.
    const QStringList all = exported(-1);
    EXPECT_GT(all.size(), 3);
    EXPECT_TRUE(all[1].startsWith("\"Open 2008\"")) << all[1].toStdString();
    EXPECT_TRUE(all.last().startsWith("\"Spring Cup\",\"1\",\"2\""));
}

TEST_F(FixtureExportTest, WithoutTheExportRightNothingIsAskedOrWritten)
{
    // Every right but one is granted, so the refusal can only come from raExport.
    QString rights(50, u'T');
    rights[raExport] = u'F';
    UserRights().LoadFromLevelStr(rights);
    EXPECT_THROW(ExportFixtures(module.MainFIBDatabase, 2, QStringLiteral("Fixture for Spring Cup"), 3), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

} // namespace
