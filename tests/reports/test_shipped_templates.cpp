// The templates that ship with the program: installed beside it by the build,
// readable, matching the database, and drawn to PDF.

#include "ReportFixture.h"

#include <platform/report/Report.h>
#include <reports/PrepareReport.h>

#include <QDir>
#include <QFileInfo>
#include "BuildPaths.h"

using namespace pennant;

// Checks run from the file system up to the laid-out page. The first test only asks whether named
// files exist in two folders, the second sends what it finds in the shipped folder through
// PrepareReport and a PDF export, and the third opens two ladder layouts directly in the report
// engine and counts items in the page model. The two drawing tests each seed their own database,
// so the tests can run in any order.
TEST(ShippedTemplates, TheBuildInstallsEveryTemplateInTheReportFolder)
{
    const QStringList names{"PageHead.rpt",          "CustomladderPtrt_O.rpt",  "CustomladderLdsc_O.rpt",
                            "Clearances_O.rpt",      "UmpirePayments_O.rpt",    "TimeSlot Analysis_O.rpt",
                            "Tribunal_O.rpt"};
    for (const QString &name : names) {
        EXPECT_TRUE(QFileInfo::exists(QDir(QStringLiteral(PENNANT_SHIPPED_REPORTS)).filePath(name))) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(QDir(QStringLiteral(PENNANT_INSTALLED_REPORTS)).filePath(name))) << name.toStdString();
    }
}

// Goes by the folder's contents, not a fixed list, so a newly added template is covered without
// touching this test.
TEST(ShippedTemplates, EachMatchesTheDatabaseAndDrawsItsTitle)
{
    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::seedFixture(db.connection());
    test::TempDir out;
    TReportPreparation values;
    values.Connection = &db.connection();
    values.Logo1AspectRatio = 2;
    values.Logo2AspectRatio = 1;
    const QDir folder(QStringLiteral(PENNANT_SHIPPED_REPORTS));
    for (const QString &name : folder.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        TKBYCrpe crpe;
        // Only the last suffix is dropped, so "Tribunal_O.rpt" gets "Tribunal_O title", a text
        // that ties the PDF to its template.
        const QString title = QFileInfo(name).completeBaseName() + QStringLiteral(" title");
        try {
            PrepareReport(crpe, folder.filePath(name), title, toExport, false, values);
            crpe.Report()->exportOptions().formatType = report::efPdf;
            crpe.Report()->exportOptions().diskFileName = out.filePath(name + QStringLiteral(".pdf"));
            crpe.Export();
        } catch (const std::exception &e) {
            // A template that throws is recorded as a failure and the loop moves on, so the others
            // still run and no PDF is read for this one.
            ADD_FAILURE() << e.what();
            continue;
        }
        // PageHead.rpt must still prepare and export without throwing; just the title search is
        // skipped.
        if (name != u"PageHead.rpt") {
            EXPECT_TRUE(test::pdfText(out.filePath(name + QStringLiteral(".pdf"))).contains(title));
        }
    }
}

// The ladder layouts: a ladder per competition, round and pool, each on a page
// of its own when StartNewPage is set.
TEST(ShippedTemplates, StartNewPagePutsEachLadderOnAPageOfItsOwn)
{
    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::seedFixture(db.connection());
    {
        // The inner scope ends the transaction, already committed, before the reports use the same
        // connection.
        db::Transaction tr(db.connection());
        db::Query row(tr, QStringLiteral("insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, POSN) "
                                         "values (1, :T, :R, 1, :P)"));
        for (int round = 1; round <= 3; ++round)
            for (int team = 1; team <= 4; ++team) {
                // The team number also serves as the position. Competition and group stay 1, so
                // the 3 rounds of 4 teams make three ladders, 12 rows in all.
                row.setParams({team, round, team});
                row.execute();
            }
        tr.commit();
    }
    report::Application engine;
    for (const char *name : {"CustomladderPtrt_O.rpt", "CustomladderLdsc_O.rpt"}) {
        SCOPED_TRACE(name);
        for (const bool onePerPage : {false, true}) {
            // Opened afresh for each flag value, so the parameter and the suppressed subreports of
            // one pass don't carry into the next.
            auto r = engine.openReport(QDir(QStringLiteral(PENNANT_SHIPPED_REPORTS)).filePath(QLatin1String(name)));
            r->logOn(&db.connection());
            r->setParameterValue(QStringLiteral("StartNewPage"), onePerPage, report::vtBoolean);
            // no results under the ladders, as the program asks when none are to be shown
            for (int s = 0; s < r->sectionCount(); ++s)
                for (report::ReportObject &o : r->section(s).objects)
                    if (o.kind == report::okSubreport && o.subreport.startsWith(QLatin1String("CustomladderMatches")))
                        o.suppress = true;
            const report::PageModel model = r->layout();
            EXPECT_EQ(model.pages.size(), onePerPage ? 3 : 1);
            int teams = 0;
            for (const auto &page : model.pages) {
                int onPage = 0;
                for (const report::PageItem &item : page)
                    onPage += item.object == u"Team" ? 1 : 0;
                EXPECT_EQ(onPage, onePerPage ? 4 : 12);
                teams += onPage;
            }
            // Still fails if the layout has no pages, when the per-page check above never runs.
            EXPECT_EQ(teams, 12);
        }
    }
}
