/*
 * Drives the import window for members, fixtures and postal codes against a temporary database,
 * with dialogs answered from a script. A test sets the import kind, loads a CSV file, which fills
 * the grid and turns the import button on, and then starts the run, which writes to the database
 * and to a log in the import folder. The answers have to be scripted before the call that asks for
 * them, and clearing the dialogs drops the questions recorded so far. The checks compare the grid,
 * the database, the log and the wording of the questions.
 */
#include "MemberFixture.h"
#include "TestSql.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "import/forms/ImportForm.h"
#include "organisation/forms/PostcodeForms.h"
#include "../organisation/TestOuterWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace pennant::testing {

// Holds what every test here needs: a database made from the schema template, the data module
// opened on it, scripted dialogs in place of real ones, and a temporary folder for the files and
// logs.
class ImportFormTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the global state is saved before
    // anything else in the fixture can change it, and the database exists before the module opens
    // it below.
    ImportFormTest() : saved_(Globals()), database(useSchemaTemplate()), useDialogs(dialogs)
    {
        // Dates and numbers in the files must read the same on every machine, so the default
        // locale is fixed and put back by the destructor.
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        // The import logs are looked for in this folder too, not just the files to import.
        Globals().ImportFolder = dir.path();
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (12, 'Kew Hawks', 1)");
    }
    // The globals are put back while the members are still alive. After this body they go in
    // reverse order, so the module is gone before the database it was opened on.
    ~ImportFormTest() override
    {
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }
    void exec(const QString &sql) { pennant::test::exec(module.MainFIBDatabase, sql); }
    int count(const QString &sql) { return pennant::test::count(module.MainFIBDatabase, sql); }
    // The file is closed when the function returns, so its bytes are on disk before a test uses
    // the path. Writing the same name again replaces the earlier content.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // A member file: the 24 headings and the rows given, each widened by Extra empty columns.
    QString memberFile(const QList<QByteArray> &rows, int extra = 0)
    {
        QByteArray text;
        QList<QByteArray> headings;
        for (int i = 1; i <= 24 + extra; ++i)
            headings << "H" + QByteArray::number(i);
        text += headings.join(',') + "\n";
        // Pads each row with commas to the full width. With 2 extra columns,
        // "Ann,,Lee,,,,05/03/1990" has 6 commas and gets 23 + 2 - 6 = 19 more, which makes 25
        // commas and 26 columns. An empty row becomes commas alone, and a row already wider is
        // left as it is.
        for (const QByteArray &row : rows)
            text += row + QByteArray(qMax(0, 23 + extra - int(row.count(','))), ',') + "\n";
        return writeFile("members.csv", text);
    }

    // Declared first, so that it copies the globals before the other members are built.
    TGlobalState saved_;
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    QTemporaryDir dir;
};

// The whole path of a member import: load with surplus columns, answer the questions, and find the
// members stored, the grid empty, the log written and the window accepted.
TEST_F(ImportFormTest, LoadsCutsAndRunsTheMemberImport)
{
    TImportForm form;
    form.SetImportKind(0);
    EXPECT_EQ(form.windowTitle(), "Member Import");
    EXPECT_FALSE(form.importButton()->isEnabled());
    EXPECT_GE(form.clubCombo()->findText("Kew Hawks"), 0);
    EXPECT_EQ(form.clubCombo()->currentIndex(), -1);

    // Two columns too many: cut with the warning; the blank row goes.
    const QString path = memberFile({"Ann,,Lee,,,,05/03/1990", "", "Bob,,Hart"}, 2);
    ASSERT_TRUE(form.LoadImportFile(path));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains("26 columns are present,24 are required.")) << dialogs.asked().at(0).text.toStdString();
    EXPECT_EQ(form.gridModel()->columnCount(), 24);
    EXPECT_EQ(form.gridModel()->rowCount(), 2);
    // The file calls this column "H3"; the grid shows the importer's own field name, since member
    // columns are taken by position.
    EXPECT_EQ(form.gridModel()->headerData(2, Qt::Horizontal).toString(), "Surname");
    EXPECT_TRUE(form.importButton()->isEnabled());

    // Forgets the column warning, so that the positions in the list of questions below count from
    // the start of the run.
    dialogs.clear();
    dialogs.answer(ui::Button::Yes, "no default club");
    dialogs.answer(ui::Button::No, "view the import log");
    form.StartImport();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(dialogs.asked().at(1).text.contains("Import of 2 members successfully completed.")) << dialogs.asked().at(1).text.toStdString();
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME in ('Ann', 'Bob')"), 2);
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("MemberImportLog.txt")));
    // No to the log: the import is done and its window closes.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The import button follows the content of the grid: it goes off again when the last row is
// deleted.
TEST_F(ImportFormTest, DeletingEveryRowTurnsImportOff)
{
    TImportForm form;
    form.SetImportKind(0);
    ASSERT_TRUE(form.LoadImportFile(memberFile({"Ann,,Lee", "Bob,,Hart"})));
    EXPECT_TRUE(form.importButton()->isEnabled());
    form.findChild<QCheckBox *>("CheckGridEdit")->setChecked(false);
    form.grid()->selectAll();
    // Scripted ahead of the action, which asks for confirmation before it returns.
    dialogs.answer(ui::Button::Yes, "remove the 2 selected rows");
    form.findChild<QAction *>("DeleteSelectedRows")->trigger();
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
    EXPECT_FALSE(form.importButton()->isEnabled());
}

// The quote before Lee is never closed. The message counts the heading line as row 1, so the fault
// lies in row 2, column 2. Nothing of the file reaches the grid.
TEST_F(ImportFormTest, BadFilesAreRefusedNamingWhere)
{
    TImportForm form;
    form.SetImportKind(0);
    EXPECT_FALSE(form.LoadImportFile(writeFile("bad.csv", "First,Middle,Surname\nAnn,\"Lee\n")));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(dir.filePath("bad.csv") + ", row 2, column 2: "))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_FALSE(form.importButton()->isEnabled());
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
}

// One window goes through a refused file, a loaded one and a run that imports one competition and
// refuses the other.
TEST_F(ImportFormTest, FixtureFileSortedImportedAndRefusedRowsKept)
{
    TImportForm form;
    form.SetImportKind(1);
    EXPECT_EQ(form.windowTitle(), "Fixture Import");
    // The form is never shown here, so plain visibility would be false for every control. This
    // asks whether the combo would be seen if the form were.
    EXPECT_FALSE(form.clubCombo()->isVisibleTo(&form));
    QStringList shown;
    // Takes the place of the window that lists the fields and records its caption and first two
    // lines. A missing line is recorded as an empty text, so each call adds three entries.
    form.ShowFieldList = [&](const QString &caption, const QStringList &lines) {
        shown << caption << lines.value(0) << lines.value(1);
    };

    // Too many columns refuse a fixture file, naming the fields.
    EXPECT_FALSE(form.LoadImportFile(writeFile("wide.csv", "a,b,c,d,e,f,g,h,i,j,k,l,m\n1,2,3,4,5,6,7,8,9,10,11,12,13\n")));
    // Unlike a member file, which is cut to its 24 columns, a fixture file that is too wide is
    // refused.
    ASSERT_GE(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains("13 columns are present,12 are required.")) << dialogs.asked().at(0).text.toStdString();
    EXPECT_FALSE(form.importButton()->isEnabled());
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"Error in Import File", "The import fields should be as follows :"}));
    EXPECT_TRUE(shown.value(2).startsWith("1 : ")) << shown.value(2).toStdString();
    dialogs.clear();

    // Nine columns: taken as they are. A day fraction becomes a time whatever the
    // locale; rows sorted by competition and round (as numbers); the blank row goes.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 0.75 of a day is 18 hours, so that row must show 18:00, although German writes its decimals
    // with a comma. Rounds 10 and 2 of Spring Cup stand in the wrong order on purpose: sorted as
    // text, 10 would come first. The date 31/02/2031 does not exist.
    const QString path = writeFile("fixture.csv",
                                   "Comp,Round,No,Team 1,Team 2,Venue,Date,Time,Pool\n"
                                   "Spring Cup,10,1,Ants,Bees,Park A,10/06/2031,0.75,\n"
                                   "Autumn Cup,1,1,Cats,Dogs,Park B,31/02/2031,14:00,\n"
                                   ",,,,,,,,\n"
                                   "Spring Cup,2,1,Bees,Ants,Park A,03/04/2031,18:00,\n"
                                   "Autumn Cup,2,1,Dogs,Cats,Park B,07/03/2031,14:00,\n");
    // The result is kept and checked after the locale is back, because a failing assert leaves the
    // test at once and would skip the reset.
    const bool loaded = form.LoadImportFile(path);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    QStandardItemModel *grid = form.gridModel();
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_EQ(grid->columnCount(), 9);
    QStringList order;
    for (int r = 0; r < grid->rowCount(); ++r)
        order << grid->item(r, 0)->text() + ' ' + grid->item(r, 1)->text() + ' ' + grid->item(r, 7)->text();
    EXPECT_EQ(order, (QStringList{"Autumn Cup 1 14:00", "Autumn Cup 2 14:00", "Spring Cup 2 18:00", "Spring Cup 10 18:00"}));
    EXPECT_TRUE(form.importButton()->isEnabled());

    dialogs.answer(ui::Button::No, "view the import log");
    form.StartImport();
    EXPECT_EQ(dialogs.pending(), 0);
    // A competition is imported whole or not at all. Autumn Cup has one good and one impossible
    // date, so neither of its games is stored, nor the competition itself.
    EXPECT_EQ(count("select count(*) from COMP where NAME='Spring Cup'"), 1);
    EXPECT_EQ(count("select count(*) from MATCHES m join COMP c on c.COMP_ID=m.COMP_ID where c.NAME='Spring Cup'"), 2);
    EXPECT_EQ(count("select count(*) from COMP where NAME='Autumn Cup'"), 0);
    // The refused competition's rows stay, the impossible date current.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "Autumn Cup");
    // Column 6 is the date, and row 0 is round 1 of Autumn Cup, the row with 31/02/2031.
    EXPECT_EQ(form.grid()->currentIndex(), grid->index(0, 6));
    EXPECT_TRUE(form.importButton()->isEnabled());
    EXPECT_NE(form.result(), QDialog::Accepted); // open with the rows to correct
    QFile log(dir.filePath("FixtureImportLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The line number follows the sorted grid and not the file, where this game is the second one
    // below the headings.
    EXPECT_TRUE(text.contains("The date in this cell is not a valid match date, please correct this before importing at line 1"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("2 of 4 games were imported"));
}

// The import is started from the postal code list, which opens the importer through a replaceable
// hook. The hook here loads and runs the file directly.
TEST_F(ImportFormTest, PostalCodesFromTheirWindow)
{
    // Gives the user every right in the string before the list window is built; the end of the
    // test clears them again.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    const QString path = writeFile("postcodes.csv", "Suburb,Post Code,State,Region\nKew,3101,VIC,East\nRyde,2112,NSW,North\n"
                                                    "Manly,2095,NSW,\n");
    // The list's Import opens the importer for postal codes (here without its modal loop).
    organisation::test::TestOuterWindows outer;
    // Runs inside the click on the list's import button, once per pass of the loop below. A
    // failing assert in it leaves just this function, so the loop would still go on to its own
    // checks.
    outer.importer = [&] {
        TImportForm form;
        form.SetImportKind(2);
        EXPECT_EQ(form.windowTitle(), "Postal Code Import");
        ASSERT_TRUE(form.LoadImportFile(path));
        form.StartImport();
        EXPECT_FALSE(form.importButton()->isEnabled());
        EXPECT_EQ(form.gridModel()->rowCount(), 3);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    };
    organisation::TEditPostcodeForm list(module.MainFIBDatabase);
    // The same file is imported twice. Postal codes are added without matching those already
    // there, so the table holds 3 rows after the first run and 6 after the second.
    for (int run = 1; run <= 2; ++run) {
        dialogs.clear();
        dialogs.answer(ui::Button::No, "view the import log");
        list.ImportBtnClick();
        EXPECT_EQ(dialogs.pending(), 0) << run;
        EXPECT_EQ(count("select count(*) from POSTCODE"), 3 * run);
    }
    // Each row logged with the key it was stored under.
    QFile log(dir.filePath("PostcodeImportLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The keys are read back from the table and not assumed, then each is looked for in the log
    // beside its name.
    db::Transaction tr(module.MainFIBDatabase);
    db::Query q(tr, "select NO_, NAME from POSTCODE order by NO_");
    int rows = 0;
    for (q.open(); !q.eof(); q.next(), ++rows)
        EXPECT_TRUE(text.contains(QStringLiteral(", %1 - %2 successfully added").arg(q.asInt(0)).arg(q.asString(1))))
            << q.asInt(0);
    EXPECT_EQ(rows, 6);
    // The log holds the lines of both runs, so the second run added to it and did not start it
    // afresh.
    EXPECT_EQ(text.count("successfully added"), 6);
    UserRights().Clear();
}

} // namespace pennant::testing

namespace pennant::testing {

// Close while a member run works asks first: No lets the run go on, Yes stops
// it after its row; either way the rows done are kept, the open member lists
// are told, and the closing message says how far the run came.
TEST_F(ImportFormTest, CloseDuringAMemberRunAsksAndKeepsTheRowsDone)
{
    // The last field is the number of members expected in the database once the run is over, out
    // of the three in the file.
    struct Case
    {
        const char *name;
        ui::Button answer;
        const char *message;
        int kept;
    };
    const Case cases[] = {
        {"No: the run goes on", ui::Button::No, "Import of 3 members successfully completed.", 3},
        {"Yes: the run stops after its row", ui::Button::Yes, "Import cancelled after 1 members.", 1},
    };
    // Both cases share one database, so the surnames carry the case number, as in Lee1 and Lee2.
    // Otherwise the second case would count, and match, the members of the first.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray tag = QByteArray::number(++n);
        TImportForm form;
        form.SetImportKind(0);
        ASSERT_TRUE(form.LoadImportFile(memberFile({"Ann,,Lee" + tag, "Bob,,Hart" + tag, "Cat,,Ng" + tag})));
        // Stays 0 if the lists are never told, which fails the check at the end of the case for
        // both answers.
        int refreshed = 0;
        form.MemberListsChanged = [&] {
            // The members are committed when the lists are told.
            refreshed = count("select count(*) from PLAYRAW where SURNAME in ('Lee" + QString::fromLatin1(tag) + "', 'Hart" +
                              QString::fromLatin1(tag) + "', 'Ng" + QString::fromLatin1(tag) + "')");
        };
        dialogs.clear();
        dialogs.answer(ui::Button::Yes, "no default club");
        dialogs.answer(c.answer, "Are you sure you wish to cancel the importing process?");
        dialogs.answer(ui::Button::No, "view the import log");
        // Clicked while the run shows its first row.
        QTimer::singleShot(0, form.findChild<QPushButton *>("btnClose"), &QPushButton::click);
        // The click on Close is queued and arrives once the run lets events through. The question
        // about cancelling is therefore asked from within this call.
        form.StartImport();
        EXPECT_EQ(dialogs.pending(), 0);
        QStringList asked;
        for (const ui::Question &q : dialogs.asked())
            asked << q.text;
        // The closing message has to appear exactly once among all the questions of the run.
        EXPECT_TRUE(asked.filter(QLatin1String(c.message)).size() == 1) << asked.join('\n').toStdString();
        EXPECT_EQ(refreshed, c.kept);
    }
}

// The file dialog offers the spreadsheet kinds the importer reads, .xlsx
// among them.
TEST_F(ImportFormTest, TheFileDialogOffersXlsx)
{
    TImportForm form;
    form.SetImportKind(0);
    // Cancelling ends the call without a file, and the question recorded on the way still holds
    // the filter to check.
    dialogs.answerCancel();
    form.findChild<QPushButton *>("btnSelectImportFile")->click();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).filter.contains("*.xlsx")) << dialogs.asked().at(0).filter.toStdString();
    // The semicolon matters: without it "*.xls" would also be found inside "*.xlsx", and the check
    // would pass with the older kind missing.
    EXPECT_TRUE(dialogs.asked().at(0).filter.contains("*.xls;")) << dialogs.asked().at(0).filter.toStdString();
    EXPECT_TRUE(dialogs.asked().at(0).filter.contains("*.csv")) << dialogs.asked().at(0).filter.toStdString();
}

// Of several members of a row's name the user picks in a list titled as the
// importer names it; a cancelled pick rejects the row.
TEST_F(ImportFormTest, ThePickAmongMatchingMembersHasItsTitle)
{
    // Two members of the same name leave the importer unable to decide by itself. One belongs to
    // club 12, the other to no club.
    exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (801, 'Jo', 'Smith', 1)");
    exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (802, 'Jo', 'Smith', 1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (801, 12, 1)");
    TImportForm form;
    form.SetImportKind(0);
    ASSERT_TRUE(form.LoadImportFile(memberFile({"Jo,,Smith"})));
    dialogs.clear();
    dialogs.answer(ui::Button::Yes, "no default club");
    // The first option offered for the row leads on to the list of matching members, which is
    // closed below without a pick.
    dialogs.answerChoice(0, "Select an option for importing JO SMITH");
    dialogs.answer(ui::Button::No, "view the import log");
    QString title;
    // Declared before it is assigned, so that the function can capture itself by reference and set
    // itself up again.
    std::function<void()> closePick;
    closePick = [&] {
        // Looks every 10 ms for a modal window. Once there is one, it notes the title, closes it
        // as a cancel and stops trying, since the run is held up until that list closes.
        if (QWidget *pick = QApplication::activeModalWidget()) {
            title = pick->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(pick))
                dialog->reject();
            return;
        }
        QTimer::singleShot(10, closePick);
    };
    QTimer::singleShot(0, closePick);
    form.StartImport();
    EXPECT_EQ(title, "Select the member for updating details");
    // Still the two members inserted above: the cancelled row was not added as a third Jo.
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME='Jo'"), 2);
}

} // namespace pennant::testing
