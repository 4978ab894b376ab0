/*
 * Tests the lists of system codes, the dialog for one code and the deletion of codes. A code type
 * decides the rules: whether a level is needed and must be unique, what the master row permits,
 * and which other tables follow a save or a deletion. Tests insert rows directly or go through the
 * dialog, queue answers for the questions, then compare the stored rows. Deleted codes stay in the
 * table with RECSTATUS -1, so many checks read that column and do not count rows.
 */
#include "OrganisationFixture.h"

#include "organisation/SystemCodes.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/CodesForms.h"

#include <platform/db/DbError.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QApplication>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;
using ui::Button;

namespace {

// Signs in within the constructor, so that its SQL and the test bodies find a session. The helpers
// either write rows past the forms or fill the forms as a user would.
class SystemCodesTest : public OrganisationTest {
protected:
    SystemCodesTest()
    {
        signInAsAdmin();
        // A clean list of competition levels.
        exec(QStringLiteral("DELETE FROM CODES WHERE CODETYPE = -21 AND UNIQUEID > 0"));
    }

    // Inserts a code without the checks of the dialog, which lets a test create rows the dialog
    // would refuse. The level is null unless given, both name columns get the same text, and
    // recStatus -1 makes a code that counts as deleted. Returns the new key.
    int addCode(int type, const QString &name, const QVariant &level = {}, const QString &allowEdit = QStringLiteral("T"),
                int recStatus = 1)
    {
        // RDB$DATABASE holds exactly one row in Firebird, so the generator advances once. Here, as
        // in several tests, count() simply fetches a single integer.
        const int key = count(QStringLiteral("SELECT NEXT VALUE FOR GEN_UNIQUEID FROM RDB$DATABASE"));
        exec(QStringLiteral("INSERT INTO CODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, NAME_EN, ALLOWEDIT, RECSTATUS) "
                            "VALUES (?, ?, ?, -1, ?, ?, ?, ?)"),
             {key, type, level, name, name, allowEdit, recStatus});
        return key;
    }

    // Types into the record dialog's editors and presses OK.
    static int fillAndOk(TCodesEditForm &form, const QString &name, const QString &level = {})
    {
        // The name column is asked of the editor and not fixed here. The cast is not checked, so
        // that column must have a line edit.
        qobject_cast<QLineEdit *>(form.fields()->editor(form.editor().nameColumn()))->setText(name);
        // The level box exists only for some code types. Where it exists it is always written, so
        // leaving out the level empties it.
        if (auto *l = qobject_cast<QLineEdit *>(form.fields()->editor(QStringLiteral("CODEID"))))
            l->setText(level);
        return form.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    }

    // Reads by row index and leaves the current row where it is. These indexes start at 0, whereas
    // setRecNo counts from 1.
    QStringList listed(TEditCodesForm &form)
    {
        QStringList names;
        for (int r = 0; r < form.codes().recordCount(); ++r)
            names << form.codes().value(r, form.codes().fieldIndex(QStringLiteral("SHOWNAME"))).toString();
        return names;
    }
    // Looks through what has been recorded since the last dialogs.clear(), so a test with several
    // cases must clear in between.
    bool errorShown(const QString &text) const
    {
        for (const auto &q : dialogs.asked())
            if (q.text.contains(text))
                return true;
        return false;
    }
};

} // namespace

TEST_F(SystemCodesTest, CompetitionLevelsAreUniqueAmongCurrentAndDeletedCodesButTeamLevelsAreNot)
{
    TEditCodesForm form(conn());
    // Set before Load(), which picks the list and its rules from it.
    form.CodeType = -21;
    form.Load();
    // The form is never shown, so isVisible() would be false in any case; isVisibleTo asks whether
    // the button would appear with its form.
    EXPECT_TRUE(form.btnAdd->isVisibleTo(&form));
    // AddBtnClick runs this in place of the modal dialog and goes by the returned code, so it has
    // to be set first.
    form.showCodeForm = [&](TCodesEditForm &f) { return fillAndOk(f, QStringLiteral("Premier League"), QStringLiteral("1")); };
    form.AddBtnClick();
    EXPECT_EQ(listed(form), QStringList{QStringLiteral("Premier League")});
    EXPECT_EQ(count(QStringLiteral("SELECT CODEID FROM CODES WHERE CODETYPE = -21 AND NAME = 'Premier League'")), 1);
    EXPECT_EQ(form.lblCount->text(), QStringLiteral("1 record"));

    // RECSTATUS -1 marks level 2 as deleted. The list hides it, but its number must still count as
    // taken.
    addCode(-21, QStringLiteral("Old Level"), 2, QStringLiteral("T"), -1);
    // Type -21 refuses a level that is in use; type -22 accepts a repeated one. Both refuse an
    // empty level.
    struct Case { int type; const char *level; bool saved; const char *message; } cases[] = {
        {-21, "1", false, "This level has already been used. Please select a different value."},
        {-21, "2", false, "This level has already been used. Please select a different value."},  // the deleted one
        {-21, "", false, "You must enter a level."},
        {-22, "1", true, nullptr},  // Division 1 has level 1 already
        {-22, "", false, "You must enter a level."},
    };
    for (const Case &c : cases) {
        // Otherwise the message of an earlier case could satisfy the check of this one, as two
        // cases share a text.
        dialogs.clear();
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODETYPE = ?"), {c.type});
        TCodesEditForm f(conn());
        // Key 0 opens the dialog for a new code.
        f.OpenFormWith(c.type, 0, -1, false);
        const bool saved = fillAndOk(f, QStringLiteral("Another"), QString::fromLatin1(c.level)) == QDialog::Accepted;
        EXPECT_EQ(saved, c.saved) << c.type << " " << c.level;
        // Counted in the table itself, so a refused save that still left a row would show.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODETYPE = ?"), {c.type}), before + (c.saved ? 1 : 0));
        if (c.message) {
            EXPECT_TRUE(errorShown(QString::fromLatin1(c.message))) << c.level;
        }
        if (!saved)
            f.reject();
    }
}

TEST_F(SystemCodesTest, AnEmptyNameIsRefusedAndANewCodeGetsItsDefaults)
{
    TCodesEditForm f(conn());
    f.OpenFormWith(-3, 0, -1, false);
    // The dialog stays usable after the refusal, and the same instance saves the name below.
    EXPECT_EQ(fillAndOk(f, QString()), QDialog::Rejected);
    EXPECT_TRUE(errorShown(QStringLiteral("You must enter a name for this code.")));
    EXPECT_EQ(fillAndOk(f, QStringLiteral("Indoor Centre")), QDialog::Accepted);
    // A separate transaction that reads committed data finds the row only if the dialog has
    // committed it.
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // The row is sought by its English name and read by NAME, which shows that one typed name
    // filled both columns.
    db::Query q(tr, QStringLiteral("SELECT NAME, IS_ACTIVE, DATATYPE, FIELDSIZE, ALLOWADD, ALLOWEDIT, ALLOWDELETE, RECSTATUS, "
                                   "SPORTID FROM CODES WHERE CODETYPE = -3 AND NAME_EN = 'Indoor Centre'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asVariant(0).toString(), QStringLiteral("Indoor Centre"));
    EXPECT_EQ(q.asVariant(1).toString(), QStringLiteral("T"));
    EXPECT_EQ(q.asVariant(2).toString(), QStringLiteral("N"));
    EXPECT_EQ(q.asVariant(3).toInt(), 0);
    // Column 6 is ALLOWDELETE, 7 RECSTATUS and 8 SPORTID, where -1 is stored for a code that
    // belongs to no single sport.
    EXPECT_EQ(q.asVariant(6).toString(), QStringLiteral("T"));
    EXPECT_EQ(q.asVariant(7).toInt(), 1);
    EXPECT_EQ(q.asVariant(8).toInt(), -1);
}

// Two switches are combined: the type's master row, whose key equals the type number, and the
// ALLOWEDIT flag of the single code. The steps change one of them at a time.
TEST_F(SystemCodesTest, TheMasterRowAndTheCodesOwnFlagDecideWhatMayBeDone)
{
    // A type whose master row forbids editing: neither Edit nor Delete.
    exec(QStringLiteral("UPDATE CODES SET ALLOWEDIT = 'F', ALLOWADD = 'F' WHERE UNIQUEID = -3"));
    {
        TEditCodesForm form(conn());
        form.CodeType = -3;
        form.Load();
        EXPECT_FALSE(form.btnEdit->isVisibleTo(&form));
        EXPECT_FALSE(form.btnDelete->isVisibleTo(&form));
        EXPECT_FALSE(form.btnAdd->isVisibleTo(&form));
    }
    // ALLOWDELETE 'Y' (not exactly 'T'): Delete asks nothing and deletes nothing.
    exec(QStringLiteral("UPDATE CODES SET ALLOWEDIT = 'T', ALLOWDELETE = 'Y' WHERE UNIQUEID = -3"));
    // The name is chosen to sort first, which makes it the current row after loading. The ASSERT
    // on UNIQUEID below secures that, since the deletion acts on the current row.
    const int kept = addCode(-3, QStringLiteral("AAA Oval"));
    {
        TEditCodesForm form(conn());
        form.CodeType = -3;
        form.Load();
        ASSERT_EQ(form.codes().value(QStringLiteral("UNIQUEID")).toInt(), kept);
        // The handler is called directly, so this tests its own guard and not just the state of
        // the button.
        form.DeleteBtnClick();
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_EQ(count(QStringLiteral("SELECT RECSTATUS FROM CODES WHERE UNIQUEID = ?"), {kept}), 1);
    }
    // A code's own ALLOWEDIT 'F' blocks Edit and Delete on its row.
    exec(QStringLiteral("UPDATE CODES SET ALLOWDELETE = 'T' WHERE UNIQUEID = -3"));
    exec(QStringLiteral("UPDATE CODES SET ALLOWEDIT = 'F' WHERE UNIQUEID = ?"), {kept});
    {
        TEditCodesForm form(conn());
        form.CodeType = -3;
        bool opened = false;
        // Records whether the dialog was ever requested; the returned 0 is the value of a rejected
        // dialog.
        form.showCodeForm = [&](TCodesEditForm &) { opened = true; return 0; };
        form.Load();
        // The master row now allows editing, so the button is visible; the code's own flag only
        // disables it.
        EXPECT_TRUE(form.btnEdit->isVisibleTo(&form));
        EXPECT_FALSE(form.btnEdit->isEnabled());
        EXPECT_FALSE(form.btnDelete->isEnabled());
        // A disabled button ignores clicks, so the handlers are called directly to prove that they
        // refuse by themselves.
        form.EditBtnClick();
        form.DeleteBtnClick();
        EXPECT_FALSE(opened);
        EXPECT_EQ(count(QStringLiteral("SELECT RECSTATUS FROM CODES WHERE UNIQUEID = ?"), {kept}), 1);
    }
}

TEST_F(SystemCodesTest, InTheListOfCodeTypesEditOpensTheTypesList)
{
    // CodeType is left as constructed, which gives the list of the types themselves.
    TEditCodesForm form(conn());
    form.Load();
    EXPECT_TRUE(form.rules().isTypeList());
    // Looks for the master row of type -21 by its key and makes it current. Row r has record
    // number r + 1.
    for (int r = 0; r < form.codes().recordCount(); ++r)
        if (form.codes().value(r, form.codes().fieldIndex(QStringLiteral("UNIQUEID"))).toInt() == -21)
            form.codes().setRecNo(r + 1);
    form.GridDoubleClick();
    // The same form switches over to the type's list, and the box above it must agree.
    EXPECT_EQ(form.CodeType, -21);
    EXPECT_EQ(form.cbCodeType->currentData().toInt(), -21);
}

// The code-type box opens every code type in turn, whatever the one before
// listed: from "Position" (by sport, the default sport chosen) Down goes on
// to lists for all sports and back to lists by sport without an error.
TEST_F(SystemCodesTest, EveryCodeTypeOpensInTurnFromTheCodeTypeBox)
{
    // Position codes belong to a sport, so the sport box needs a default to start from.
    Globals().DefaultSport = 1;
    TEditCodesForm form(conn());
    form.CodeType = -1;
    form.Load();
    ASSERT_EQ(form.cbCodeType->currentData().toInt(), -1);
    EXPECT_FALSE(form.cbSport->isHidden());
    EXPECT_EQ(form.cbSport->currentData().toInt(), 1);
    const int start = form.cbCodeType->currentIndex();
    const int types = form.cbCodeType->count();
    ASSERT_GT(types, 2);
    int bySport = 0, allSports = 0;
    for (int step = 1; step <= types; ++step) {
        // Starts one past the opening type and wraps at the end. With 4 types and start 2 the
        // indexes are 3, 0, 1 and 2, so the walk visits each type once and ends where it began.
        const int at = (start + step) % types;
        // Down does not go past the last entry, so the wrap to the first is made in code.
        // setCurrentIndex sends no activated signal, unlike the key, yet the form has to load the
        // type all the same.
        if (at == 0)
            form.cbCodeType->setCurrentIndex(0);
        else {
            // Sent straight to the box, which needs neither focus nor a visible window.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(form.cbCodeType, &down);
        }
        const QString name = form.cbCodeType->currentText();
        ASSERT_EQ(form.cbCodeType->currentIndex(), at) << name.toStdString();
        EXPECT_EQ(form.CodeType, form.cbCodeType->currentData().toInt()) << name.toStdString();
        EXPECT_TRUE(form.codes().isOpen()) << name.toStdString();
        // A failed load would surface as a message, so an empty record means that the type opened
        // without one.
        EXPECT_TRUE(dialogs.asked().isEmpty()) << name.toStdString() << ": "
                                               << dialogs.asked().value(0).text.toStdString();
        (form.cbSport->isHidden() ? allSports : bySport) += 1;
    }
    // At least two of either kind are required, or the change between lists by sport and lists for
    // all sports would hardly be tested.
    EXPECT_GT(bySport, 1);
    EXPECT_GT(allSports, 1);
    EXPECT_EQ(form.cbCodeType->currentData().toInt(), -1);
}

TEST_F(SystemCodesTest, DeletingATagInUseAsksTwiceAndClearsItsTags)
{
    const int tag = addCode(-24, QStringLiteral("Life Member"));
    // Three tags on three different entities give the number quoted in the second question.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) VALUES (?, ?, ?, 1)"), {9000 + i, tag, 100 + i});
    const TCodeTypeRules rules = LoadCodeTypeRules(conn(), -24, QStringLiteral("EN"));

    // Yes to the deletion and No to the loss of the tags: the second answer must stop everything,
    // so neither the tags nor the code may have changed.
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to delete Life Member?"))
        .answer(Button::No, QStringLiteral("This tag is used 3 times."));
    EXPECT_FALSE(DeleteCode(conn(), rules, tag, QStringLiteral("Life Member")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TAGS WHERE TAGID = ? AND RECSTATUS = 1"), {tag}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT RECSTATUS FROM CODES WHERE UNIQUEID = ?"), {tag}), 1);

    dialogs.answer(Button::Yes).answer(Button::Yes, QStringLiteral("Deleting it will remove these tags"));
    EXPECT_TRUE(DeleteCode(conn(), rules, tag, QStringLiteral("Life Member")));
    // The tags are marked deleted like the code; their rows remain, which is why they can still be
    // counted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TAGS WHERE TAGID = ? AND RECSTATUS = -1"), {tag}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT RECSTATUS FROM CODES WHERE UNIQUEID = ?"), {tag}), -1);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(SystemCodesTest, ARenamedClearanceReasonUpdatesTheClearancesOnlyOnYes)
{
    // The second answer decides: Yes renames the reason in the clearances too, No renames only the
    // code, and Cancel abandons the save, so the code keeps its old name.
    struct Case { Button second; bool saved; const char *clearanceReason; } cases[] = {
        {Button::Yes, true, "Moved House"},
        {Button::No, true, "Family Reasons"},
        {Button::Cancel, false, "Family Reasons"},
    };
    for (const Case &c : cases) {
        // The passes share one database, so the clearances are rebuilt with the old reason. Codes
        // of earlier passes remain, and therefore the code is read back by key and not by name.
        exec(QStringLiteral("DELETE FROM CLEARANC"));
        const int reason = addCode(-26, QStringLiteral("Family Reasons"));
        exec(QStringLiteral("INSERT INTO CLEARANC (ID, REASON) VALUES (1, 'Family Reasons')"));
        exec(QStringLiteral("INSERT INTO CLEARANC (ID, REASON) VALUES (2, 'Family Reasons')"));
        dialogs.clear();
        dialogs.answer(Button::Yes, QStringLiteral("There is/are 2 clearance(s) with this reason"))
            .answer(c.second, QStringLiteral("Do you wish to update the existing clearance records"));
        TCodesEditForm f(conn());
        f.OpenFormWith(-26, reason, -1, false);
        EXPECT_EQ(fillAndOk(f, QStringLiteral("Moved House")) == QDialog::Accepted, c.saved);
        if (!c.saved)
            f.reject();
        EXPECT_EQ(dialogs.pending(), 0);
        // Both clearances must carry the expected reason; an update that reached only one would
        // give 1.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CLEARANC WHERE REASON = ?"),
                        {QString::fromLatin1(c.clearanceReason)}), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT NAME_EN FROM CODES WHERE UNIQUEID = ?"), {reason}).toString(),
                  c.saved ? QStringLiteral("Moved House") : QStringLiteral("Family Reasons"));
    }
    // A reason no clearance uses is renamed without a question.
    exec(QStringLiteral("DELETE FROM CLEARANC"));
    const int unused = addCode(-26, QStringLiteral("Work"));
    dialogs.clear();
    TCodesEditForm f(conn());
    f.OpenFormWith(-26, unused, -1, false);
    EXPECT_EQ(fillAndOk(f, QStringLiteral("Employment")), QDialog::Accepted);
    // No answer was queued either, so a question here would be an error.
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SystemCodesTest, AMatchOfficialTypeSeedsOnePayRateRowWithTheCodeInOneTransaction)
{
    exec(QStringLiteral("DELETE FROM UMPIREPAY"));
    Globals().DefaultSport = 3;
    // A failure in the seed leaves the code unsaved.
    {
        TCodesEditForm f(conn());
        f.OpenFormWith(-17, 0, -1, false);
        // Throws between the saving of the code and the pay rate row. A code stored in a
        // transaction of its own would survive this and show in the count below.
        f.editor().beforeSeed = [] { throw db::DbError(QStringLiteral("seed failed")); };
        EXPECT_EQ(fillAndOk(f, QStringLiteral("Video Referee")), QDialog::Rejected);
        EXPECT_TRUE(errorShown(QStringLiteral("seed failed")));
        // The failed save left the dialog open, so it is closed before the tables are read.
        f.reject();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE NAME_EN = 'Video Referee'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UMPIREPAY")), 0);

    TCodesEditForm f(conn());
    f.OpenFormWith(-17, 0, -1, false);
    EXPECT_EQ(fillAndOk(f, QStringLiteral("Video Referee")), QDialog::Accepted);
    const int key = count(QStringLiteral("SELECT UNIQUEID FROM CODES WHERE NAME_EN = 'Video Referee'"));
    // The seeded row refers to the type by the new code's key and has accreditation level 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UMPIREPAY WHERE UMPIRETYPE = ? AND ACCREDITATIONLEVEL = 0"), {key}), 1);
    // Unlike the code of type -3 tested above, this type takes the default sport, 3, and not -1.
    EXPECT_EQ(count(QStringLiteral("SELECT SPORTID FROM CODES WHERE UNIQUEID = ?"), {key}), 3);

    // A second save seeds nothing, and an existing type keeps its own sport.
    Globals().DefaultSport = 5;
    TCodesEditForm again(conn());
    again.OpenFormWith(-17, key, -1, false);
    EXPECT_EQ(fillAndOk(again, QStringLiteral("Video Referee 2")), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UMPIREPAY")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT SPORTID FROM CODES WHERE UNIQUEID = ?"), {key}), 3);
}

TEST_F(SystemCodesTest, NameCaptionsAndPenaltyTypes)
{
    // The captions do not follow from the type number by a formula: -63 is Member Lookup 10 but
    // its neighbour -64 is 4, and -56 stands among the member lookups as Volunteer Type. The table
    // therefore pins single values and the ends of runs.
    struct Case { int type; const char *caption; } cases[] = {
        {-90, "Club Lookup 10"}, {-81, "Club Lookup 1"}, {-80, "Team Lookup 10"}, {-71, "Team Lookup 1"},
        {-70, "Member Lookup 10"}, {-63, "Member Lookup 10"}, {-64, "Member Lookup 4"}, {-57, "Member Lookup 4"},
        {-55, "Member Lookup 3"}, {-52, "Member Lookup 3"}, {-53, "Member Lookup 1"}, {-50, "Member Lookup 1"},
        {-56, "Volunteer Type"}, {-14, "Official Type"}, {-92, "Official Type"}, {-21, "Competition Level"},
        {-1, "Position"}, {-6, "Accreditation Provider"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CodeNameCaption(c.type), QString::fromLatin1(c.caption)) << c.type;
    EXPECT_EQ(PenaltyTypes(), (QStringList{"Match", "Week", "Point", "Fine"}));
}

TEST_F(SystemCodesTest, ASponsorsLogoIsSavedWithTheCodeAndDeletedWithIt)
{
    const QByteArray picture("\xFF\xD8\xFF\xE0 not really a picture");
    TCodesEditForm f(conn());
    f.OpenFormWith(-4, 0, -1, false);
    EXPECT_TRUE(f.lblLogo->isVisibleTo(&f));
    // setLogo takes the bytes with their image type and must hand them on untouched, which the
    // comparison with the stored PHOTO shows; they need not form a picture that can be opened.
    f.editor().setLogo(picture, 4);
    EXPECT_EQ(fillAndOk(f, QStringLiteral("Corner Bakery")), QDialog::Accepted);
    const int key = count(QStringLiteral("SELECT UNIQUEID FROM CODES WHERE CODETYPE = -4 AND NAME_EN = 'Corner Bakery'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PHOTO FROM SPONSORLOGO WHERE SPONSOR_ID = ?"), {key}).toByteArray(), picture);
    EXPECT_EQ(count(QStringLiteral("SELECT IMAGETYPE FROM SPONSORLOGO WHERE SPONSOR_ID = ?"), {key}), 4);

    TCodesEditForm again(conn());
    again.OpenFormWith(-4, key, -1, false);
    EXPECT_EQ(again.editor().logo(), picture);
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to remove this logo?"));
    // Empties the logo in the editor only. The stored row is touched on OK, so rejecting the
    // dialog keeps it.
    again.ClearLogoClick();
    EXPECT_TRUE(again.editor().logo().isEmpty());
    again.reject();  // cancelled: the logo stays
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPONSORLOGO WHERE SPONSOR_ID = ?"), {key}), 1);

    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to delete Corner Bakery?"));
    // The two tables are treated differently: the logo row is really removed, while the code stays
    // with RECSTATUS -1.
    EXPECT_TRUE(DeleteCode(conn(), LoadCodeTypeRules(conn(), -4, QStringLiteral("EN")), key, QStringLiteral("Corner Bakery")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPONSORLOGO WHERE SPONSOR_ID = ?"), {key}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT RECSTATUS FROM CODES WHERE UNIQUEID = ?"), {key}), -1);
}

TEST_F(SystemCodesTest, ASponsorsLogoIsCheckedInThePreviewAndEditedOnDoubleClick)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("bakery.jpg"));
    const QString edited = dir.filePath(QStringLiteral("edited.jpg"));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(chosen, "JPEG"));
    // Half the width of the first picture. JPEG does not keep pixels exactly, so the test tells
    // the two pictures apart by their size, 60x40 against 30x40.
    ASSERT_TRUE(picture.copy(0, 0, 30, 40).save(edited, "JPEG"));

    TCodesEditForm f(conn());
    f.OpenFormWith(-4, 0, -1, false);
    QStringList previewed;
    bool accept = false;
    // Takes the place of the preview window and hands back the file unchanged. It reads accept by
    // reference, so one callback serves the refusal and the later acceptance.
    f.previewFile = [&](const QString &file, QString *out) {
        previewed << file;
        *out = file;
        return accept;
    };
    // Refused in the preview: no logo.
    dialogs.answerText(chosen);
    // The queued text is the answer of the file dialog. A chosen file is not yet a logo: the
    // preview must accept it first.
    f.LoadLogoClick();
    EXPECT_EQ(previewed, QStringList{chosen});
    EXPECT_TRUE(f.editor().logo().isEmpty());
    // Accepted: kept as a JPEG of type 4, saved with the code.
    accept = true;
    dialogs.clear();
    dialogs.answerText(chosen);
    f.LoadLogoClick();
    // Cleared before the second attempt, so the first record is that of its file dialog.
    EXPECT_EQ(dialogs.asked().first().filter, QStringLiteral("Jpeg Files(*.jpg)|*.jpg"));
    QImage kept;
    ASSERT_TRUE(kept.loadFromData(f.editor().logo()));
    EXPECT_EQ(kept.size(), QSize(60, 40));

    // A double click opens the present logo for editing; the edited picture is kept.
    int edits = 0;
    // Receives the present logo as an image and names another file as the result, as if the user
    // had cropped it.
    f.previewLogo = [&](const QImage &shown, QString *out) {
        ++edits;
        EXPECT_EQ(shown.size(), QSize(60, 40));
        *out = edited;
        return true;
    };
    // Built by hand and sent to the label itself, so no window or real mouse is needed. The same
    // event is sent again to the empty dialog at the end.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(f.lblLogo, &dbl);
    EXPECT_EQ(edits, 1);
    // Loaded again from the editor, since kept still holds the first picture.
    ASSERT_TRUE(kept.loadFromData(f.editor().logo()));
    EXPECT_EQ(kept.size(), QSize(30, 40));
    EXPECT_EQ(fillAndOk(f, QStringLiteral("Corner Bakery")), QDialog::Accepted);
    const int key = count(QStringLiteral("SELECT UNIQUEID FROM CODES WHERE CODETYPE = -4 AND NAME_EN = 'Corner Bakery'"));
    EXPECT_EQ(count(QStringLiteral("SELECT IMAGETYPE FROM SPONSORLOGO WHERE SPONSOR_ID = ?"), {key}), 4);

    // No logo: a double click shows nothing.
    TCodesEditForm empty(conn());
    empty.OpenFormWith(-4, 0, -1, false);
    // The copied callback refers to the same counter, so edits would become 2 if the empty dialog
    // opened the preview.
    empty.previewLogo = f.previewLogo;
    QCoreApplication::sendEvent(empty.lblLogo, &dbl);
    EXPECT_EQ(edits, 1);
}
