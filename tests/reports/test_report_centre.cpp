// The Report Centre end to end, offscreen: the list by category with views
// and missing files, a run with the parameter window and the stored export
// options, the usage count, the security level and the English fallback.

#include "platform/settings/DataFolder.h"
#include "RunFixture.h"

#include "reports/ReportCentre.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ReportOuterWindows.h"
#include "reports/forms/ReportParametersForm.h"
#include "reports/forms/ReportsForm.h"
#include "core/SqlHelpers.h"
#include "mail/MailTransports.h"
#include "mail/forms/MessageEditorForm.h"
#include "platform/settings/SettingsStore.h"

#include "BuildPaths.h"

#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

using namespace pennant;
using namespace pennant::testing;

namespace {

// Seeds one category with three reports so that each filter has something to drop: report 1 has a
// file, two views and parameters, report 2 has no file, and report 3 has a file but belongs to
// another sport. The tests depend on these ids, names and levels, so a new row here changes their
// row counts.
class Centre : public RunTest {
public:
    void SetUp() override
    {
        // This is the only template written. Reports 1 and 3 both point at it, and nothing creates
        // Missing.rpt, which is what makes report 2 count as missing.
        test::writeFile(reports.filePath(QStringLiteral("Matches.rpt")), QString::fromUtf8(test::kMatchListTemplate));
        exportFile = files.filePath(QStringLiteral("matches.csv"));
        exec(QStringLiteral("insert into REPORTPARAMS (PARAMID, DISPLAYNAME, SELECTION_TYPE, DISPLAYTYPE, TABLENAME, "
                            "FIELDNAME) values (901, 'Teams', 'select Team_ID, Name from Teams where Team_ID > 0;1;Team ID,Team', 'T', "
                            "'Matches', 'Team_1')"));
        exec(QStringLiteral("insert into REPORTPARAMS (PARAMID, DISPLAYNAME, DISPLAYTYPE, TABLENAME, FIELDNAME) values "
                            "(902, 'Dates', 'D', 'Matches', 'Match_Date')"));
        // PARAM_DETAILS holds one parameter id per line, "901" then "902", and that order decides
        // the slots in the parameter window: teams in ListSlots[0], dates in ListSlots[1]. The
        // export options are also split by line, with the target file on the third, so they are
        // bound as a value.
        exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, NAME_FR, TITLE, FILENAME, CATEGORY, PARAM_REQD, "
                            "PARAM_DETAILS, SECURITY_LEVEL, EXPORT, EXPORT_OPTIONS, SHOWONMENU) values (1, 'Match List', "
                            "'Liste des matchs', 'Matches', 'Matches.rpt', 5, 'T', '901' || ascii_char(10) || '902', 10, 'T', "
                            "?, 'T')"),
             {QStringLiteral("5\n1\n%1\n1\n1").arg(exportFile)});
        // The two views cover both ways to run: this one needs no parameters and brings its own
        // filter, while the next one asks for parameters and has no filter.
        exec(QStringLiteral("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, PARAMSREQD, REPORTFILTER) values "
                            "(1, 1, 'Round 1', 'F', '{Matches.RoundNo}=1')"));
        exec(QStringLiteral("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, PARAMSREQD) values (1, 2, 'Teams', 'T')"));
        exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, FILENAME, CATEGORY, SHOWONMENU) values "
                            "(2, 'Missing', 'Missing.rpt', 5, 'T')"));
        // The file for this report exists, so only its link to sport 7 keeps it out of the lists.
        exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, FILENAME, CATEGORY, SHOWONMENU) values "
                            "(3, 'Netball only', 'Matches.rpt', 5, 'T')"));
        exec(QStringLiteral("insert into REPORTSPORTS (REPORTID, SPORTID) values (1, 1)"));
        exec(QStringLiteral("insert into REPORTSPORTS (REPORTID, SPORTID) values (2, 1)"));
        exec(QStringLiteral("insert into REPORTSPORTS (REPORTID, SPORTID) values (3, 7)"));
    }

    // Keeps the order of the rows, so comparing the result with a list checks the sorting as well
    // as the content.
    QStringList shownNames(TReportsForm &form)
    {
        QStringList names;
        for (int r = 0; r < form.ShownRowCount(); ++r)
            names << form.ShownText(r, QStringLiteral("DISPLAYNAME"));
        return names;
    }
    // The whole name must match, so "Match List" does not find "Match List (Round 1)". Returns -1
    // when no row has the name, which tests also use to prove that a report is hidden.
    int rowOf(TReportsForm &form, const QString &name)
    {
        for (int r = 0; r < form.ShownRowCount(); ++r)
            if (form.ShownText(r, QStringLiteral("DISPLAYNAME")) == name)
                return r;
        return -1;
    }
    // Reads report 1 only. A view has no count of its own: running one is recorded on the row of
    // its report. A null count reads as 0 through toInt.
    QVariantList usage() { return row(QStringLiteral("select TIMES_ACCESSED, FIRST_ACCESSED, LAST_ACCESSED from REPORTS where REPORT_ID = 1")); }

    QString exportFile;
};

} // namespace

TEST_F(Centre, ReportsAndViewsOfTheDefaultSportByCategory)
{
    TReportsForm form;
    // The category is set before the window is shown, and the list is then filled without a call
    // to LoadReports.
    form.SetStartCategory(5);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Report Centre");
    EXPECT_EQ(form.PageControl->count(), 12);
    EXPECT_EQ(form.PageControl->currentIndex(), 0);
    EXPECT_EQ(shownNames(form), (QStringList{"Match List", "Match List (Round 1)", "Match List (Teams)"}));
    // The footer counts rows, not reports: one report with two views gives 3.
    EXPECT_EQ(form.FooterLabel->text(), "3 reports");

    // The setting takes effect when the list is loaded, so each change to it or to the language is
    // followed by LoadReports.
    Globals().HideMissingReports = false;
    form.LoadReports(5);
    const int missing = rowOf(form, QStringLiteral("Missing"));
    ASSERT_GE(missing, 0);
    EXPECT_EQ(form.ShownText(missing, QStringLiteral("PRESENT")), "No");
    EXPECT_EQ(form.ShownText(rowOf(form, QStringLiteral("Match List")), QStringLiteral("PRESENT")), "Yes");
    // The three rows of report 1 plus "Missing" make 4. The report of the other sport stays out
    // even when missing files are shown.
    EXPECT_EQ(form.ShownRowCount(), 4);

    // the language column, chosen from the interface language
    Globals().InterfaceLanguage = QStringLiteral("FR");
    form.LoadReports(5);
    EXPECT_GE(rowOf(form, QStringLiteral("Liste des matchs (Round 1)")), 0);
    // with no French file the English one runs: "Hide Missing Reports" keeps it
    Globals().HideMissingReports = true;
    form.LoadReports(5);
    EXPECT_GE(rowOf(form, QStringLiteral("Liste des matchs")), 0);
    EXPECT_EQ(rowOf(form, QStringLiteral("Missing")), -1);
    form.close();
}

TEST_F(Centre, ExportWithParametersWritesExactlyThoseMatchesAndCounts)
{
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List")));
    // The steps are queued before the export starts, because btnExportClick does not return until
    // its modal windows have closed. The order is the order in which windows come to the front:
    // parameters, the team picker opened from them, then parameters again. clickLater puts off the
    // click so that the step can finish first.
    ModalDriver driver;
    driver
        .then<TReportParametersForm>([](TReportParametersForm &f) { clickLater(f.ListSlots[0].PickFirst); })
        .then<TParamExpertForm>([](TParamExpertForm &f) {
            // The expected set below takes these first three rows to be teams 1 to 3.
            f.SelectRows({0, 1, 2});
            clickLater(f.btnOK);
        })
        .then<TReportParametersForm>([](TReportParametersForm &f) {
            EXPECT_EQ(f.ListSlots[0].Count->text(), "3 selected");
            // Dates are typed day first, so the range is the whole of March 2008. The expected set
            // compares only the month, which works as long as the fixture has no March matches
            // from another year.
            f.ListSlots[1].First->setEditText(QStringLiteral("01/03/2008"));
            f.ListSlots[1].Second->setEditText(QStringLiteral("31/03/2008"));
            clickLater(f.btnOK);
        });
    form.btnExportClick();
    // A window that never opened leaves its step in the queue, so this also proves that all three
    // steps took place.
    EXPECT_TRUE(driver.done()) << driver.stepsLeft();

    QSet<int> expected;
    for (const test::FixtureMatch &m : test::fixtureMatches())
        if (m.home <= 3 && m.date.month() == 3)
            expected.insert(m.id);
    // Without this, an empty export would equal an empty expectation and the test would pass
    // having checked nothing.
    ASSERT_FALSE(expected.isEmpty());
    QSet<int> written;
    const QStringList lines = test::readFile(exportFile).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        bool ok = false;
        // The match id is the first field of a line: "12",... loses its quotes and becomes 12.
        // Headings and other text fail to convert and are skipped.
        const int id = line.section(u',', 0, 0).remove(u'"').trimmed().toInt(&ok);
        if (ok)
            written.insert(id);
    }
    // Comparing sets finds both missing and surplus matches, but not a match written twice.
    EXPECT_EQ(written, expected);
    const QVariantList u = usage();
    EXPECT_EQ(u.value(0).toInt(), 1);
    EXPECT_FALSE(u.value(1).isNull());
    EXPECT_FALSE(u.value(2).isNull());
    form.close();
}

TEST_F(Centre, ACancelledParameterWindowStillCounts)
{
    // A null count must be treated as 0 and become 1, while a first access date that is already
    // set must survive the run.
    exec(QStringLiteral("update REPORTS set TIMES_ACCESSED = null, FIRST_ACCESSED = '2001-01-01 10:00' where REPORT_ID = 1"));
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    // This view has PARAMSREQD 'T', so the preview opens the parameter window that the step below
    // cancels.
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List (Teams)")));
    ModalDriver driver;
    driver.then<TReportParametersForm>([](TReportParametersForm &f) { clickLater(f.btnCancel); });
    form.btnPreviewClick();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(previews, 0);
    const QVariantList u = usage();
    EXPECT_EQ(u.value(0).toInt(), 1);
    EXPECT_EQ(u.value(1).toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(10, 0)));
    form.close();
}

// A template whose page heading is missing fails with the file named, and
// the failed run is not counted.
TEST_F(Centre, ARunThatFailsIsNotCounted)
{
    // Only the template is copied, not PageHead.rpt, whose name the error must contain. The
    // assertion stops the test if the copy fails, since the report would then be missing rather
    // than broken.
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(PENNANT_SHIPPED_REPORTS)).filePath(QStringLiteral("Tribunal_O.rpt")),
                            reports.filePath(QStringLiteral("Tribunal_O.rpt"))));
    // Level 1 is below the 10 of report 1, which other tests run without trouble, so the access
    // check cannot be what stops this run.
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, FILENAME, CATEGORY, SHOWONMENU, SECURITY_LEVEL) values "
                        "(4, 'Tribunal Register', 'Tribunal_O.rpt', 5, 'T', 1)"));
    exec(QStringLiteral("insert into REPORTSPORTS (REPORTID, SPORTID) values (4, 1)"));
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Tribunal Register")));
    form.btnPreviewClick();
    EXPECT_EQ(previews, 0);
    // Must come before the calls to last(), which may not be used on an empty list.
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.contains("PageHead.rpt")) << dialogs.asked().last().text.toStdString();
    // usage() reads report 1, so report 4 needs its own query. The insert sets no count, hence the
    // Coalesce.
    EXPECT_EQ(row(QStringLiteral("select Coalesce(TIMES_ACCESSED, 0) from REPORTS where REPORT_ID = 4")).value(0).toInt(), 0);
    form.close();
}

// The view's PARAMSREQD 'F' wins over the 'T' of its report. No window steps are queued, as the
// run has to go straight to the preview.
TEST_F(Centre, AViewWithoutParametersRunsWithItsFilterJoined)
{
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List (Round 1)")));
    form.btnPreviewClick();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(shownRows, 5);
    // With no parameters chosen, the view's condition is all that remains of the joined filter.
    // Blanks at either end are ignored.
    EXPECT_EQ(shownFormula.trimmed(), "{Matches.RoundNo}=1");
    form.close();
}

TEST_F(Centre, ARunShowsItsCountOnTheReportAndEveryViewAndTheTimeWithAmOrPm)
{
    // Count and time are stored once, on the report, and shown on its row and both view rows. The
    // stored 14:05 must appear as 02:05 PM, with the day before the month.
    exec(QStringLiteral("update REPORTS set TIMES_ACCESSED = 4, LAST_ACCESSED = '2025-11-03 14:05' where REPORT_ID = 1"));
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    const QStringList rows{QStringLiteral("Match List"), QStringLiteral("Match List (Round 1)"),
                           QStringLiteral("Match List (Teams)")};
    for (const QString &name : rows) {
        EXPECT_EQ(form.ShownText(rowOf(form, name), QStringLiteral("LAST_ACCESSED")), "03/11/2025 02:05 PM");
        EXPECT_EQ(form.ShownText(rowOf(form, name), QStringLiteral("TIMES_ACCESSED")), "4");
    }
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List (Round 1)")));
    form.btnPreviewClick();
    ASSERT_EQ(previews, 1);
    // The new time comes from the clock, so only its form can be checked. The comparison with the
    // old text further down shows that it has moved on.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d (AM|PM)$"));
    for (const QString &name : rows) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(form.ShownText(rowOf(form, name), QStringLiteral("TIMES_ACCESSED")), "5");
        const QString last = form.ShownText(rowOf(form, name), QStringLiteral("LAST_ACCESSED"));
        EXPECT_TRUE(stamp.match(last).hasMatch()) << last.toStdString();
        EXPECT_NE(last, "03/11/2025 02:05 PM");
    }
    // The row that ran stays current.
    EXPECT_EQ(form.ShownText(form.CurrentShownRow(), QStringLiteral("DISPLAYNAME")), "Match List (Round 1)");
    form.close();
}

TEST_F(Centre, ASecurityLevelBelowTheReportsRefusesAndCountsNothing)
{
    // Report 1 asks for level 10, so 5 is too low. The row selected is a view, which shows that
    // views are held to the level of their report.
    UserRights().SetLevel(5);
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List (Round 1)")));
    form.btnPreviewClick();
    EXPECT_EQ(dialogs.asked().last().text, "You do not have access rights to run this report");
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(usage().value(0).toInt(), 0);
    form.close();
}

TEST_F(Centre, FrenchWithOnlyTheEnglishFileAsks)
{
    Globals().InterfaceLanguage = QStringLiteral("FR");
    Globals().HideMissingReports = false; // the French file is missing
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    const int r = rowOf(form, QStringLiteral("Liste des matchs (Round 1)"));
    ASSERT_GE(r, 0);
    form.SelectShownRow(r);
    // Each answer is queued before the click that raises the question. "No" must stop the run
    // before anything is previewed or counted, and "Yes" runs the English file and counts once.
    // The check of pending() at the end shows that the question came up both times.
    dialogs.answer(ui::Button::No, QStringLiteral("no translated version"));
    form.btnPreviewClick();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(usage().value(0).toInt(), 0);
    dialogs.answer(ui::Button::Yes, QStringLiteral("no translated version"));
    form.btnPreviewClick();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(usage().value(0).toInt(), 1);
    EXPECT_EQ(dialogs.pending(), 0);
    form.close();
}

TEST_F(Centre, MissingTemplateSaysWhereItLooked)
{
    // Without this the report would not be listed and rowOf would return -1.
    Globals().HideMissingReports = false;
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Missing")));
    form.btnPreviewClick();
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(
        "This report does not appear to be present in your reports/custom reports folder (" + reports.path()));
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_EQ(previews, 0);
    form.close();
}

TEST_F(Centre, MyReportsAddAndRemove)
{
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List")));
    form.btnAddtoMyReportsClick();
    EXPECT_EQ(dialogs.asked().last().text, "Match List has been added to My Reports");
    // The mark is kept on the report, not on the row that was selected, so adding "Match List"
    // brings its two views along and removing it empties the list.
    form.LoadReports(-3);
    EXPECT_EQ(shownNames(form), (QStringList{"Match List", "Match List (Round 1)", "Match List (Teams)"}));
    EXPECT_TRUE(form.btnRemovefromMyReports->isEnabled());
    dialogs.answer(ui::Button::Yes, QStringLiteral("remove Match List"));
    form.btnRemovefromMyReportsClick();
    EXPECT_EQ(form.ShownRowCount(), 0);
    EXPECT_EQ(dialogs.asked().last().text, "The report has been removed from My Reports");
    form.close();
}

// These functions work on a row filled in by hand, so no form or database record is involved; only
// the presence of the file is looked up.
TEST_F(Centre, ExtraInformationLines)
{
    TReportCentreRow r;
    r.FileName = QStringLiteral("Matches.rpt");
    r.ViewNo = 1;
    r.ParamsReqd = QStringLiteral("T");
    r.ReportFilter = QStringLiteral("{Matches.RoundNo}=1");
    r.TimesAccessed = 3;
    const QStringList lines = ExtraReportInformation(r, reports.path() + u'/');
    EXPECT_EQ(lines.first(), "Report Filename: Matches.rpt");
    EXPECT_TRUE(lines.contains("Report Folder : " + reports.path() + u'/'));
    EXPECT_TRUE(lines.contains("Times Used : 3"));
    // Takes the last five lines as a block, so their order and the blank lines between them are
    // checked too.
    EXPECT_EQ(lines.mid(lines.size() - 5),
              (QStringList{"Report View : Yes", "", "Parameters Required : Yes", "", "Report Filter : {Matches.RoundNo}=1"}));
    r.FileName = QStringLiteral("Nothing.rpt");
    EXPECT_TRUE(ExtraReportInformation(r, QStringLiteral("/x/")).contains("Report is not present at location /x/"));
    // A custom report gets "(Custom)" after its title. The mail test below shows the subject
    // without it.
    r.IsCustom = true;
    r.ReportTitle = QStringLiteral("Matches");
    EXPECT_EQ(ZipReportSubject(r, QStringLiteral("City League")), "Emailing Report :Matches (Custom) from City League");
}

TEST(CentreSql, RecentReportsRunFirstAndCategoriesPickTheirCondition)
{
    // The sort columns are given by position, so adding or moving a column in the select means
    // changing these numbers too.
    EXPECT_TRUE(ReportCentreSql(-2, QStringLiteral("EN")).endsWith("order by 16 desc"));
    EXPECT_TRUE(ReportCentreSql(4, QStringLiteral("EN")).endsWith("order by 1,5"));
    EXPECT_TRUE(ReportCentreSql(-3, QStringLiteral("EN")).contains("where r.MyReport='T'"));
    // A report without a name in the chosen language falls back to its plain name.
    EXPECT_TRUE(ReportCentreSql(-1, QStringLiteral("ES")).contains("Coalesce(r.Name_ES,r.Name)"));
    // a language code never reaches the select unchecked
    EXPECT_TRUE(ReportCentreSql(1, QStringLiteral("X') or 1=1 --")).contains("Coalesce(r.Name_EN,r.Name)"));
}

// The message editor and the zipping of the mail subsystem, as the program
// hands them to the report windows.
struct MailOuterWindows final : ReportOuterWindows
{
    // exec blocks until the editor closes, so a test must queue its window step before it triggers
    // the mail.
    void editNewMessage(QWidget *owner, int messageId, const QString &to, const QString &subject,
                        const QString &text, const QString &attachment) override
    {
        mail::TMessageEditorForm editor(owner);
        editor.OpenFormWith(messageId, to, QString(), QString(), subject, text, attachment, false, QString());
        editor.exec();
    }
    QString entityEmailAddress(int entityId, int entityKind) override
    {
        return mail::EntityEmailAddress(entityId, entityKind);
    }
    bool zipAttachmentFiles(const QString &fileMask, const QString &zipName) override
    {
        return mail::ZipAttachmentFiles(fileMask, QStringLiteral("New"), zipName);
    }
    // The mail test needs none of the remaining functions, so they return neutral values or do
    // nothing.
    int addMemberWithWizard() override { return 0; }
    QDate pickDate(const QString &, const QString &) override { return {}; }
    void mailExport(const QString &, const QString &, const QString &) override {}
};

TEST_F(Centre, ZipAndEmailThisReportToTheSupportAddress)
{
    MailOuterWindows outer;
    // The installed object lives on the stack of this test, so the previous one has to be put back
    // before the end. The checks in between are all EXPECT, which carries on after a failure; an
    // ASSERT would leave early and skip that step.
    ReportOuterWindows *before = InstallReportOuterWindows(&outer);
    test::writeFile(reports.filePath(QStringLiteral("Matches.txt")), QStringLiteral("notes"));
    exec(QStringLiteral("update IDCTRL set REAL_REGISTRATION_NAME = 'City League'"));
    WriteSetting(QStringLiteral("Report Support Address"), QStringLiteral("reports@example.org"), QStringLiteral("S"), true,
                 ProductKey);
    TReportsForm form;
    form.SetStartCategory(5);
    form.show();
    form.SelectShownRow(rowOf(form, QStringLiteral("Match List")));
    QString to, subject, attachments;
    ModalDriver driver;
    driver.then<mail::TMessageEditorForm>([&](mail::TMessageEditorForm &e) {
        // The field editors are not all of one widget class. Multi-line editors offer plainText
        // and single-line ones text, and asking for a property that a widget lacks gives an
        // invalid value.
        const auto text = [&](const char *field) {
            QWidget *w = e.fieldEditor(QString::fromLatin1(field));
            const QVariant t = w->property("plainText").isValid() ? w->property("plainText") : w->property("text");
            return t.toString();
        };
        // The values are copied out while the editor is open, as it is a local of editNewMessage
        // and is gone once ZipAndEmailClick returns.
        to = text("TOADD");
        subject = text("SUBJECT");
        attachments = e.GetAttachments();
        clickLater(e.CancelBtn);
    });
    // Cancelling the editor raises a question about keeping a draft, so its answer has to be
    // waiting before the click.
    dialogs.answer(ui::Button::No, QStringLiteral("save a draft"));
    form.ZipAndEmailClick();
    EXPECT_TRUE(driver.done());
    // The zip is made in the user's data folder, not in the report folder.
    const QString zip = QDir(settings::userDataFolder()).filePath(QStringLiteral("Matches.zip"));
    EXPECT_TRUE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(reports.filePath(QStringLiteral("Matches.zip"))));
    EXPECT_EQ(to, "reports@example.org");
    EXPECT_EQ(subject, "Emailing Report :Matches from City League");
    EXPECT_TRUE(attachments.contains(zip)) << attachments.toStdString();

    // Without the setting the message goes to the maker's support mailbox.
    WriteSetting(QStringLiteral("Report Support Address"), QString(), QStringLiteral("S"), true, ProductKey);
    // The first driver has used up its only step, so the second message needs a new one.
    ModalDriver again;
    again.then<mail::TMessageEditorForm>([&](mail::TMessageEditorForm &e) {
        QWidget *w = e.fieldEditor(QStringLiteral("TOADD"));
        const QVariant t = w->property("plainText").isValid() ? w->property("plainText") : w->property("text");
        to = t.toString();
        clickLater(e.CancelBtn);
    });
    dialogs.answer(ui::Button::No, QStringLiteral("save a draft"));
    form.ZipAndEmailClick();
    EXPECT_TRUE(again.done());
    EXPECT_EQ(to, "support@pennantry.net");
    form.close();
    InstallReportOuterWindows(before);
}
