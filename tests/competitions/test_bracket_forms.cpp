// The tournament grid's outputs: the document export read back, the printed
// pages, and the tree report from its pop-up menu.
#include "CompFixture.h"

#include <competitions/BracketReport.h>
#include <competitions/forms/TournamentGridForm.h>
#include <core/GlobalState.h>
#include <core/UserRights.h>
#include <platform/archive/Zip.h>
#include <reports/KBYCrpe.h>

#include <QFile>
#include <QMenu>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTableWidget>
#include <QTemporaryDir>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

// Opens the tournament grid on an eight-team knockout held in the database and checks what it
// gives out: an exported document, printed pages and a tree report. The constructor sets the
// global folders, the user rights and the report engine for the test, and the destructor restores
// or clears them. A test calls eightTeamKnockout() before openGrid(), because the grid is opened
// on competition 7 and needs its rows. Report previews end in a handler that leaves its findings
// in previews and final, where the test reads them.
class BracketFormTest : public CompTest
{
protected:
    BracketFormTest()
    {
        // Copied before the two folders below are changed, because Globals() outlives the fixture
        // and the destructor writes this copy back.
        saved = Globals();
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        Globals().ExportFolder = dir.path();
        Globals().ReportDir = QStringLiteral(PENNANT_SHIPPED_REPORTS);
        SetReportEngine(&crpe);
        // Counts the previews and keeps the text of the formula Game7. A report without that
        // formula leaves final as it was.
        TKBYCrpe::SetPreviewHandler([this](TKBYCrpe &c) {
            ++previews;
            if (TCrpeFormulasItem *f = c.Formulas.FindByName(QStringLiteral("Game7")))
                final = f->FormulaText();
        });
    }
    ~BracketFormTest() override
    {
        // The handler holds a pointer to this fixture and the engine is its member crpe, so both
        // are withdrawn before the members are destroyed.
        TKBYCrpe::SetPreviewHandler({});
        SetReportEngine(nullptr);
        UserRights().Clear();
        Globals() = saved;
    }

    // A knockout of eight teams: matches 1-4, semi-finals 5 and 6, the final 7.
    void eightTeamKnockout()
    {
        addComp(7, {{"NAME", "Spring Cup"}, {"COMPSTYLE", 2}, {"STARTED", "T"}, {"NUM_TEAMS", 8}});
        for (int t = 1; t <= 8; ++t)
            addCompetitor(7, t);
        const auto match = [&](int id, int round, int number, int t1, int t2, int winnerTo) {
            insertRow("MATCHES", {{"MATCH_ID", id}, {"COMP_ID", 7}, {"GROUPNO", -1}, {"ROUNDNO", round},
                                  {"MATCH_NUMBER", number}, {"TEAM_1", t1}, {"TEAM_2", t2}, {"PLAYED", "F"},
                                  {"WINNERTO", winnerTo}, {"RESULTDESC1", "Unplayed"}, {"RECSTATUS", 1}});
        };
        // For j = 2 this gives match 713 with number 3, teams 5 and 6, and its winner going to
        // 722. The integer division j / 2 pairs 711 with 712 and 713 with 714.
        for (int j = 0; j < 4; ++j)
            match(711 + j, 1, 1 + j, 2 * j + 1, 2 * j + 2, 721 + j / 2);
        match(721, 2, 5, 0, 0, 731);
        match(722, 2, 6, 0, 0, 731);
        match(731, 3, 7, 0, 0, 0);
        // The later matches were entered with team 0 on both sides, so these columns name the
        // matches that feed them. The final is fed by 721 and 722, numbers 5 and 6, and is
        // expected to read "W5 vs W6".
        exec("update MATCHES set TEAM1FROM=711, TEAM2FROM=712, TEAM1HOWTHERE='W', TEAM2HOWTHERE='W' where MATCH_ID=721");
        exec("update MATCHES set TEAM1FROM=713, TEAM2FROM=714, TEAM1HOWTHERE='W', TEAM2HOWTHERE='W' where MATCH_ID=722");
        exec("update MATCHES set TEAM1FROM=721, TEAM2FROM=722, TEAM1HOWTHERE='W', TEAM2HOWTHERE='W' where MATCH_ID=731");
        exec("insert into ROUNDDESC (COMPID, ROUNDNO, GROUPNO, ROUNDNAME) values (7, 3, -1, 'Grand Final')");
    }
    std::unique_ptr<TTournamentGridForm> openGrid()
    {
        auto grid = std::make_unique<TTournamentGridForm>(conn());
        grid->CompID = 7;
        grid->BracketGroupNo = -1;
        grid->setRemembersPosition(false);
        grid->show();
        return grid;
    }

    TGlobalState saved;
    QTemporaryDir dir;
    TKBYCrpe crpe;
    int previews = 0;
    QString final;
};

TEST_F(BracketFormTest, TheWordExportWritesTheBracketAsADocument)
{
    eightTeamKnockout();
    auto grid = openGrid();
    const QString path = dir.filePath("cup.docx");
    // Both answers are queued before the call, since the questions come up inside ExportTo():
    // first the file name, then the notice that the export is done.
    dialogs.answerText(path).answer(Button::No, "has been exported");
    grid->ExportTo(0);
    ASSERT_GE(dialogs.asked().size(), 1);
    // proposed under the competition's name
    EXPECT_EQ(dialogs.asked().first().initial, dir.filePath("Spring Cup.docx"));
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(path, &error));
    QByteArray xml;
    for (int i = 0; i < zip.entries().size(); ++i)
        if (zip.entries().at(i).name == QLatin1String("word/document.xml")) {
            ASSERT_TRUE(zip.read(i, &xml, &error));
        }
    // Had the archive no word/document.xml, xml would still be empty here and the text checks
    // below would fail.
    const QString text = QString::fromUtf8(xml);
    // The angle brackets make the match cover the whole text between two tags, so a longer text
    // that merely contains the words does not pass.
    for (const char *cell : {">Grand Final<", ">1. Team 1 vs Team 2<", ">Unplayed<", ">7. W5 vs W6<"})
        EXPECT_TRUE(text.contains(QLatin1String(cell))) << cell;
    // the round names are the table's first row: no column numbers above them
    const int firstRow = int(text.indexOf(QLatin1String("</w:tr>")));
    EXPECT_GT(firstRow, int(text.indexOf(QLatin1String(">Grand Final<"))));
    EXPECT_FALSE(text.left(firstRow).contains(QLatin1String(">2<")));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(BracketFormTest, PrintedPagesRepeatTheRoundNamesAndFollowThePageSize)
{
    eightTeamKnockout();
    auto grid = openGrid();
    struct Case
    {
        QPageLayout::Orientation orientation;
        QSizeF pageMm;
        int pages;
    };
    // A page count of 0 means that the expected number is worked out in the loop. The large
    // landscape sheet has to take the whole grid on one page.
    const Case cases[] = {{QPageLayout::Landscape, {297, 210}, 1}, {QPageLayout::Portrait, {60, 60}, 0}};
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("grid%1.pdf").arg(c.pages));
        int expected = c.pages;
        {
            // The writer lives in this inner block so that the PDF is finished and closed before
            // its size is read.
            QPdfWriter pdf(file);
            pdf.setPageSize(QPageSize(c.pageMm, QPageSize::Millimeter));
            pdf.setPageOrientation(c.orientation);
            pdf.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
            if (expected == 0) {
                // a small page: as many pages as the rows and columns need
                QList<int> widths, heights;
                for (int col = 0; col < grid->TournamentGrid->columnCount(); ++col)
                    widths << grid->TournamentGrid->columnWidth(col);
                for (int row = 0; row < grid->TournamentGrid->rowCount(); ++row)
                    heights << grid->TournamentGrid->rowHeight(row);
                // The grid is measured in screen pixels and the page in the writer's. At 1200 and
                // 96 dots per inch the scale would be 12.5, and a page 2500 wide would count as
                // 200.
                const qreal scale = qreal(pdf.logicalDpiX()) / grid->logicalDpiX();
                const QRect page = pdf.pageLayout().paintRectPixels(pdf.logicalDpiX());
                expected = int(GridPages(widths, heights, int(page.width() / scale), int(page.height() / scale)).size());
                EXPECT_GT(expected, 1);
            }
            EXPECT_EQ(grid->PaintPages(&pdf), expected);
        }
        EXPECT_GT(QFile(file).size(), 0);
    }
}

TEST_F(BracketFormTest, TheTreeReportIsOfferedForItsDrawSizes)
{
    eightTeamKnockout();
    auto grid = openGrid();
    EXPECT_EQ(grid->NumTeams, 8);
    emit grid->TournamentGrid->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(grid->TreeReportItem->isVisible());
    grid->PopupMenu->close();
    grid->TreeReport();
    EXPECT_EQ(previews, 1);
    // The quotes belong to the formula's text, which is a string literal in the report.
    EXPECT_EQ(final, "\"7. W5 vs W6\"");

    // A draw of six teams has no tree.
    exec("update COMP set NUM_TEAMS=6 where COMP_ID=7");
    // A second form is opened after the update, as the first was loaded while the competition had
    // eight teams.
    auto six = openGrid();
    emit six->TournamentGrid->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(six->TreeReportItem->isVisible());
    six->PopupMenu->close();
}

} // namespace
