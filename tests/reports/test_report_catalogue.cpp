// The report catalogue: its logic (export option checks, the view filter's
// helpers, deletion, the template copy) and its windows on a real database:
// adding a report with views and sports, cancelling, editing, running.
#include "RunFixture.h"

#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "platform/db/DataSet.h"
#include "platform/ui/FieldBindings.h"
#include "reports/ReportCatalogue.h"
#include "reports/forms/AddReportForm.h"
#include "reports/forms/EditReportsForm.h"
#include "reports/forms/ReportFilterForm.h"
#include "reports/forms/ReportParametersForm.h"

#include "BuildPaths.h"
#include "platform/report/Report.h"
#include "reports/PrepareReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QFocusEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace pennant;
using namespace pennant::testing;
using ui::Button;

namespace {

// Every part of it turns up in a test: title and comments as the new report's title and notes,
// selection as the built-in filter, PLAYRAW as the only table offered for a view. Copies are
// compared with it character by character.
const char *kMemberListTemplate = R"(# members
[report]
title = Member List
comments = Every member by surname.
table = Playraw p
from = PLAYRAW p
selection = {Playraw.Player_ID} > 0
order = {Playraw.Surname}

[section Details]
type = details
height = 14

[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
heading = Surname
left = 0
top = 0
width = 120
height = 14
)";

class Catalogue : public RunTest {
public:
    void SetUp() override
    {
        test::writeFile(reports.filePath(QStringLiteral("Member List_O.rpt")), QString::fromUtf8(kMemberListTemplate));
        // The next report added gets the ID 500 and moves the counter to 501, well clear of the
        // IDs 1, 2, 7 and 8 that tests insert by hand.
        exec("update IDCTRL set REPORTS = 500");
    }
    int count(const QString &sql, const QVariantList &params = {}) { return row(sql, params).value(0).toInt(); }
};

// ---- logic

TEST_F(Catalogue, TheDefinitionsOkChecksTheExportOptionsInOrder)
{
    using L = TReportExportOptions;
    // Each row sets just enough to pass the earlier checks and fail the one it names. Destination
    // 2 with recipients alone is refused for the missing subject; with a subject too, format 24
    // gets as far as the check for the HTML file name. Lines per page accepts 0 but neither x nor
    // -1.
    struct Case {
        QList<QPair<L::Line, QString>> set;
        const char *message; // empty: accepted
    } cases[] = {
        {{{L::Destination, "1"}, {L::FileName, ""}}, "You are exporting to a disk file but have not specified a file name"},
        {{{L::Destination, "2"}, {L::MailRecipients, "a@b.c"}},
         "You must specify a recipient list and message subject if exporting to Microsoft Mail or Lotus Notes"},
        {{{L::Destination, "3"}, {L::MailSubject, "Weekly"}},
         "You must specify a recipient list and message subject if exporting to Microsoft Mail or Lotus Notes"},
        {{{L::Destination, "4"}, {L::ExchangeProfile, "p"}, {L::ExchangeFolder, "f"}},
         "You must specify a user, password and folder if exporting to Exchange"},
        {{{L::Destination, "2"}, {L::MailRecipients, "a@b.c"}, {L::MailSubject, "s"}, {L::Format, "24"}},
         "You must supply a file name for HTML exporting"},
        {{{L::Destination, "1"}, {L::FileName, "/tmp/x"}, {L::Format, "23"}},
         "ODBC is not supported as yet.  Contact technical support if it is a requirement"},
        {{{L::Destination, "1"}, {L::FileName, "/tmp/x"}, {L::Format, "10"}, {L::LinesPerPage, "x"}},
         "Lines per page must be a number for paginated text.  Choose zero for no pagination"},
        {{{L::Destination, "1"}, {L::FileName, "/tmp/x"}, {L::Format, "10"}, {L::LinesPerPage, "-1"}},
         "Lines per page must be a number for paginated text.  Choose zero for no pagination"},
        {{{L::Destination, "1"}, {L::FileName, "/tmp/x"}, {L::Format, "10"}, {L::LinesPerPage, "0"}}, ""},
        {{{L::Destination, "4"}, {L::ExchangeProfile, "p"}, {L::ExchangePassword, "pw"}, {L::ExchangeFolder, "f"},
          {L::Format, "5"}},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        TReportExportOptions o;
        for (const auto &[line, value] : c.set)
            o.set(line, value);
        // Stays empty when nothing is thrown, which matches the empty message of the accepted
        // rows. Another kind of exception is not caught and fails the test.
        QString refused;
        try {
            CheckReportExportOptions(o);
        } catch (const EPYCException &e) {
            refused = e.message();
        }
        EXPECT_EQ(refused, QString::fromUtf8(c.message));
    }
}

// Every format of the definition's list is either written by a run or named
// as one that is not, in words; the save dialog of "File Name" offers the
// extension of what is written.
TEST_F(Catalogue, EveryListedFormatIsWrittenOrRefusedInWords)
{
    for (const auto &[name, code] : ReportExportFormats()) {
        if (code == 0)
            continue;
        SCOPED_TRACE(name.toStdString());
        // Both sides are truth values, so the inequality fails for a format that is neither
        // written nor refused as well as for one that is both.
        EXPECT_NE(report::exportFormatSupported(code), !report::exportFormatRefusal(code).isEmpty());
        if (!report::exportFormatSupported(code)) {
            EXPECT_TRUE(report::exportFormatRefusal(code).contains(name)) << "the refusal names the format";
        }
    }
    const struct {
        int code;
        const char *extension;
    } filters[] = {{2, "dif"}, {3, ""}, {11, "wk1"}, {12, "wk3"}, {13, "wks"}, {34, "txt"}, {40, "csv"}, {5, "csv"}};
    for (const auto &f : filters) {
        SCOPED_TRACE(f.code);
        EXPECT_EQ(ReportExportFileFilter(f.code).second, QString::fromLatin1(f.extension));
        // The filter gives the extension without the dot and the export side with it, dif against
        // .dif. For code 3 the filter gives none, and the second comparison is skipped.
        if (*f.extension) {
            EXPECT_EQ(report::exportFormatExtension(f.code), QStringLiteral(".") + f.extension);
        }
    }
}

TEST_F(Catalogue, PasswordsAreStoredEmptyAndUsedParametersAskForParameters)
{
    // PARAM_REQD starts as F, so the T read back below comes from the used parameters.
    exec("insert into REPORTS (REPORT_ID, NAME, PARAM_REQD) values (1, 'R', 'F')");
    db::DataSet ds(module.MainFIBDatabase);
    ds.setSelectSql("select * from REPORTS where REPORT_ID = 1");
    ds.setUpdateTable("REPORTS", {"REPORT_ID"});
    ds.open();
    // ApplyReportDefinition fills the current row of the data set, so the row has to be in edit
    // mode first; post and commit follow before row() reads it from the table.
    ds.edit();
    TReportDefinitionInput in;
    in.MailMerge = true;
    // Destination 4 demands a password, so the password must be present for the check and still be
    // missing from what is stored.
    in.Options.set(TReportExportOptions::Destination, "4");
    in.Options.set(TReportExportOptions::ExchangeProfile, "profile");
    in.Options.set(TReportExportOptions::ExchangePassword, "exchange-secret");
    in.Options.set(TReportExportOptions::ExchangeFolder, "folder");
    in.Options.set(TReportExportOptions::OdbcPassword, "odbc-secret");
    in.UsedParameters = {"3", "12"};
    EXPECT_TRUE(ApplyReportDefinition(ds, in));
    ds.post();
    ds.transaction().commit();
    const QVariantList r = row("select EXPORT_OPTIONS, PARAM_DETAILS, PARAM_REQD from REPORTS where REPORT_ID = 1");
    const QStringList lines = r.value(0).toString().split('\n');
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[14], "profile");
    EXPECT_FALSE(r.value(0).toString().contains("secret"));
    EXPECT_EQ(r.value(1).toString(), "3\r\n12");
    EXPECT_EQ(r.value(2).toString(), "T");
    // More than ten used parameters read as none.
    EXPECT_TRUE(UsedReportParameters("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11").isEmpty());
    // Reading takes LF as well as CR LF, and a break at the end adds no empty entry.
    EXPECT_EQ(UsedReportParameters("4\r\n7\r\n"), (QStringList{"4", "7"}));
}

TEST_F(Catalogue, FilterValuesAreQuotedByTheirType)
{
    // Types 12 and 14 are put in quotes with inner quotes doubled, type 16 between hash signs, and
    // type 7 is left bare. FilterFieldValues reports its values with the same type numbers.
    struct Case {
        int type;
        const char *value, *text;
    } cases[] = {
        {12, "O'Brien", "'O''Brien'"}, {14, "memo", "'memo'"}, {16, "07/03/2026", "#07/03/2026#"}, {7, "12", "12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilterValueText(c.value, c.type), QString::fromUtf8(c.text)) << c.type;
    // The entity follows from the field's name alone: a numbered name such as team_2 still means a
    // team, and a field like Surname that points to no record gives None.
    EXPECT_EQ(FilterEntityOfField("Player_ID"), FilterEntity::Member);
    EXPECT_EQ(FilterEntityOfField("team_2"), FilterEntity::Team);
    EXPECT_EQ(FilterEntityOfField("Surname"), FilterEntity::None);
}

TEST_F(Catalogue, TheFilterReadsOnlyTheTemplatesTablesAndFields)
{
    db::Transaction tr(module.MainFIBDatabase);
    // Nosuch is allowed by the list but absent from the database, which keeps the two refusals
    // apart: not one of the report's tables, and not in the database.
    const QStringList tables = {"Playraw", "Nosuch"};
    EXPECT_TRUE(FilterTableFields(tr, tables, "playraw").contains("SURNAME"));
    // A row without a field tests the table through FilterTableFields, one with a field goes
    // through FilterFieldValues. A name must match a whole entry, so extra text after Playraw or
    // Surname is refused.
    const struct {
        const char *table, *field, *refusal;
    } refused[] = {
        {"Users", nullptr, "The table Users is not one of the report's tables"},
        {"Playraw;drop table Users", nullptr, "is not one of the report's tables"},
        {"Nosuch", nullptr, "The table Nosuch is not in the database"},
        {"Playraw", "Surname) from Users --", "is not a field of the table Playraw"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.table);
        try {
            if (c.field)
                FilterFieldValues(tr, tables, c.table, c.field);
            else
                FilterTableFields(tr, tables, c.table);
            ADD_FAILURE() << "not refused";
        } catch (const EPYCException &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
        }
    }
    const TFilterValues surnames = FilterFieldValues(tr, tables, "Playraw", "surname");
    EXPECT_EQ(surnames.ValueType, 12);
    EXPECT_TRUE(surnames.Values.contains("O'Brien"));
    EXPECT_EQ(FilterFieldValues(tr, tables, "Playraw", "Date_of_Birth").ValueType, 16);
    EXPECT_EQ(FilterFieldValues(tr, tables, "Playraw", "Player_ID").ValueType, 7);
    EXPECT_EQ(FilterDisplayName(tr, FilterEntity::Member, "1"), "1 : Pat O'Brien");
    // An ID nobody has gives an empty name, not an error; text that is not a plain number throws.
    EXPECT_EQ(FilterDisplayName(tr, FilterEntity::Member, "99"), "99 : ");
    EXPECT_THROW(FilterDisplayName(tr, FilterEntity::Member, "1 or 1=1"), EPYCException);
}

TEST_F(Catalogue, AViewFormulaIsAcceptedOnlyWhenTheEngineCanRunIt)
{
    const QString path = reports.filePath("Member List_O.rpt");
    // Positions count from 1. The first bad formula is 17 characters of field plus 3 of operator,
    // so the missing value is reported at 21, just past the end. The open list runs to 30
    // characters and gives 31. An unknown field is reported where its brace opens, at 1, and so is
    // a field of a table outside the template.
    struct Case {
        const char *formula;
        bool ok;
        int position;
    } cases[] = {
        {"{Playraw.Surname} = 'O''Brien'", true, 0},
        {"", true, 0},
        {"{Playraw.Surname} = ", false, 21},
        {"{Playraw.Surname} in ['a', 'b'", false, 31},
        {"{Playraw.Nosuch} = 1", false, 1},
        {"{Users.Password_} = 'x'", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        const TFilterCheck check = CheckViewFormula(path, &module.MainFIBDatabase, c.formula);
        EXPECT_EQ(check.Ok, c.ok) << check.Message.toStdString();
        if (!c.ok) {
            EXPECT_EQ(check.Position, c.position) << check.Message.toStdString();
            EXPECT_TRUE(check.Message.contains(QStringLiteral("position %1").arg(c.position)));
        }
    }
}

TEST_F(Catalogue, DeletingAReportTakesItsSportsAndViewsInOneTransaction)
{
    exec("insert into REPORTS (REPORT_ID, NAME) values (7, 'Gone')");
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (7, 1)");
    db::Transaction tr(module.MainFIBDatabase);
    EXPECT_EQ(AddReportView(tr, 7), 1);
    EXPECT_EQ(AddReportView(tr, 7), 2);
    tr.commit();
    // A new view is named after its number and asks for parameters until it is changed.
    EXPECT_EQ(row("select NAME, PARAMSREQD from REPORTVIEWS where REPORTID = 7 and VIEWNO = 2"),
              (QVariantList{"View 2", "T"}));
    db::Transaction del(module.MainFIBDatabase);
    // The deletion runs in the transaction it is given and does not commit: after the rollback
    // both views are still there.
    DeleteCatalogueReport(del, 7);
    del.rollback();
    EXPECT_EQ(count("select count(*) from REPORTVIEWS where REPORTID = 7"), 2);
    db::Transaction del2(module.MainFIBDatabase);
    DeleteCatalogueReport(del2, 7);
    del2.commit();
    for (const char *sql : {"select count(*) from REPORTS where REPORT_ID = 7",
                            "select count(*) from REPORTSPORTS where REPORTID = 7",
                            "select count(*) from REPORTVIEWS where REPORTID = 7"})
        EXPECT_EQ(count(sql), 0) << sql;
}

TEST_F(Catalogue, AChosenTemplateIsCopiedAndADifferentOneReplacedOnlyAfterAsking)
{
    // The folder, the extension and each _O are taken off. From A_O_Ob_o both _O go and leave
    // Ab_o; the lower-case _o stays.
    EXPECT_EQ(ReportNameFromFile("/x/Member List_O.rpt"), "Member List");
    EXPECT_EQ(ReportNameFromFile("A_O_Ob_o.rpt"), "Ab_o");
    const QString chosen = reports.filePath("Member List_O.rpt");
    const QString target = custom.filePath("Member List_O.rpt");
    EXPECT_TRUE(CopyTemplateToCustomFolder(chosen, custom.path()));
    EXPECT_EQ(test::readFile(target), QString::fromUtf8(kMemberListTemplate));
    // the same file again, or one chosen in the custom folder itself: no question
    EXPECT_TRUE(CopyTemplateToCustomFolder(chosen, custom.path()));
    // Source and target are the same file here; it counts as already in place.
    EXPECT_TRUE(CopyTemplateToCustomFolder(target, custom.path()));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The contents now differ, and only then is the question asked. No gives false and leaves the
    // file alone; Yes replaces it.
    test::writeFile(target, "# changed\n");
    dialogs.answer(Button::No, "already in the custom report folder");
    EXPECT_FALSE(CopyTemplateToCustomFolder(chosen, custom.path()));
    EXPECT_EQ(test::readFile(target), "# changed\n");
    dialogs.answer(Button::Yes, "already in the custom report folder");
    EXPECT_TRUE(CopyTemplateToCustomFolder(chosen, custom.path()));
    EXPECT_EQ(test::readFile(target), QString::fromUtf8(kMemberListTemplate));
    // a copy that fails is said
    EXPECT_THROW(CopyTemplateToCustomFolder(chosen, "/proc/no-such-folder"), EPYCException);
}

// A shipped template copied into the custom folder brings the shared parts it
// names (its page heading) and runs from there; a page heading of the
// association's own already in the custom folder is kept.
TEST_F(Catalogue, ATemplateCopiedToTheCustomFolderBringsItsSubreportsAndRuns)
{
    const QDir shipped(QStringLiteral(PENNANT_SHIPPED_REPORTS));
    // PageHead.rpt is put beside the templates in the report folder, and the copy in the custom
    // folder is compared with that one.
    for (const char *name : {"Tribunal_O.rpt", "PageHead.rpt", "VenueList_O.rpt"})
        ASSERT_TRUE(QFile::copy(shipped.filePath(QLatin1String(name)), reports.filePath(QLatin1String(name))));
    ASSERT_TRUE(CopyTemplateToCustomFolder(reports.filePath("Tribunal_O.rpt"), custom.path()));
    EXPECT_EQ(test::readFile(custom.filePath("PageHead.rpt")), test::readFile(reports.filePath("PageHead.rpt")));
    PrepareReport(crpe, custom.filePath("Tribunal_O.rpt"), QStringLiteral("Tribunal"), toExport, false);
    ASSERT_NE(crpe.Report(), nullptr);
    crpe.Report()->exportOptions().formatType = report::efPdf;
    crpe.Report()->exportOptions().diskFileName = files.filePath("tribunal.pdf");
    EXPECT_NO_THROW(crpe.Export());

    // The added line tells this heading from the shipped one. Unlike the chosen template, a part
    // that differs is kept without asking, so no question may have been recorded.
    test::writeFile(custom.filePath("PageHead.rpt"), test::readFile(reports.filePath("PageHead.rpt")) + "\n# ours\n");
    ASSERT_TRUE(CopyTemplateToCustomFolder(reports.filePath("VenueList_O.rpt"), custom.path()));
    EXPECT_TRUE(test::readFile(custom.filePath("PageHead.rpt")).endsWith("# ours\n"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// ---- windows

TEST_F(Catalogue, AReportAddedWithViewsAndASportComesBackWhole)
{
    TEditReportsForm form(module.MainFIBDatabase);
    form.show();
    // Queued before AddClick(), which asks for the template file and then does not return until
    // the dialogs are closed.
    dialogs.answerText(reports.filePath("Member List_O.rpt"));
    // The steps are taken in the order the dialogs open: the report form, then one filter form for
    // each of the two AddViewClick() calls.
    ModalDriver driver;
    driver
        .then<TAddReportForm>([](TAddReportForm &f) {
            TAddReportForm *add = &f;
            // The clicks are posted to run after this step has returned, because each
            // AddViewClick() opens a filter form that the driver's next step has to handle.
            QTimer::singleShot(0, add, [add] {
                add->AddViewClick();
                add->AddViewClick();
                // Netball
                for (int r = 0; r < add->InactiveSports->model()->rowCount(); ++r)
                    if (add->InactiveSports->model()->index(r, 0).data().toString() == "Netball")
                        add->InactiveSports->selectRow(r);
                add->AddSportsClick();
                clickLater(add->btnOk);
            });
        })
        .then<TReportFilterForm>([](TReportFilterForm &f) {
            f.View().setValue("NAME", "Everyone");
            clickLater(f.btnOk);
        })
        .then<TReportFilterForm>([](TReportFilterForm &f) {
            ASSERT_EQ(f.ReportTables->count(), 1);
            // Table, field and value are chosen in this order because each choice fills the next
            // list: the fields of the table, then the values of the field.
            f.ReportTables->setCurrentRow(0);
            f.TableFields->setCurrentItem(f.TableFields->findItems("SURNAME", Qt::MatchExactly).value(0));
            f.AddFieldClick();
            f.Operators->setCurrentRow(0); // " = "
            f.AddOperatorClick();
            f.TableData->setCurrentItem(f.TableData->findItems("O'Brien", Qt::MatchExactly).value(0));
            f.AddDataClick();
            f.View().setValue("NAME", "The O'Briens");
            clickLater(f.btnOk);
        });
    form.AddClick();
    EXPECT_TRUE(driver.done());

    const int id = 500;
    EXPECT_TRUE(QFile::exists(custom.filePath("Member List_O.rpt")));
    // No step set these columns, so they show what a new report starts with: the same name and
    // title in both of their columns, category 1, level 1, on the menu, and the notes taken from
    // the template's comments.
    const QVariantList r = row("select NAME, NAME_EN, TITLE, TITLE_EN, FILENAME, ISCUSTOM, CATEGORY, SECURITY_LEVEL, "
                               "PARAM_REQD, SHOWONMENU, EXPORT, MAIL_MERGE, MEMBERREPORT, MYREPORT, END_OF_DAY, "
                               "TIMES_ACCESSED, NOTES_EN from REPORTS where REPORT_ID = ?",
                               {id});
    EXPECT_EQ(r, (QVariantList{"Member List", "Member List", "Member List", "Member List", "Member List_O.rpt", "T", 1,
                               1, "F", "T", "F", "F", "F", "F", "F", 0, "Every member by surname."}));
    // One sport was added by hand and two come back: the other came with the new report. The inner
    // select sorts them, since the list needs a fixed order to be compared.
    EXPECT_EQ(row("select list(SPORTID) from (select SPORTID from REPORTSPORTS where REPORTID = ? order by SPORTID)",
                  {id}),
              (QVariantList{"1,5"}));
    EXPECT_EQ(row("select NAME, REPORTFILTER from REPORTVIEWS where REPORTID = ? and VIEWNO = 2", {id}),
              (QVariantList{"The O'Briens", "{Playraw.SURNAME} = 'O''Brien'"}));
    EXPECT_EQ(count("select count(*) from REPORTVIEWS where REPORTID = ?", {id}), 2);
    EXPECT_EQ(form.CurrentReportID(), id);

    // Reopened: every column back in its editor, the views and sports listed.
    ModalDriver again;
    again.then<TAddReportForm>([](TAddReportForm &f) {
        EXPECT_EQ(f.windowTitle(), "Editing a Report");
        EXPECT_EQ(qobject_cast<QLineEdit *>(f.Fields()->editor("NAME_EN"))->text(), "Member List");
        EXPECT_EQ(qobject_cast<QLineEdit *>(f.Fields()->editor("FILENAME"))->text(), "Member List_O.rpt");
        EXPECT_TRUE(qobject_cast<QCheckBox *>(f.Fields()->editor("SHOWONMENU"))->isChecked());
        EXPECT_EQ(f.ViewGrid->model()->rowCount(), 2);
        EXPECT_EQ(f.ActiveSports->model()->rowCount(), 2);
        // Shows the template's own selection, apart from the filters of the views.
        EXPECT_EQ(f.BuiltInFilters->toPlainText(), "{Playraw.Player_ID} > 0");
        EXPECT_EQ(f.ReportTables->count(), 1);
        clickLater(f.btnCancel);
    });
    form.EditClick();
    EXPECT_TRUE(again.done());
    form.close();
}

// A report added with the values the form proposes runs at once for the
// user who added it, whatever their level: it needs the level every user has
// (shown by name in the form) and asks for no parameters until some are chosen.
TEST_F(Catalogue, AReportAddedWithTheProposedValuesRunsAtOnceForItsAuthor)
{
    // Both passes share the fixture, so the dialogs and the preview count are reset by hand. In
    // the second pass the same template is already in the custom folder and, being equal, raises
    // no question.
    for (const int level : {1, 5}) {
        SCOPED_TRACE(level);
        UserRights().SetLevel(level);
        dialogs.clear();
        previews = 0;
        TEditReportsForm form(module.MainFIBDatabase);
        form.show();
        dialogs.answerText(reports.filePath("Member List_O.rpt"));
        ModalDriver driver;
        driver.then<TAddReportForm>([](TAddReportForm &f) {
            auto *levelBox = qobject_cast<QComboBox *>(f.Fields()->editor("SECURITY_LEVEL"));
            EXPECT_NE(levelBox, nullptr);
            // Checked with EXPECT and an if, not ASSERT: an early return would skip clickLater()
            // and leave the form open.
            if (levelBox) {
                EXPECT_EQ(levelBox->currentText(), "1 Administrator");
            }
            auto *asks = qobject_cast<QCheckBox *>(f.ParamFields()->editor("PARAM_REQD"));
            EXPECT_NE(asks, nullptr);
            if (asks) {
                EXPECT_FALSE(asks->isChecked());
            }
            clickLater(f.btnOk);
        });
        form.AddClick();
        ASSERT_TRUE(driver.done());
        // The ID differs between the passes, 500 then 501, so it is read from the form.
        const int id = form.CurrentReportID();
        EXPECT_EQ(row("select SECURITY_LEVEL, PARAM_REQD from REPORTS where REPORT_ID = ?", {id}),
                  (QVariantList{1, "F"}));
        // Forgets the file question of the adding, so that a question in the list afterwards can
        // only come from the run.
        dialogs.clear();
        form.RunReport(toWindow);
        EXPECT_EQ(previews, 1);
        EXPECT_TRUE(dialogs.asked().isEmpty()) << qPrintable(dialogs.asked().value(0).text);
        EXPECT_EQ(row("select TIMES_ACCESSED from REPORTS where REPORT_ID = ?", {id}), (QVariantList{1}));
        form.close();
    }
}

// The master document of a mail merge is kept by its full path: one of 200
// characters, chosen in the definition dialog among the text documents the
// merge takes, is saved with the report and comes back; one longer than the
// report can keep is refused in words on OK, and the report keeps the path it
// had.
TEST_F(Catalogue, TheMasterDocumentIsKeptByItsFullPath)
{
    // Real documents: one at a path of 200 characters, one deeper than any path the report keeps.
    const QString name = QStringLiteral("Fees letter.odt");
    // Two of the 200 characters are the slashes around the folder's name. With a base path of 40
    // and the 15 characters of the file name, 143 are left: 40 + 1 + 143 + 1 + 15 = 200.
    const QString folder = files.filePath(QString(200 - files.path().size() - name.size() - 2, u'm'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString master = QDir(folder).filePath(name);
    test::writeFile(master, QStringLiteral("letter"));
    ASSERT_EQ(master.size(), 200);
    QString deep = files.path();
    // Five levels, because one folder name can commonly hold no more than 255 characters. Each
    // adds a slash and 210 letters, so 5 x 211 = 1055 is over 1024 before the file name comes.
    for (int i = 0; i < 5; ++i)
        deep += u'/' + QString(210, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString tooLong = QDir(deep).filePath(name);
    test::writeFile(tooLong, QStringLiteral("letter"));
    ASSERT_GT(tooLong.size(), 1024);

    const auto chooseAndSave = [this](TAddReportForm &f, const QString &document) {
        TAddReportForm *add = &f;
        // Runs after the step has returned, so document is captured by value; with add as the
        // context the timer does nothing once the form is gone.
        QTimer::singleShot(0, add, [this, add, document] {
            dialogs.answerText(document);
            add->ChooseMasterDocClick();
            // Clicked directly and not with clickLater(), because the next line has to know
            // whether OK closed the form. A form still visible has refused, and it is cancelled so
            // that the test can go on.
            add->btnOk->click();
            if (add->isVisible())
                clickLater(add->btnCancel);
        });
    };
    TEditReportsForm form(module.MainFIBDatabase);
    form.show();
    dialogs.answerText(reports.filePath("Member List_O.rpt"));
    ModalDriver driver;
    driver.then<TAddReportForm>([&](TAddReportForm &f) { chooseAndSave(f, master); });
    form.AddClick();
    ASSERT_TRUE(driver.done());
    const int id = form.CurrentReportID();
    EXPECT_EQ(row("select MASTER_DOC from REPORTS where REPORT_ID = ?", {id}), (QVariantList{master}));
    bool offered = false;
    for (const ui::Question &q : dialogs.asked())
        if (q.title == "Select Master Document") {
            offered = true;
            // The filter reads as a label, a bar and patterns with semicolons between them, such
            // as Text|*.odt;*.docx. value(1) gives an empty text when there is no bar, so such a
            // filter fails the check.
            for (const char *pattern : {"*.odt", "*.docx", "*.doc"})
                EXPECT_TRUE(q.filter.split(u'|').value(1).split(u';').contains(QLatin1String(pattern)))
                    << pattern << " " << q.filter.toStdString();
        }
    // Without this flag the loop would pass even if the question never came up.
    EXPECT_TRUE(offered);

    // Reopened, it is there; a path longer than the report keeps is refused, and nothing changes.
    dialogs.clear();
    ModalDriver again;
    again.then<TAddReportForm>([&](TAddReportForm &f) {
        EXPECT_EQ(qobject_cast<QLineEdit *>(f.ApplicationFields()->editor("MASTER_DOC"))->text(), master);
        chooseAndSave(f, tooLong);
    });
    form.EditClick();
    EXPECT_TRUE(again.done());
    QStringList said;
    for (const ui::Question &q : dialogs.asked())
        said << q.text;
    EXPECT_TRUE(said.contains("Master Document Name: The text is longer than 1024 characters."))
        << said.join('\n').toStdString();
    // The refused form was cancelled, so the row still has the path of the first save.
    EXPECT_EQ(row("select MASTER_DOC from REPORTS where REPORT_ID = ?", {id}), (QVariantList{master}));
    form.close();
}

// The Export page follows its two boxes while they are clicked (the focus
// stays on the box): "Export Report" enables the export options, "Mail Merge
// Report" ticks it and enables the application details, unticking "Export
// Report" unticks the merge. A format this program cannot write is named as
// such under the list, when chosen and when a stored definition holds it; a
// master document path pasted beyond what the report keeps is refused in
// words and the field keeps what it had.
TEST_F(Catalogue, TheExportPageFollowsItsBoxesAsTheyAreClicked)
{
    TEditReportsForm form(module.MainFIBDatabase);
    form.show();
    dialogs.answerText(reports.filePath("Member List_O.rpt"));
    const QString kept = files.filePath("Fees letter.odt");
    const QString pasted = files.filePath(QString(1100, u'p') + ".odt");
    ModalDriver driver;
    driver.then<TAddReportForm>([&](TAddReportForm &f) {
        TAddReportForm *add = &f;
        // kept and pasted are captured by reference, which holds because AddClick() keeps the
        // test's locals alive until the form closes; add belongs to the step and is copied.
        QTimer::singleShot(0, add, [&, add] {
            // The page must be the current one: isVisibleTo() below is false for a note on a
            // hidden page.
            add->Pages->setCurrentIndex(3);
            auto *exportBox = qobject_cast<QCheckBox *>(add->ExportFields()->editor("EXPORT"));
            auto *mergeBox = qobject_cast<QCheckBox *>(add->ExportFields()->editor("MAIL_MERGE"));
            ASSERT_TRUE(exportBox && mergeBox);
            EXPECT_FALSE(add->ExportOptionsGroup->isEnabled());
            EXPECT_FALSE(add->ApplicationGroup->isEnabled());
            // The clicks build on each other from both boxes off. The fourth shows what the rule
            // leaves out: unticking the merge keeps the export on. The last leaves both ticked, as
            // the saved row expects.
            struct Step {
                QCheckBox *click;
                bool exportOn, mergeOn;
            } steps[] = {
                {exportBox, true, false}, {exportBox, false, false}, {mergeBox, true, true},
                {mergeBox, true, false},  {exportBox, false, false}, {mergeBox, true, true},
                {exportBox, false, false}, {mergeBox, true, true},
            };
            for (const Step &s : steps) {
                // Read before the click, so a ticked box is named as the one about to be unticked.
                SCOPED_TRACE(s.click->text().toStdString() + (s.click->isChecked() ? " unticked" : " ticked"));
                s.click->setFocus();
                s.click->click();
                EXPECT_EQ(exportBox->isChecked(), s.exportOn);
                EXPECT_EQ(mergeBox->isChecked(), s.mergeOn);
                EXPECT_EQ(add->ExportOptionsGroup->isEnabled(), s.exportOn);
                EXPECT_EQ(add->ApplicationGroup->isEnabled(), s.mergeOn);
            }
            // The formats written say nothing; the two foreign report files and ODBC say why not.
            for (int code : {1, 2, 5, 11, 23, 33, 34, 40}) {
                SCOPED_TRACE(code);
                add->FormatList->setCurrentIndex(add->FormatList->findData(code));
                // Codes 1, 23 and 33 are the refused ones; for the others the refusal is empty and
                // so must the note be.
                EXPECT_EQ(add->FormatNote->isVisibleTo(add), code == 1 || code == 23 || code == 33);
                EXPECT_EQ(add->FormatNote->text(), report::exportFormatRefusal(code));
            }
            // A pasted path longer than the column is refused; the field keeps its path.
            auto *master = qobject_cast<QLineEdit *>(add->ApplicationFields()->editor("MASTER_DOC"));
            ASSERT_TRUE(master);
            master->setText(kept);
            dialogs.clear();
            // Pasted through the clipboard and not with setText(), so the text takes the way a
            // user's paste does. Everything is selected first, so the refusal has to bring back
            // the whole old path.
            QApplication::clipboard()->setText(pasted);
            master->selectAll();
            master->paste();
            QApplication::processEvents();
            EXPECT_EQ(master->text(), kept);
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_EQ(dialogs.asked().first().text, "Master Document Name: The text is longer than 1024 characters.");
            // Format 33 has a refusal but may still be stored. The file name is there because an
            // export to a disk file without one is refused on OK.
            add->FormatList->setCurrentIndex(add->FormatList->findData(33));
            add->DestinationList->setCurrentIndex(0);
            add->ExportFileName->setText(files.filePath("Fees.rpt"));
            clickLater(add->btnOk);
        });
    });
    form.AddClick();
    ASSERT_TRUE(driver.done());
    const int id = form.CurrentReportID();
    EXPECT_EQ(row("select EXPORT, MAIL_MERGE, MASTER_DOC from REPORTS where REPORT_ID = ?", {id}),
              (QVariantList{"T", "T", kept}));
    // The format is the first line of the stored options.
    EXPECT_TRUE(row("select EXPORT_OPTIONS from REPORTS where REPORT_ID = ?", {id}).value(0).toString().startsWith("33\n"));

    // Opened again, the stored format is named as one that cannot be written.
    ModalDriver again;
    again.then<TAddReportForm>([&](TAddReportForm &f) {
        f.Pages->setCurrentIndex(3);
        EXPECT_TRUE(f.ExportOptionsGroup->isEnabled());
        EXPECT_TRUE(f.FormatNote->isVisibleTo(&f));
        EXPECT_EQ(f.FormatNote->text(), report::exportFormatRefusal(33));
        clickLater(f.btnCancel);
    });
    form.EditClick();
    EXPECT_TRUE(again.done());
    form.close();
}

// A database made while the master document's column held 64 characters
// gets the wider column from its upgrade line, every stored path kept; the
// line run again changes nothing, and a new database has the column already.
TEST_F(Catalogue, TheUpgradeWidensTheMasterDocumentKeepingTheStoredPaths)
{
    // Asks Firebird's system tables each time: the column points to a field definition, and that
    // holds the length in characters.
    const auto length = [this] {
        return row("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                   "r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'REPORTS' and r.RDB$FIELD_NAME = 'MASTER_DOC'")
            .value(0)
            .toInt();
    };
    EXPECT_EQ(length(), 1024);
    QString line;
    {
        QFile list(QDir(QStringLiteral(PENNANT_SCHEMA_DIR)).filePath(QStringLiteral("primerlistIB.cfg")));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        // A line is split at its commas: the second part must be L, and the SQL is everything from
        // the third part on, because it may hold commas itself.
        for (const QString &l : QString::fromUtf8(list.readAll()).split(u'\n'))
            if (l.section(u',', 1, 1) == QLatin1String("L") && l.contains("ALTER COLUMN MASTER_DOC TYPE"))
                line = l.section(u',', 2);
    }
    ASSERT_FALSE(line.isEmpty());

    // The column as older databases hold it, with a path in it.
    exec("alter table REPORTS drop MASTER_DOC");
    // The column is dropped and made again, so it comes back narrow and empty. The path stored
    // next has 34 characters and fits in 64.
    exec("alter table REPORTS add MASTER_DOC varchar(64)");
    const QString stored = QStringLiteral("/home/club/Letters/Fees letter.odt");
    exec("insert into REPORTS (REPORT_ID, NAME, MAIL_MERGE, MASTER_DOC) values (1, 'Fees', 'T', ?)", {stored});
    exec("insert into REPORTS (REPORT_ID, NAME) values (2, 'Plain')");
    ASSERT_EQ(length(), 64);
    for (int run = 0; run < 2; ++run) {
        exec(line);
        EXPECT_EQ(length(), 1024) << run;
        // list() leaves out nulls, so the missing path of report 2 is turned into a dash and the
        // expected text ends in |-.
        EXPECT_EQ(row("select list(coalesce(MASTER_DOC, '-'), '|') from (select MASTER_DOC from REPORTS "
                      "where REPORT_ID in (1, 2) order by REPORT_ID)"),
                  (QVariantList{stored + "|-"}))
            << run;
    }
    // 11 + 200 + 4 = 215 characters, more than the old column held.
    const QString longer = QStringLiteral("/home/club/") + QString(200, u'x') + QStringLiteral(".odt");
    exec("update REPORTS set MASTER_DOC = ? where REPORT_ID = 2", {longer});
    EXPECT_EQ(row("select MASTER_DOC from REPORTS where REPORT_ID = 2"), (QVariantList{longer}));
}

TEST_F(Catalogue, ACancelledNewReportLeavesNothing)
{
    TEditReportsForm form(module.MainFIBDatabase);
    form.show();
    dialogs.answerText(reports.filePath("Member List_O.rpt"));
    ModalDriver driver;
    driver
        .then<TAddReportForm>([](TAddReportForm &f) {
            TAddReportForm *add = &f;
            QTimer::singleShot(0, add, [add] {
                // The view is accepted in its own form, so the cancel has to take back a view as
                // well as the report and its sport.
                add->AddViewClick();
                clickLater(add->btnCancel);
            });
        })
        .then<TReportFilterForm>([](TReportFilterForm &f) { clickLater(f.btnOk); });
    form.AddClick();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(count("select count(*) from REPORTS where REPORT_ID = 500"), 0);
    EXPECT_EQ(count("select count(*) from REPORTSPORTS where REPORTID = 500"), 0);
    EXPECT_EQ(count("select count(*) from REPORTVIEWS where REPORTID = 500"), 0);
    // the counter value stays used
    EXPECT_EQ(count("select REPORTS from IDCTRL"), 501);

    // No file chosen: no dialog, nothing written.
    dialogs.answerCancel();
    form.AddClick();
    EXPECT_EQ(count("select count(*) from REPORTS where REPORT_ID = 501"), 0);
    form.close();
}

TEST_F(Catalogue, AFilterThatCannotRunIsRefusedAtItsPosition)
{
    exec("insert into REPORTS (REPORT_ID, NAME, FILENAME, ISCUSTOM) values (8, 'Members', 'Member List_O.rpt', 'F')");
    // The form works in this transaction and does not commit it; OK writes the view, and the
    // commit below makes it last.
    db::Transaction tr(module.MainFIBDatabase);
    {
        TReportFilterForm f(module.MainFIBDatabase);
        // Report 8 has no views yet, so view 3 starts as a new one, here with parameters not asked
        // for, unlike the T of AddReportView.
        ASSERT_TRUE(f.OpenView(tr, 8, 3, "Member List_O.rpt"));
        f.show();
        EXPECT_EQ(f.View().value("PARAMSREQD").toString(), "F");
        f.FilterMemo()->setPlainText("{Playraw.Surname} = ");
        // With No the form stays open for the formula to be corrected.
        dialogs.answer(Button::No, "Your selection formula is incorrect");
        f.OkClick();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(dialogs.asked().last().text.contains("position 21"));
        // The message counts from 1 and the caret from 0, so position 21 is caret 20, the end of
        // the 20 characters typed.
        EXPECT_EQ(f.FilterMemo()->textCursor().position(), 20);
        f.FilterMemo()->setPlainText("{Playraw.Surname} startswith 'O'");
        f.OkClick();
        EXPECT_FALSE(f.isVisible());
    }
    tr.commit();
    EXPECT_EQ(row("select REPORTFILTER, PARAMSREQD from REPORTVIEWS where REPORTID = 8 and VIEWNO = 3"),
              (QVariantList{"{Playraw.Surname} startswith 'O'", "F"}));
}

// Field, operator and value go in at the caret, one after the other, also
// when the filter is written back between the clicks (the memo losing the
// focus to the lists).
TEST_F(Catalogue, TheFilterPartsAreInsertedAtTheCaret)
{
    exec("insert into REPORTS (REPORT_ID, NAME, FILENAME, ISCUSTOM) values (8, 'Members', 'Member List_O.rpt', 'F')");
    db::Transaction tr(module.MainFIBDatabase);
    {
        TReportFilterForm f(module.MainFIBDatabase);
        ASSERT_TRUE(f.OpenView(tr, 8, 3, "Member List_O.rpt"));
        f.show();
        // Sends the event that a click into one of the lists would bring, so the filter is written
        // back while the caret must keep its place.
        const auto leaveMemo = [&f] {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(f.FilterMemo(), &out);
        };
        // Each part goes in after the last: {Playraw.SURNAME}, then the operator with its spaces,
        // then the quoted value. A caret sent back to the start by the writing back would put the
        // operator before the field.
        f.ReportTables->setCurrentRow(0);
        f.TableFields->setCurrentItem(f.TableFields->findItems("SURNAME", Qt::MatchExactly).value(0));
        f.AddFieldClick();
        leaveMemo();
        f.Operators->setCurrentRow(0); // " = "
        f.AddOperatorClick();
        leaveMemo();
        f.TableData->setCurrentItem(f.TableData->findItems("O'Brien", Qt::MatchExactly).value(0));
        f.AddDataClick();
        leaveMemo();
        EXPECT_EQ(f.FilterMemo()->toPlainText(), "{Playraw.SURNAME} = 'O''Brien'");
        // The view holds the same text as the memo without OK being clicked, because losing the
        // focus writes it.
        EXPECT_EQ(f.View().value("REPORTFILTER").toString(), "{Playraw.SURNAME} = 'O''Brien'");
    }
    tr.rollback();
}

// Preview runs the template (a new view of a shipped report: from the report
// folder) with the formula being written joined to the template's own; a
// template that cannot be opened is reported and nothing is shown.
TEST_F(Catalogue, PreviewShowsTheReportWithTheFormulaBeingWritten)
{
    exec("insert into REPORTS (REPORT_ID, NAME, FILENAME, ISCUSTOM) values (8, 'Members', 'Member List_O.rpt', 'F')");
    // Counts with both conditions, the template's and the view's, as the joined formula must.
    const int obriens = count("select count(*) from PLAYRAW where SURNAME = 'O''Brien' and PLAYER_ID > 0");
    // With no such member the comparison of rows below would hold for an empty report.
    ASSERT_GT(obriens, 0);
    db::Transaction tr(module.MainFIBDatabase);
    {
        TReportFilterForm f(module.MainFIBDatabase);
        ASSERT_TRUE(f.OpenView(tr, 8, 3, "Member List_O.rpt"));
        f.show();
        f.FilterMemo()->setPlainText("{Playraw.Surname} = 'O''Brien'");
        previews = 0;
        dialogs.clear();
        f.btnPreview->click();
        EXPECT_EQ(dialogs.asked().size(), 0);
        EXPECT_EQ(previews, 1);
        // Each part gets its own parentheses, so an "or" inside one cannot reach into the other.
        EXPECT_EQ(shownFormula, "({Playraw.Player_ID} > 0) and ({Playraw.Surname} = 'O''Brien')");
        EXPECT_EQ(shownRows, obriens);
        // An empty formula previews the template as it is.
        f.FilterMemo()->setPlainText("");
        f.btnPreview->click();
        EXPECT_EQ(previews, 2);
        EXPECT_EQ(shownFormula, "{Playraw.Player_ID} > 0");
        // The template gone: the failure is shown, nothing previewed.
        QFile::remove(reports.filePath("Member List_O.rpt"));
        dialogs.clear();
        f.btnPreview->click();
        EXPECT_EQ(previews, 2);
        EXPECT_EQ(dialogs.asked().size(), 1);
        f.close();
    }
    tr.rollback();
}

// The list shows a report's category in the customer's words; in a
// client's installation the definition dialog offers the Sports page only
// when the client has sports.
TEST_F(Catalogue, CategoriesInTheCustomersWordsAndTheSportsPageOfAClient)
{
    exec("insert into REPORTS (REPORT_ID, NAME, TITLE, FILENAME, ISCUSTOM, CATEGORY, SHOWONMENU) values "
         "(8, 'Members', 'Members', 'Member List_O.rpt', 'F', 1, 'T')");
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (8, 1)");
    // The terms are set for the whole program, so they are emptied again below once the list has
    // been read.
    InstallTerminology({"Players=Athletes"});
    TEditReportsForm form(module.MainFIBDatabase);
    form.show();
    ASSERT_TRUE(form.LocateReport(8));
    const QModelIndex current = form.cxReportGridView->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(form.cxReportGridView->model()->index(current.row(), 4).data().toString(), "Members/Athletes");
    InstallTerminology({});
    // The sport filter matters only with a client set: the first two rows have the same filter,
    // which matches no sport, and only the one with a client loses the page.
    struct Case {
        const char *client, *sportFilter;
        bool shown;
    } cases[] = {{"", "where ID < 0", true}, {"C1", "where ID < 0", false}, {"C1", "where ID = 5", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.client) + " " + c.sportFilter);
        Globals().ClientID = QString::fromUtf8(c.client);
        Globals().ClientSportFilter = QString::fromUtf8(c.sportFilter);
        // Starts as the wrong answer, so a step that never ran or a page that was not found fails
        // the test.
        bool shown = !c.shown;
        ModalDriver driver;
        driver.then<TAddReportForm>([&shown](TAddReportForm &f) {
            for (int i = 0; i < f.Pages->count(); ++i)
                if (f.Pages->tabText(i) == "Sports")
                    shown = f.Pages->isTabVisible(i);
            clickLater(f.btnCancel);
        });
        ASSERT_TRUE(form.LocateReport(8));
        form.EditClick();
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(shown, c.shown);
    }
    form.close();
}

TEST_F(Catalogue, RunsCountAsTheReportCentresDo)
{
    // The table NOSUCH is not in the database, so report 2 has a file that exists and still fails
    // in the engine.
    test::writeFile(reports.filePath("Broken.rpt"), "[report]\ntitle = Broken\ntable = NOSUCH n\nfrom = NOSUCH n\n"
                                                    "[section Details]\ntype = details\nheight = 14\n"
                                                    "[object X]\nkind = 1\nfield = 1\nsource = {Nosuch.X}\nleft = 0\n"
                                                    "top = 0\nwidth = 10\nheight = 10\n");
    exec("insert into REPORTPARAMS (PARAMID, DISPLAYNAME, DISPLAYTYPE, TABLENAME, FIELDNAME) values "
         "(902, 'Born', 'D', 'Playraw', 'Date_of_Birth')");
    exec("insert into REPORTS (REPORT_ID, NAME, TITLE, FILENAME, ISCUSTOM, PARAM_REQD, PARAM_DETAILS, "
         "SECURITY_LEVEL, SHOWONMENU) values (1, 'Members', 'Members', 'Member List_O.rpt', 'F', 'F', null, 10, 'T')");
    exec("insert into REPORTS (REPORT_ID, NAME, TITLE, FILENAME, ISCUSTOM, PARAM_REQD, SECURITY_LEVEL, SHOWONMENU) "
         "values (2, 'Broken', 'Broken', 'Broken.rpt', 'F', 'F', 10, 'T')");
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (1, 1)");
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (2, 1)");
    const auto times = [this](int id) {
        return row("select TIMES_ACCESSED, FIRST_ACCESSED from REPORTS where REPORT_ID = ?", {id});
    };
    // arrange is a function because it has to run after the loop has reset the reports, the
    // language and the dialogs. previews and count go together: a run counts when the report was
    // shown, even when its parameter form was cancelled.
    struct Case {
        const char *name;
        std::function<void()> arrange;
        int report;
        int previews, count;
    } cases[] = {
        {"French with only the English file: No", [&] {
             Globals().InterfaceLanguage = "FR";
             dialogs.answer(Button::No, "no translated version");
         }, 1, 0, 0},
        {"French with only the English file: Yes", [&] {
             Globals().InterfaceLanguage = "FR";
             dialogs.answer(Button::Yes, "no translated version");
         }, 1, 1, 1},
        {"a level above the user's", [&] { exec("update REPORTS set SECURITY_LEVEL = 60 where REPORT_ID = 1"); }, 1, 0, 0},
        {"Param_Reqd null asks (cancelled: runs without)", [&] {
             exec("update REPORTS set PARAM_REQD = null, PARAM_DETAILS = '902' where REPORT_ID = 1");
         }, 1, 1, 1},
        {"an engine error is not counted", [] {}, 2, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No where clause: both reports are reset, whatever the row before changed.
        exec("update REPORTS set TIMES_ACCESSED = 0, FIRST_ACCESSED = null, SECURITY_LEVEL = 10, PARAM_REQD = 'F', "
             "PARAM_DETAILS = null");
        Globals().InterfaceLanguage = "EN";
        Globals().HideMissingReports = false;
        previews = 0;
        dialogs.clear();
        // Must come after the resets, which would undo it, and before the form is built on the
        // rows.
        c.arrange();
        TEditReportsForm form(module.MainFIBDatabase);
        form.show();
        ASSERT_TRUE(form.LocateReport(c.report));
        ModalDriver driver;
        // Recognised by the start of the row's name, so renaming that row takes away its step.
        const bool asks = QString(c.name).startsWith("Param_Reqd");
        if (asks)
            driver.then<TReportParametersForm>([](TReportParametersForm &f) { clickLater(f.btnCancel); });
        form.RunReport(toWindow);
        if (asks) {
            EXPECT_TRUE(driver.done());
        }
        EXPECT_EQ(previews, c.previews);
        EXPECT_EQ(times(c.report).value(0).toInt(), c.count);
        EXPECT_EQ(times(c.report).value(1).isNull(), c.count == 0);
        // Shows that the question about the missing translation was really asked in the first two
        // rows.
        EXPECT_EQ(dialogs.pending(), 0);
        form.close();
    }
    // a later run moves only the last use and the count
    exec("update REPORTS set FIRST_ACCESSED = '2001-01-01 10:00', TIMES_ACCESSED = 4 where REPORT_ID = 1");
    // The last row has left English, level 10 and no parameters, so this run starts without a
    // question.
    TEditReportsForm form(module.MainFIBDatabase);
    form.show();
    ASSERT_TRUE(form.LocateReport(1));
    form.RunReport(toWindow);
    EXPECT_EQ(times(1), (QVariantList{5, QDateTime(QDate(2001, 1, 1), QTime(10, 0))}));
    form.close();
}

} // namespace
