// The Data Manager window, the location dialog and the login dialog,
// offscreen; every question is answered by the script.

#include "MaintenanceFixture.h"

#include "maintenance/forms/DataManagerLaunch.h"
#include "maintenance/EngineSetup.h"
#include "maintenance/forms/LoginForm.h"
#include "maintenance/MachineSetup.h"
#include "maintenance/PasswordHash.h"
#include "maintenance/Version.h"
#include "maintenance/forms/UpgradeErrorForm.h"
#include "maintenance/forms/BackupRestoreIBForm.h"
#include "maintenance/forms/WorkstationSettingsForm.h"
#include "maintenance/forms/ZipForm.h"
#include "maintenance/forms/frmdialog.h"
#include "maintenance/forms/frmpnylaunch.h"
#include "platform/machine/MachineServices.h"
#include "platform/dialogs/Hooks.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "core/Credentials.h"
#include "core/EPYCException.h"

#include <QLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace pennant;
using namespace pennant::test;
using ui::Button;

namespace {

// Lets timers and posted events run until Done holds (or a generous limit
// passes, after which the test's own checks report what did not happen).
template <typename F>
void processUntil(F done)
{
    // The limit is thirty seconds for the whole wait. Each pass gives the event loop at most 20
    // ms, so done() is looked at again often, and running out of time returns to the caller just
    // as success does.
    const QDeadlineTimer limit(30000);
    while (!done() && !limit.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The fixture works by preparing what a launch depends on before any window exists: the settings,
// the script list beside the program and the environment the window is built from. A test adjusts
// these first, builds its LocationState, and then constructs the window on both.
class FormTest : public MaintenanceTest {
protected:
    FormTest()
    {
        // The flag is reached through a reference and outlives a single window, so it is set
        // before every test. A test that plays a second program start has to set it again itself.
        StartUpFlag() = true;
        environment.applicationTitle = QStringLiteral("Pennantry Vudorer");
        environment.programVersion = QStringLiteral("8.0.0");
        environment.programFile = programFolder() + QStringLiteral("/pennantIB");
        // New databases are made below this folder, one folder for each location name: the name
        // Riverside gives data/Riverside/pennant.fdb under the scratch settings path.
        WriteSetting(QStringLiteral("Data Folder"), settings.path(QStringLiteral("data")), QStringLiteral("S"), true,
                     ProductKey);
        // Switched off so that the timed update question cannot turn up among the scripted ones
        // and upset the counts of questions asked. The test of the update check switches it on
        // again.
        WriteSetting(QStringLiteral("Check for Updates"), false, QStringLiteral("B"), true, ProductKey);
        // A launch is refused when this file is not beside the program, so without the copy the
        // launching tests would stop at that refusal.
        QFile::copy(ShippedScriptList(), programFolder() + QStringLiteral("/primerlistIB.cfg"));
    }
    // Gives every location the same sign-in, clerk and pw, which is what the launch result is
    // later compared with. It makes no file on disk; a test that launches a location has to create
    // its database too.
    PennantRec rec(const QString &description, const QString &file)
    {
        PennantRec r;
        r.Description = description;
        r.Location = file;
        r.Username = QStringLiteral("clerk");
        r.Password = QStringLiteral("pw");
        return r;
    }
    // Tests set its callbacks, such as checkRepair and upgradeNow, before they construct the
    // window that receives it.
    DataManagerEnvironment environment;
};

// Follows one location from the stored selection to the launch result. Locations are numbered from
// 1 in table order while the window lists them by description, so the location added second is
// number 2 but stands in the first row.
TEST_F(FormTest, LaunchingALocationHandsItOver)
{
    const QString league = settings.path(QStringLiteral("league/pennant.fdb"));
    // Just the location that will be launched gets a database file; the Zebra Club path is listed
    // without one.
    MakeTemplateDatabaseFile(league);
    LocationState state;
    state.table.append(rec(QStringLiteral("Zebra Club"), settings.path(QStringLiteral("zebra/pennant.fdb"))));
    PennantRec l = rec(QStringLiteral("Albion League"), league);
    // The text "1" is what comes out as testMode true in the launch result.
    l.TestData = QStringLiteral("1");
    // Neither the folder nor a closing slash exists yet. The launch is expected to supply both,
    // turning out/exp into the existing directory out/exp/.
    l.ExportPath = settings.path(QStringLiteral("out/exp"));
    state.table.append(l);
    RefreshLocations(state.table);
    // The stored selection is a location number, not a row: 2 means Albion League, although it is
    // shown first.
    WriteLauncherValue(QStringLiteral("Selected"), QStringLiteral("2"));

    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Data Manager (Version 8.0.0)"));
    EXPECT_EQ(form.LabelLocations->text(), QStringLiteral("Data Locations: 2"));
    EXPECT_EQ(form.listedNumbers(), (QList<int>{2, 1})); // sorted by description
    EXPECT_EQ(form.selectedNumber(), 2);
    EXPECT_EQ(form.lblDataLocation->fullText(), league + QStringLiteral(" (Local)"));
    EXPECT_EQ(form.lblLastBackupDate->text(), QStringLiteral("No recorded backup date"));
    EXPECT_EQ(form.InstructionLabel->text(), QStringLiteral("Select your location and press the Launch button"));
    EXPECT_TRUE(form.Launch->isEnabled());
    EXPECT_EQ(form.Launch->toolTip(), QStringLiteral("Launch Albion League"));
    // Commands of windows that are not given are not offered.
    EXPECT_FALSE(form.action(QStringLiteral("&Zip and Email..."))->isVisible());
    EXPECT_TRUE(form.action(QStringLiteral("&Remove Location"))->isVisible());

    // The click runs the launch before it returns, so the result can be read at once without
    // waiting on the event loop.
    form.Launch->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // On failure the text of the first question is printed, which is normally the reason for a
    // refusal. value(0) gives an empty question when nothing was asked, so the message itself
    // cannot fail.
    ASSERT_TRUE(form.launchResult().has_value()) << dialogs.asked().value(0).text.toStdString();
    const DataManagerResult &r = *form.launchResult();
    EXPECT_EQ(r.currentLocation, 2);
    EXPECT_EQ(r.connectString, league);
    EXPECT_EQ(r.autoLoginUser, QStringLiteral("clerk"));
    EXPECT_EQ(r.autoLoginPassword, QStringLiteral("pw"));
    EXPECT_TRUE(r.testMode);
    EXPECT_EQ(r.exportFolder, settings.path(QStringLiteral("out/exp/")));
    EXPECT_TRUE(QFileInfo(r.exportFolder).isDir());
    // The location names no import folder, yet the result must still carry one that exists on
    // disk.
    EXPECT_TRUE(QFileInfo(r.importFolder).isDir());
    // The window works on the caller's LocationState, so the choice has to be visible there as
    // well as in the result.
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(state.connectString, league);
}

// A location whose database path is 256 bytes or longer beside one with a
// short path: selected in the window without a word, its path shown whole
// (in the tool tip, shortened on the line) without widening the window, and
// launched with its file read whole.
TEST_F(FormTest, ALocationWithALongPathIsSelectedAndLaunchedWithoutWideningTheWindow)
{
    const QString shortFile = settings.path(QStringLiteral("short/pennant.fdb"));
    QString folder = settings.path(QStringLiteral("long"));
    // Each round adds 41 bytes, a slash and forty letters, and the loop ends at 340 bytes or more.
    // The file name adds another 12, so the path is well past 256 while each added folder name
    // stays short enough for common file systems.
    while (QFile::encodeName(folder).size() < 340)
        folder += QLatin1Char('/') + QString(40, QLatin1Char('l'));
    const QString longFile = folder + QStringLiteral("/pennant.fdb");
    ASSERT_GE(QFile::encodeName(longFile).size(), 256);
    MakeTemplateDatabaseFile(shortFile);
    MakeTemplateDatabaseFile(longFile);
    LocationState state;
    state.table.append(rec(QStringLiteral("Albion Club"), shortFile));
    state.table.append(rec(QStringLiteral("Zebra League"), longFile));
    RefreshLocations(state.table);
    // The window opens on the short path, so that moving to the long one is a real change of
    // selection with a width to compare against.
    WriteLauncherValue(QStringLiteral("Selected"), QStringLiteral("1"));

    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    // The layout settles while events are processed; a width taken earlier might differ from the
    // later one for reasons unrelated to the path.
    QCoreApplication::processEvents();
    const int width = form.width();
    // Cleared here so that the check for no questions covers the change of selection and nothing
    // asked while the window opened.
    dialogs.clear();
    // The grid wants a row and the test knows a number, so the number is looked up in
    // listedNumbers(). Sorted as Albion, Zebra, number 2 is in row 1, counted from 0.
    form.LocationGrid->selectRow(int(form.listedNumbers().indexOf(2)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(state.databaseFile, longFile);
    EXPECT_EQ(form.lblDataLocation->fullText(), longFile + QStringLiteral(" (Local)"));
    EXPECT_EQ(form.lblDataLocation->toolTip(), longFile + QStringLiteral(" (Local)"));
    EXPECT_EQ(form.width(), width);

    form.Launch->click();
    ASSERT_TRUE(form.launchResult().has_value()) << dialogs.asked().value(0).text.toStdString();
    // For a local location the connect string is the bare file path, so a path cut short anywhere
    // on the way would show up here.
    EXPECT_EQ(form.launchResult()->connectString, longFile);
    EXPECT_EQ(form.launchResult()->databaseFile, longFile);
}

// The list puts "club" (number 2) before "North" (number 1). North is selected at the start, so
// the key C has to move the selection to be noticed.
TEST_F(FormTest, KeysInTheListAndTheRightClickOnLaunch)
{
    const QString club = settings.path(QStringLiteral("club/pennant.fdb"));
    MakeTemplateDatabaseFile(club);
    LocationState state;
    state.table.append(rec(QStringLiteral("North"), settings.path(QStringLiteral("n.fdb"))));
    state.table.append(rec(QStringLiteral("club"), club));
    RefreshLocations(state.table);
    WriteLauncherValue(QStringLiteral("Selected"), QStringLiteral("1"));
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    dialogs.clear();

    // The event goes straight to the grid, so the test does not depend on which widget has the
    // focus. The capital C must find "club", written in lower case: the search ignores case.
    QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("C"));
    QApplication::sendEvent(form.LocationGrid, &c);
    EXPECT_EQ(form.selectedNumber(), 2);
    EXPECT_EQ(state.current, 2);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(form.LocationGrid, &x);
    EXPECT_EQ(form.selectedNumber(), 2); // no description begins with x

    // A right click alone does nothing; with Shift it launches.
    const QPointF at(5, 5);
    QMouseEvent right(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(form.Launch, &right);
    EXPECT_FALSE(form.launchResult().has_value());
    // The press alone launches; no release event is sent. The same button without Shift was tried
    // first, because a launch would have left nothing to compare.
    QMouseEvent shiftRight(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(form.Launch, &shiftRight);
    ASSERT_TRUE(form.launchResult().has_value());
    EXPECT_EQ(form.launchResult()->connectString, club);
}

// With no locations the window offers nothing to launch, and its first activation leads on to
// naming, creating and launching a database. The three steps run without a further click.
TEST_F(FormTest, ANewcomerIsTakenFromTheEmptyListToTheNewDatabase)
{
    // The template database lies beside the program; the database launched at the end is a
    // different file, under the data folder.
    MakeTemplateDatabaseFile(programFolder() + QStringLiteral("/pennant.fdb"));
    LocationState state;
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    EXPECT_FALSE(form.Launch->isEnabled());
    EXPECT_EQ(form.lblDataLocation->fullText(), QStringLiteral("Unknown"));
    EXPECT_EQ(form.InstructionLabel->text(), QStringLiteral("Select File --> Add Location to add to list"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.LocationGrid, &enter); // nothing to launch
    EXPECT_FALSE(form.launchResult().has_value());

    // The first argument is the reply and the second is wording the question must contain, so the
    // name cannot be given to a different question.
    dialogs.answerText(QStringLiteral("Riverside"), QStringLiteral("Enter location name"));
    // Called directly because an offscreen platform may send no activation. The work may go on
    // after the call returns, so the test waits for the window to disappear, as it does once a
    // launch succeeds.
    form.FormActivate();
    processUntil([&] { return !form.isVisible(); });
    // Here the last question is printed, since the first-run message comes before any refusal. The
    // list is tested for emptiness first because last() needs at least one element.
    ASSERT_TRUE(form.launchResult().has_value())
        << (dialogs.asked().isEmpty() ? std::string() : dialogs.asked().last().text.toStdString());
    EXPECT_EQ(form.launchResult()->connectString,
              settings.path(QStringLiteral("data/Riverside/pennant.fdb")));
    // A newly made database is entered as admin, unlike the listed locations, which bring their
    // own user name.
    EXPECT_EQ(form.launchResult()->autoLoginUser, QStringLiteral("admin"));
}

// Removing a location renumbers those after it. With A, B and C as 1, 2 and 3, taking out B makes
// C number 2, so a number kept from before the removal would point at something else.
TEST_F(FormTest, RemovingThroughTheMenu)
{
    LocationState state;
    for (const char *d : {"A", "B", "C"})
        state.table.append(rec(QString::fromUtf8(d), settings.path(QString::fromUtf8(d) + QStringLiteral(".fdb"))));
    RefreshLocations(state.table);
    WriteLauncherValue(QStringLiteral("Selected"), QStringLiteral("2"));
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    // The question names the selected location, so this reply also proves that it was B the
    // command was about to remove.
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to remove \"B\" from the list?"));
    form.action(QStringLiteral("&Remove Location"))->trigger();
    EXPECT_EQ(form.listedNumbers(), (QList<int>{1, 2}));
    EXPECT_EQ(form.LabelLocations->text(), QStringLiteral("Data Locations: 2"));
    // The table is indexed from 1, like the location numbers, so index 2 is the second and last
    // entry.
    EXPECT_EQ(state.table[2].Description, QStringLiteral("C"));
}

// The launch's refusals and its question reach the user through the window,
// in the same words: a refusal in the error box, the question about data more
// recent than the program with the warning icon, where No stops the launch
// and Yes goes on.
TEST_F(FormTest, TheWindowShowsTheLaunchsRefusalsAndAsksItsQuestion)
{
    const QString newer = settings.path(QStringLiteral("newer/pennant.fdb"));
    // One level above the program's own schema is the smallest difference that counts as more
    // recent.
    MakeTemplateDatabaseFile(newer, version::SchemaLevel + 1);
    LocationState state;
    state.table.append(rec(QStringLiteral("Newer"), newer));
    RefreshLocations(state.table);
    WriteLauncherValue(QStringLiteral("Selected"), QStringLiteral("1"));
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    ASSERT_EQ(form.selectedNumber(), 1);

    // No script list beside the program: refused, in the error box.
    const QString scriptList = programFolder() + QStringLiteral("/primerlistIB.cfg");
    // Renamed rather than deleted, so that the same file can be put back for the second half of
    // the test.
    ASSERT_TRUE(QFile::rename(scriptList, scriptList + QStringLiteral(".away")));
    dialogs.clear();
    form.Launch->click();
    EXPECT_FALSE(form.launchResult().has_value());
    EXPECT_TRUE(form.isVisible());
    // One question exactly: the missing script list ends the launch before the question about
    // newer data is reached.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text,
              QStringLiteral("You are missing the configuration file primerlistib.cfg from the Vudorer folder, please "
                             "contact Kestrelby support for assistance"));
    EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Error);
    ASSERT_TRUE(QFile::rename(scriptList + QStringLiteral(".away"), scriptList));

    const QString question =
        QStringLiteral("You appear to have data which is more recent than the version of Pennantry Vudorer. It is "
                       "highly likely that this data will not run correctly.\nDo you wish to continue?");
    // No has to come first. It leaves the window open with no result, so the same window can be
    // used again, whereas Yes accepts the dialog and ends the test's use of it.
    for (const Button answer : {Button::No, Button::Yes}) {
        SCOPED_TRACE(answer == Button::Yes ? "Yes" : "No");
        dialogs.clear();
        dialogs.answer(answer, QStringLiteral("more recent"));
        form.Launch->click();
        // Nothing pending means the scripted reply was used up, so the question was really put and
        // not skipped.
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).text, question);
        EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Warning);
        EXPECT_EQ(form.launchResult().has_value(), answer == Button::Yes);
    }
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.launchResult()->connectString, newer);
}

// The refusals of adding and making locations reach the user through the
// window in the same words: a file that is no database, and the first run's
// name refused before it is asked again.
TEST_F(FormTest, TheWindowShowsTheRefusalsOfAddingAndMakingLocations)
{
    MakeTemplateDatabaseFile(programFolder() + QStringLiteral("/pennant.fdb"));
    LocationState state;
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();

    // A one-letter text file exists and can be read, so the refusal concerns its contents and not
    // a missing file.
    WriteTextFile(settings.path(QStringLiteral("notes.txt")), "x");
    dialogs.clear();
    // Given without any wording to match, this reply goes to the question that asks for the file.
    dialogs.answerText(settings.path(QStringLiteral("notes.txt")));
    form.action(QStringLiteral("Load Existing Database(or Backup File)"))->trigger();
    // The first entry is the request for a file and the second the refusal. The table must stay
    // empty afterwards: a refused file leaves no half-added location behind.
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).text, QStringLiteral("You have not selected a valid database file."));
    EXPECT_EQ(dialogs.asked().at(1).icon, ui::Icon::Error);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(state.table.count(), 0);

    // A name that is nothing once cleaned: said, then asked again.
    dialogs.clear();
    // The replies are used in order. "./&" has no character left after cleaning, so it is refused,
    // and the repeated question then takes Riverside.
    dialogs.answerText(QStringLiteral("./&"), QStringLiteral("Enter location name"))
        .answerText(QStringLiteral("Riverside"), QStringLiteral("Enter location name"));
    form.FormActivate();
    processUntil([&] { return !form.isVisible(); });
    EXPECT_EQ(dialogs.pending(), 0);
    const auto &asked = dialogs.asked();
    // Position 0 is the first-run message, 1 the name question, 2 the refusal and 3 the name
    // question again. Later entries are allowed, hence at least four.
    ASSERT_GE(asked.size(), 4);
    EXPECT_EQ(asked.at(1).kind, ui::Question::Kind::InputText);
    EXPECT_EQ(asked.at(2).text, QStringLiteral("Please enter your organisation name."));
    EXPECT_EQ(asked.at(2).icon, ui::Icon::Error);
    EXPECT_EQ(asked.at(3).kind, ui::Question::Kind::InputText);
    ASSERT_TRUE(form.launchResult().has_value());
    EXPECT_EQ(form.launchResult()->connectString, settings.path(QStringLiteral("data/Riverside/pennant.fdb")));
}

// A failing command is shown and the window stays usable: nothing thrown by a
// handler may pass through the event loop.
TEST_F(FormTest, AFailingCommandIsShownAndTheWindowGoesOn)
{
    int calls = 0;
    // Two kinds of exception are thrown in turn because they are shown differently. A
    // std::exception is wrapped in the general Data Manager message, while the text of an
    // EPYCException is shown exactly as it stands.
    environment.checkRepair = [&calls] {
        if (++calls == 1)
            throw std::runtime_error("the disk has gone");
        throw EPYCException(QStringLiteral("You do not have access rights to repair tables"));
    };
    LocationState state;
    state.table.append(rec(QStringLiteral("A"), settings.path(QStringLiteral("A.fdb"))));
    RefreshLocations(state.table);
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    QAction *repair = form.action(QStringLiteral("Check/Repair Tables..."));
    ASSERT_NE(repair, nullptr);
    // Opening the window may already have asked something, so the two messages are counted from
    // here and read relative to this number.
    const int before = int(dialogs.asked().size());
    // The second trigger shows that the first failure left the command working. Each one adds a
    // single message.
    repair->trigger();
    repair->trigger();
    ASSERT_EQ(dialogs.asked().size(), before + 2);
    EXPECT_TRUE(dialogs.asked().at(before).text.contains(QStringLiteral("the disk has gone")));
    EXPECT_TRUE(dialogs.asked().at(before).text.contains(QStringLiteral("An error has occurred in the Data Manager")));
    EXPECT_EQ(dialogs.asked().at(before + 1).text, QStringLiteral("You do not have access rights to repair tables"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.listedNumbers(), (QList<int>{1}));
}

// The height is compared across switches between connection types: 1 shows the server rows and 0,
// local, hides them. Events are processed after each change, because the layout takes its new size
// then and not at the call.
TEST_F(FormTest, TheLocationDialogIsAsHighAsTheRowsOfItsConnectionType)
{
    Tfrmdialog dialog;
    LocationDetails d;
    d.mode = 1;
    d.description = QStringLiteral("Remote");
    d.location = QStringLiteral("/srv/remote.fdb");
    d.connectionType = 1;
    d.server = QStringLiteral("farhost");
    d.exeVisible = true;
    dialog.setDetails(d);
    dialog.show();
    QCoreApplication::processEvents();
    const int serverHeight = dialog.height();
    // Switched to local: the server rows go and the window shrinks to what is left.
    dialog.ComboType->setCurrentIndex(0);
    // The handler is called outright, so the test does not depend on whether setting the index in
    // code counts as the user's choice.
    dialog.ComboTypeClick();
    QCoreApplication::processEvents();
    EXPECT_LT(dialog.height(), serverHeight);
    EXPECT_LE(dialog.height(), dialog.sizeHint().height());
    // A height kept from a server location does not stretch it either.
    dialog.resize(dialog.width() + 40, serverHeight + 100);
    QCoreApplication::processEvents();
    EXPECT_LE(dialog.height(), dialog.sizeHint().height());
    // Measures the empty strip under the OK button: the button's lower edge in dialog coordinates,
    // taken from the dialog's height. With a height of 300 and the edge at 289 the strip is 11,
    // and it may exceed the bottom margin by 2 pixels at most.
    const int below = dialog.height() - dialog.btnOK->mapTo(&dialog, QPoint(0, dialog.btnOK->height())).y();
    EXPECT_LE(below, dialog.layout()->contentsMargins().bottom() + 2);
    dialog.ComboType->setCurrentIndex(1);
    dialog.ComboTypeClick();
    QCoreApplication::processEvents();
    EXPECT_GE(dialog.height(), serverHeight);
    dialog.hide();
}

// Details go in through setDetails(), the boxes are then edited as a user would, and
// OKButtonClick() either shows a message and leaves the dialog open or accepts it. Each correction
// uncovers the next check.
TEST_F(FormTest, TheLocationDialogChecksOnOK)
{
    Tfrmdialog dialog;
    // The check of the program file on OK is made against this folder, so it is set before
    // anything is confirmed.
    dialog.programFolder = programFolder();
    LocationDetails d;
    d.mode = 1;
    d.description = QStringLiteral("Remote");
    d.location = QStringLiteral("/srv/remote.fdb");
    d.connectionType = 1;
    d.server = QStringLiteral("farhost");
    d.protocol = 0;
    d.exeVisible = true;
    d.publishVisible = false;
    d.testDataVisible = true;
    dialog.setDetails(d);
    EXPECT_EQ(dialog.editusername->maxLength(), 8);
    EXPECT_EQ(dialog.editpassword->maxLength(), 16);
    EXPECT_EQ(dialog.editpassword->echoMode(), QLineEdit::Password);
    // isHidden() is used because the dialog is not shown in this test. isVisible() would be false
    // for every child of an unshown window and could not tell the two boxes apart.
    EXPECT_TRUE(dialog.CheckBoxPublishLocation->isHidden());
    EXPECT_FALSE(dialog.CheckBoxTestData->isHidden());

    // A program file that does not exist; then none on a network drive.
    dialog.EditExeName->setText(settings.path(QStringLiteral("missing/pennantIB")));
    dialog.OKButtonClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(QStringLiteral("The Network Location you have selected does not exist")));
    // With no program file of its own, the location falls back on the default one, and the message
    // changes to say that neither is on a network drive.
    dialog.EditExeName->clear();
    dialog.OKButtonClick();
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(
        QStringLiteral("Neither the default exe file nor the specific file for this location are on a network drive.")));
    // This computer's own server is not checked.
    for (const char *host : {"LOCALHOST", "127.0.0.1", "deskone"}) {
        dialog.EditServer->setText(QString::fromUtf8(host));
        const int asked = int(dialogs.asked().size());
        EXPECT_TRUE(CheckLocationDetails(dialog.details(), programFolder()).isEmpty()) << host;
        EXPECT_EQ(dialogs.asked().size(), asked);
    }
    // Local hides the server boxes and is accepted.
    dialog.ComboType->setCurrentIndex(0);
    // Hiding the server boxes also drops their checks, so the OK that was refused for the server
    // location now passes.
    dialog.ComboTypeClick();
    EXPECT_TRUE(dialog.EditServer->isHidden());
    EXPECT_TRUE(dialog.ComboProtocol->isHidden());
    dialog.OKButtonClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ResultLocationType, QStringLiteral("SIN"));
}

// One dialog goes through an unknown user, a wrong password and a successful sign-in. It stays
// usable after each refusal, and what was typed remains in the boxes.
TEST_F(FormTest, TheLoginDialog)
{
    TestDatabase database;
    EnsureMaintenanceTables(database.connection());
    // The password is stored in the older digest form so that the end of the test can see it
    // replaced.
    AddUser(database.connection(), QStringLiteral("CLERK"), LegacySha1Digest(QStringLiteral("secret")), 3);
    TLoginForm login(&database.connection());
    EXPECT_EQ(login.UserIDEdit->maxLength(), 8);
    login.UserIDEdit->setText(QStringLiteral("nobody"));
    login.PasswordEdit->setText(QStringLiteral("x"));
    login.btnOK->click();
    EXPECT_EQ(dialogs.asked().last().text, QStringLiteral("Cannot find that User ID"));
    EXPECT_NE(login.result(), QDialog::Accepted);
    // "Clerk" finds the user stored as CLERK, so the message moves on from the user ID to the
    // password, which still holds the x typed before.
    login.UserIDEdit->setText(QStringLiteral("Clerk"));
    login.btnOK->click();
    EXPECT_EQ(dialogs.asked().last().text, QStringLiteral("Password Incorrect"));
    // The rejected password is left selected, so the next typing replaces it.
    EXPECT_EQ(login.PasswordEdit->selectedText(), QStringLiteral("x"));
    // Entered in capitals against a digest made from "secret" and still accepted: for a password
    // stored this way, case does not matter.
    login.PasswordEdit->setText(QStringLiteral("SECRET"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(login.PasswordEdit, &enter); // Enter is OK
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(login.signedInUser().level, 3);
    // Signing in rewrote the stored password in the current form. It can happen only at this
    // moment, since the plain password cannot be got back from the old digest.
    EXPECT_TRUE(IsCurrentPasswordHash(StoredPassword(database.connection(), QStringLiteral("CLERK"))));
}

// In this mode there is no database to look users up in. The dialog passes what was typed to a
// callback and writes the credentials file only when the callback accepts.
TEST_F(FormTest, TheServerLoginModeWritesTheCredentialsFile)
{
    // The cipher is exchanged for plain base64 so that the expected file has fixed contents. It is
    // set for the whole process, so the former one is kept and put back at the end.
    const auto previous = SetCredentialCipher([](const QString &s) { return QString::fromLatin1(s.toUtf8().toBase64()); });
    QStringList tested;
    bool serverAccepts = false;
    TLoginForm login(nullptr);
    login.SetServerLoginMode(QStringLiteral("sysdba"), QStringLiteral("old"),
                             [&](const QString &u, const QString &p, bool showError) {
                                 tested << u + QLatin1Char('/') + p;
                                 EXPECT_TRUE(showError);
                                 return serverAccepts;
                             },
                             programFolder(), QStringLiteral("pennantry.ini"));
    EXPECT_EQ(login.InstructionLabel->text(), QStringLiteral("Enter the Firebird System Login Details"));
    EXPECT_EQ(login.UserIDLabel->text(), QStringLiteral("Firebird System User:"));
    login.PasswordEdit->setText(QStringLiteral("n3w"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(login.PasswordEdit, &enter); // Enter runs the server test
    // A single entry shows that Enter ran the test once, and with the password typed in place of
    // the "old" one supplied at the start.
    EXPECT_EQ(tested, QStringList{QStringLiteral("sysdba/n3w")});
    EXPECT_NE(login.result(), QDialog::Accepted);
    // A refused login must leave no file, otherwise the next start would read details that do not
    // work.
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/pennantry.ini")));

    serverAccepts = true;
    login.btnOK->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs.asked().last().text,
              QStringLiteral("Your firebird login details appear to be correct and will be updated now"));
    const QByteArray file = ScratchSettings::read(programFolder() + QStringLiteral("/pennantry.ini"));
    // The comparison covers the whole file: sysdba comes out of the base64 cipher as c3lzZGJh
    // under Access1, and there is no entry for the password at all.
    EXPECT_EQ(file, QByteArray("[Setup]\r\nAccess1=c3lzZGJh\r\n"));
    // The password is kept in the secret store.
    EXPECT_EQ(settings::SecretStore::read(CredentialsSecretName(programFolder() + QStringLiteral("/pennantry.ini")))
                  .value_or(QString()),
              QStringLiteral("n3w"));
    EXPECT_EQ(QFile::permissions(programFolder() + QStringLiteral("/pennantry.ini")) & QFile::ReadOther,
              QFile::Permissions{});

    // A folder that cannot be written: the message, and the dialog stays.
    TLoginForm again(nullptr);
    // This callback accepts whatever it is given, so the sole obstacle left is the folder that
    // does not exist.
    again.SetServerLoginMode(QStringLiteral("sysdba"), QStringLiteral("x"), [](auto &&...) { return true; },
                             settings.path(QStringLiteral("no/such/folder")), QStringLiteral("pennantry.ini"));
    again.btnOK->click();
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(QStringLiteral("Unable to create file ")));
    EXPECT_TRUE(dialogs.asked().last().text.endsWith(QStringLiteral("You do not have sufficient access to this folder")));
    SetCredentialCipher(previous);
}

// The same check runs three times over changing settings, with the stored Firebird Update value as
// its memory: 1 while an update waits, 0 once the user has turned it down for good.
TEST_F(FormTest, TheEngineCheckSaysWhatThisSystemCannotInstall)
{
    WriteTextFile(programFolder() + QStringLiteral("/Firebird_3_Setup.exe"), "x");
    // Both settings are needed: this one marks an update as waiting and the next names the
    // installer, looked for beside the program.
    WriteSetting(QStringLiteral("Firebird Update"), 1, QStringLiteral("I"), true, ProductKey);
    WriteSetting(QStringLiteral("Firebird Update File"), QStringLiteral("Firebird_3_Setup.exe"), QStringLiteral("S"),
                 true, ProductKey);
    settings::setInstallationType(3);
    dialogs.answer(Button::Yes, QStringLiteral("There appears to be an update for the Firebird database engine."));
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    ASSERT_GE(dialogs.asked().size(), 2);
    // Both steps are reported in one message, so the failure to stop the services does not hide
    // that the installer could not run either.
    EXPECT_EQ(dialogs.asked().at(1).text,
              QStringLiteral("Stopping the database services: not available on this system\n"
                             "Running the database engine installer Firebird_3_Setup.exe: not available on this system"));
    // Not installed, so still pending.
    EXPECT_EQ(ReadSetting(QStringLiteral("Firebird Update"), 0, QStringLiteral("I"), true, ProductKey).toInt(), 1);

    // Declined twice: no reminder.
    dialogs.clear();
    // Two refusals in a row: the first, with no wording to match, answers the offer itself, the
    // second the question about being reminded.
    dialogs.answer(Button::No).answer(Button::No, QStringLiteral("reminded about the firebird update"));
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    // The default of 9 differs from the expected 0, which proves that the value was written and
    // not merely missing.
    EXPECT_EQ(ReadSetting(QStringLiteral("Firebird Update"), 9, QStringLiteral("I"), true, ProductKey).toInt(), 0);

    // Settings beside the program: nothing is checked.
    dialogs.clear();
    settings::setInstallationType(4);
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// A missing engine is looked for where this computer needs it (the server on
// a computer that holds databases, the client library on a client
// workstation), and the newest installer delivered is offered.
TEST_F(FormTest, TheEngineCheckOffersTheInstallerOfWhatIsMissing)
{
    struct Machine : sys::SystemMachineServices {
        QString version;
        QStringList ran;
        // The text is empty until a test fills it in, and the check takes that as no server
        // installed.
        QString firebirdServerVersion() override { return version; }
        sys::MachineActionResult stopDatabaseServices() override { return sys::MachineActionResult::success(); }
        sys::MachineActionResult runInstaller(const QString &installer, const QStringList &arguments) override
        {
            // Records the installer's bare file name and its arguments as one line, so an
            // expectation can compare which one ran and for which component.
            ran << QFileInfo(installer).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return sys::MachineActionResult::success();
        }
    } machine;
    // The destructor puts the former services back even when an ASSERT leaves the test early. It
    // is declared after machine and so destroyed before it, which means the process never keeps a
    // pointer to a dead object.
    struct Restore {
        sys::MachineServices *previous;
        ~Restore() { sys::setMachineServices(previous); }
    } restore{sys::setMachineServices(&machine)};
    const QString notInstalled = QStringLiteral("Firebird 2.1 or higher is not installed. It is necessary to upgrade "
                                                "because this version of Pennantry will not work without it.");
    const QString program = programFolder() + QLatin1Char('/');

    // A server computer without a server: the 2.5 installer before the 2.1 one.
    WriteTextFile(program + QStringLiteral("Firebird_2_1_Setup.exe"), "x");
    WriteTextFile(program + QStringLiteral("Firebird_2_5_Setup.exe"), "x");
    settings::setInstallationType(1);
    dialogs.answer(Button::Yes, QStringLiteral("Would you like to install the newer Firebird  engine now?"));
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    // The notice that the engine is missing comes first, and the offer to install follows as a
    // question of its own.
    EXPECT_EQ(dialogs.asked().value(0).text, notInstalled);
    EXPECT_EQ(machine.ran, QStringList{QStringLiteral("Firebird_2_5_Setup.exe /Components=FBServer")});

    // With the newer installer gone, the same check has to fall back to the 2.1 one still lying
    // there.
    QFile::remove(program + QStringLiteral("Firebird_2_5_Setup.exe"));
    machine.ran.clear();
    dialogs.clear();
    dialogs.answer(Button::Yes, QStringLiteral("Would you like to install the newer Firebird  engine now?"));
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    EXPECT_EQ(machine.ran, QStringList{QStringLiteral("Firebird_2_1_Setup.exe /Components=FBServer")});

    // No installer: said so.
    QFile::remove(program + QStringLiteral("Firebird_2_1_Setup.exe"));
    dialogs.clear();
    // No reply is scripted because the offer is not made when there is nothing to install; the
    // notice and the message about the missing setup file are all that appears.
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).text,
              QStringLiteral("The firebird setup file is not present, please try an upgrade to get this file."));

    // A client workstation asks for the client library only (the one in use
    // here is current); a server with a current engine asks nothing.
    dialogs.clear();
    settings::setInstallationType(3);
    // The server version is still empty at this point, so silence also proves that a client
    // workstation is not asked for a server.
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    settings::setInstallationType(2);
    // A full version text of the kind a server reports, with 3.0 in it, which satisfies the demand
    // for 2.1 or higher.
    machine.version = QStringLiteral("LI-V3.0.11.33637 Firebird 3.0");
    CheckDatabaseEngine(QStringLiteral("Pennantry"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// "View Upgrade Log" opens the log of the selected location's database, whose
// bootstrap file belongs in the database's folder.
TEST_F(FormTest, TheUpgradeLogOfTheSelectedLocation)
{
    LocationState empty;
    {
        Tfrmpnylaunch form(environment, nullptr, empty);
        form.show();
        dialogs.clear();
        QAction *log = form.action(QStringLiteral("View &Upgrade Log..."));
        ASSERT_NE(log, nullptr);
        log->trigger(); // no location: nothing to open
        EXPECT_TRUE(dialogs.asked().isEmpty());
    }

    const QString league = settings.path(QStringLiteral("league/pennant.fdb"));
    MakeTemplateDatabaseFile(league);
    LocationState state;
    state.table.append(rec(QStringLiteral("League"), league));
    RefreshLocations(state.table);
    Tfrmpnylaunch form(environment, nullptr, state);
    form.show();
    QString folder;
    QTimer poll;
    // The command opens a modal window and does not return until it closes, so it has to be closed
    // from inside its own event loop. The timer looks every 20 ms for that window, notes its
    // folder and rejects it; other windows fail the cast and are left alone.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *log = qobject_cast<maintenance::TUpgradeErrorForm *>(QApplication::activeModalWidget())) {
            folder = log->SpecstrapFolder;
            log->reject();
        }
    });
    poll.start(20);
    form.action(QStringLiteral("View &Upgrade Log..."))->trigger();
    poll.stop();
    // The folder is that of the database file, with a closing slash. Had the window not opened,
    // the text would still be empty and the comparison would fail.
    EXPECT_EQ(folder, settings.path(QStringLiteral("league/")));
}

// The workstation path of a location being added must be on a network drive
// unless its server is this computer.
TEST_F(FormTest, TheWorkstationPathOfANewLocation)
{
    Tfrmdialog dialog;
    LocationDetails d;
    d.mode = 1;
    d.location = QStringLiteral("/srv/league.fdb");
    d.connectionType = 1;
    d.server = QStringLiteral("farhost");
    d.protocol = 0;
    dialog.setDetails(d);
    const QString local = settings.path(QStringLiteral("league.fdb"));
    dialogs.answerText(local);
    // The chosen path is refused while the server is farhost, and a refusal leaves the box empty
    // instead of keeping the unusable path.
    dialog.EditWSPathPropertiesButtonClick();
    EXPECT_EQ(dialogs.asked().last().text,
              QStringLiteral("This is not a valid path to the data, the file you have chosen is not on a network drive!"));
    EXPECT_TRUE(dialog.EditWSPath->text().isEmpty());
    // The same path is accepted once the server names this computer, again without regard to case.
    // Nothing else changes between the two attempts.
    dialog.EditServer->setText(QStringLiteral("DESKONE"));
    dialogs.answerText(local);
    dialog.EditWSPathPropertiesButtonClick();
    EXPECT_EQ(dialog.EditWSPath->text(), local);
    EXPECT_EQ(dialog.chosenWorkStationPath, local);
}

// One question at a time. The first start offers the first database and
// launches it: while its questions are open (a person reads them, the
// window's timers run) nothing else is asked, and the update check does not
// come at all. With a location listed, the check comes by itself a moment
// after the window is shown.
TEST_F(FormTest, TheUpdateCheckNeverStacksOnTheFirstRun)
{
    MakeTemplateDatabaseFile(programFolder() + QStringLiteral("/pennant.fdb"));
    // Undoes the fixture's setting, so that the check really could come during the first run and
    // its absence means something.
    WriteSetting(QStringLiteral("Check for Updates"), true, QStringLiteral("B"), true, ProductKey);
    int checks = 0;
    // Counts the checks that were agreed to and returns a default outcome, so no upgrade takes
    // place.
    environment.upgradeNow = [&checks](const UpgradeRequest &) {
        ++checks;
        return UpdateOutcome{};
    };
    // Every question stays open for a while with the event loop running, as
    // a real dialog does, before the script answers it.
    struct Reading : ui::ScriptedDialogs {
        ui::Answer present(const ui::Question &q) override
        {
            QElapsedTimer t;
            t.start();
            // Events keep running for 1.5 seconds while the question is open. A timer that took no
            // notice of open questions would put its own in this time, and it would appear in the
            // list of questions.
            while (t.elapsed() < 1500)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            return ui::ScriptedDialogs::present(q);
        }
    } reading;
    // From here to the end of the test the windows' questions go to reading and not to the
    // fixture's dialogs.
    ui::ScopedDialogs useReading(reading);
    {
        LocationState state;
        Tfrmpnylaunch form(environment, nullptr, state);
        reading.answerText(QStringLiteral("Riverside Netball Association"), QStringLiteral("Enter location name"));
        form.show();
        form.activateWindow();
        // If the platform activates the window by itself, the first question appears here. If not,
        // the wait runs out and FormActivate() is called by hand, so the first run is not started
        // twice.
        processUntil([&] { return !reading.asked().isEmpty(); });
        if (reading.asked().isEmpty())
            form.FormActivate(); // no window activation on this platform
        processUntil([&] { return form.launchResult().has_value() || !form.isVisible(); });
        ASSERT_TRUE(form.launchResult().has_value());
        QStringList asked;
        for (const auto &q : reading.asked())
            asked << q.text;
        // The whole list is compared, so an additional question anywhere in the first run would
        // fail the test, even one that was declined.
        EXPECT_EQ(asked, (QStringList{QStringLiteral("This is the first time you have run Pennantry Vudorer since "
                                                     "setup. You will now be given the chance to setup your own "
                                                     "database."),
                                      QStringLiteral("Enter location name for your organisation's data")}));
        EXPECT_EQ(checks, 0);
    }
    reading.clear();
    // Stands for a new start of the program; the first window has already used up the flag.
    StartUpFlag() = true;
    {
        LocationState state;
        // Reads back what the first run stored, so the second window opens with Riverside listed
        // and takes the other path.
        LoadLocations(state.table);
        ASSERT_EQ(state.table.count(), 1);
        Tfrmpnylaunch form(environment, nullptr, state);
        reading.answer(Button::Yes, QStringLiteral("Would you like to check for Pennantry Vudorer updates now ?"));
        form.show();
        processUntil([&] { return checks > 0; });
        // The wait ends at the first check, and the exact count shows that it was not asked for
        // twice.
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(reading.pending(), 0);
        EXPECT_EQ(form.lblpnlheader2->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
}

// Every maintenance window gets the form set-up once, at its first showing;
// those that keep their position store it under their name when they close.
TEST_F(FormTest, TheWindowsAreSetUpOnceAndKeepTheirPositionsOrNot)
{
    int setups = 0;
    // The hook leaves two traces, a count and an addition to the title, so a repeated set-up would
    // show in both. It is installed for the whole process and the former one is kept for the end.
    const auto previous = ui::setFormSetupHook([&setups](QWidget *form) {
        ++setups;
        form->setWindowTitle(form->windowTitle() + QStringLiteral(" (set up)"));
    });
    // Declared ahead of the windows because the upgrade log window is built on its connection and
    // must not outlive it.
    TestDatabase database;
    struct Case
    {
        QString name;
        // A factory and not a finished window, so each one is built in its own turn, after the
        // counter has gone back to 0.
        std::function<ui::Form *()> make;
        bool keepsPosition;
    };
    const Case cases[] = {
        {QStringLiteral("LoginForm"), [] { return new TLoginForm(nullptr); }, false},
        {QStringLiteral("UpgradeErrorForm"), [&] { return new maintenance::TUpgradeErrorForm(database.connection()); },
         true},
        {QStringLiteral("ZipForm"), [] { return new maintenance::ZipForm({}, {}); }, false},
        {QStringLiteral("frmdialog"), [] { return new Tfrmdialog; }, true},
        {QStringLiteral("BackupRestoreIBForm"), [] { return new maintenance::BackupRestoreIBForm; }, false},
        {QStringLiteral("WorkstationSetupForm2"), [] { return new maintenance::WorkstationSetupForm2(nullptr, {}); },
         true},
    };
    for (const Case &c : cases) {
        setups = 0;
        std::unique_ptr<ui::Form> form(c.make());
        const QString title = form->windowTitle();
        form->show();
        form->hide();
        // The second showing is the point of the test: a window that is hidden and shown again
        // must not be set up a second time.
        form->show();
        EXPECT_EQ(setups, 1) << c.name.toStdString();
        EXPECT_EQ(form->windowTitle(), title + QStringLiteral(" (set up)")) << c.name.toStdString();
        // A width unlikely to be a default. The height is not compared, since the location dialog,
        // for one, brings it back to the height of its rows.
        form->resize(610, 430);
        form->reject();
        // Read with a default of -1, which stands for nothing stored. So frmdialog\Width must give
        // 610, and ZipForm\Width must still give -1.
        EXPECT_EQ(ReadSetting(c.name + QStringLiteral("\\Width"), -1, QStringLiteral("I"), false, ProductKey).toInt(),
                  c.keepsPosition ? 610 : -1)
            << c.name.toStdString();
    }
    // The hook refers to the local counter, so it has to be taken out before this function ends.
    ui::setFormSetupHook(previous);
}

} // namespace
