// The capture object over a scripted source manager: the codes and texts of
// each failing step, what is closed after it, and what reaches the target.

#include "SaneTestBackend.h"
#include "ScriptedSourceManager.h"

#include "platform/capture/SaneSource.h"
#include "platform/capture/WebCamera.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSet>
#include <QTemporaryDir>

using namespace pennant::capture;
using namespace pennant::capture::testing;

namespace {

// Outcome of one takePicture. The callbacks are counted rather than flagged, so one that fires
// twice fails a comparison with 1. The target stays null until the camera delivers into it.
struct CaptureRun {
    bool aborted = false;
    int stops = 0, ready = 0;
    QImage target;
};

// Init, SelectSource(false), Acquire as a caller does.
CaptureRun takePicture(TWebCamera &camera)
{
    // The handlers capture this local by reference and the camera gets the address of its target,
    // so both hold only while this function runs. Clearing the handlers before the return matters
    // for a camera that still has its source enabled: it lives on after the run and must not call
    // into it.
    CaptureRun run;
    camera.OnCameraStop = [&run](TWebCamera &) { ++run.stops; };
    camera.OnPictureReady = [&run](TWebCamera &) { ++run.ready; };
    // An abort in an early step skips the later ones, so a cancelled selection never gets as far
    // as Acquire. Only CameraAbort is turned into a result; another exception leaves the function
    // and fails the test.
    try {
        camera.InitForImage(nullptr, &run.target);
        camera.SelectSource(false);
        camera.Acquire();
    } catch (const CameraAbort &) {
        run.aborted = true;
    }
    camera.OnCameraStop = nullptr;
    camera.OnPictureReady = nullptr;
    return run;
}

} // namespace

TEST(WebCamera, StepsThatFailGiveTheirCodeAndCloseWhatWasOpened)
{
    // One scripted run and its outcome. Answers and conditions are keyed by the name of the source
    // manager call they apply to; the requests are what the source asks for once it is enabled.
    struct Case {
        const char *name;
        QMap<QString, Rc> answers;
        QMap<QString, int> conditions;
        std::deque<SourceRequest> requests;
        // Minus the sum of the failing step's hundreds and the reported condition: opening the
        // source with condition 4 gives -404, ending the transfer with condition 13 gives -1113. A
        // cancelled step without a condition gives the bare hundreds, such as -800.
        int code;
        const char *message;  // nullptr: the text from before
        int stops;            // the run ended (the source manager closed and released)
        bool picture;         // delivered to the target
        // Checked by presence only; neither the order of the calls nor how often they came is
        // compared.
        QStringList called, notCalled;
    };
    // The rows differ in how far the closing goes. A refused transfer count or a cancelled
    // enabling closes the source but leaves the manager open and reports no stop, while a failure
    // to open the source closes the manager too. A cancelled transfer is finished with endTransfer
    // and a failed one with resetTransfers; both leave the code at 0.
    const Case cases[] = {
        {"a whole run", {}, {}, {SourceRequest::XferReady}, 0, nullptr, 1, true,
         {"transferFile", "endTransfer", "disableSource", "closeSource", "closeManager"}, {"resetTransfers"}},
        {"the source cannot be opened", {{"openSource", Rc::Failure}}, {{"openSource", 4}}, {}, -404,
         "TWAIN data source has exhausted its maximum connections", 1, false, {"status(manager)", "closeManager"},
         {"setTransferCount", "enableSource", "closeSource"}},
        {"the transfer count is refused", {{"setTransferCount", Rc::Failure}}, {{"setTransferCount", 10}}, {}, -610,
         "Data is outside of allowable range", 0, false, {"status(source)", "closeSource"},
         {"enableSource", "closeManager"}},
        {"enabling is cancelled", {{"enableSource", Rc::Cancel}}, {}, {}, -800, nullptr, 0, false, {"closeSource"},
         {"closeManager"}},
        {"the transfer is cancelled", {{"transferFile", Rc::Cancel}}, {}, {SourceRequest::XferReady}, 0, nullptr, 1,
         false, {"endTransfer", "disableSource", "closeSource", "closeManager"}, {"resetTransfers"}},
        {"the transfer fails", {{"transferFile", Rc::Failure}}, {{"transferFile", 1}}, {SourceRequest::XferReady}, 0,
         nullptr, 1, false, {"resetTransfers", "disableSource", "closeManager"}, {"endTransfer"}},
        {"the source asks to be closed", {}, {}, {SourceRequest::CloseDsReq}, 0, nullptr, 1, false,
         {"disableSource", "closeSource", "closeManager"}, {"imageInfo", "transferFile"}},
        {"the image information fails", {{"imageInfo", Rc::Failure}}, {{"imageInfo", 5}}, {SourceRequest::XferReady},
         -1005, "Error reported by TWAIN.  No reason given", 1, false, {"closeSource", "closeManager"},
         {"transferFile"}},
        {"ending the transfer fails", {{"endTransfer", Rc::Failure}}, {{"endTransfer", 13}},
         {SourceRequest::XferReady}, -1113, "Device does not support specified capability", 1, true,
         {"closeSource", "closeManager"}, {}},
        {"the source stays enabled", {}, {}, {}, 0, nullptr, 0, false, {"enableSource"},
         {"disableSource", "closeManager"}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the camera, whose loader holds its address, so that it is destroyed
        // after the camera and outlives calls made while the camera closes.
        Script script;
        script.Answers = c.answers;
        script.Conditions = c.conditions;
        script.Requests = c.requests;
        TWebCamera camera(ScriptedLoader(&script));
        camera.ExportFolder = [&dir] { return dir.path(); };
        camera.SourceName = QStringLiteral("Desk Camera");
        // A marker to tell "no text set" from "text cleared": a row with a null message expects to
        // find exactly these words again.
        camera.ErrorMessage = QStringLiteral("from before");
        const CaptureRun run = takePicture(camera);
        // Acquire ends quietly: callers show only aborts that reach them.
        EXPECT_FALSE(run.aborted);
        EXPECT_EQ(camera.ErrorCode, c.code);
        EXPECT_EQ(camera.ErrorMessage, c.message ? QString::fromLatin1(c.message) : QStringLiteral("from before"));
        EXPECT_EQ(run.stops, c.stops);
        EXPECT_EQ(run.ready, c.picture ? 1 : 0);
        // The target must stay null when nothing is delivered, so a run that failed cannot pass
        // for one with an empty picture.
        EXPECT_EQ(run.target.isNull(), !c.picture);
        if (c.picture) {
            EXPECT_EQ(run.target.size(), QSize(40, 30));
        }
        for (const QString &call : c.called)
            EXPECT_TRUE(script.Calls.contains(call)) << call.toStdString() << " in " << script.Calls.join(',').toStdString();
        for (const QString &call : c.notCalled)
            EXPECT_FALSE(script.Calls.contains(call)) << call.toStdString();
        // The library is let go exactly when the run has ended. The three rows with no stop
        // (transfer count refused, enabling cancelled, source still enabled) must still have it
        // loaded.
        EXPECT_EQ(camera.libraryLoaded(), c.stops == 0);
        // Not checked for the other rows, because the last one leaves the source enabled on
        // purpose.
        if (c.stops == 1) {
            EXPECT_FALSE(camera.SourceEnabled);
        }
    }
}

// Failures before there is an open manager reach the caller as aborts, unlike those inside
// Acquire, and report no stop because no run had begun.
TEST(WebCamera, WithoutASourceManagerNothingIsCalled)
{
    for (const bool found : {false, true}) {
        Script script;
        // The loader returns a result with nothing but LibraryFound filled in. False stands for a
        // missing library and gives -1; true stands for a library without its entry point and
        // gives -2.
        TWebCamera camera([&script, found] {
            SourceManagerLoad load;
            load.LibraryFound = found;
            (void)script;
            return load;
        });
        const CaptureRun run = takePicture(camera);
        EXPECT_TRUE(run.aborted);
        EXPECT_EQ(camera.ErrorCode, found ? -2 : -1);
        EXPECT_EQ(camera.ErrorMessage, found ? QStringLiteral("Cannot locate the entry point into the TWAIN Source Manager")
                                             : QStringLiteral("Cannot locate twain_32.dll"));
        EXPECT_EQ(run.stops, 0);
        EXPECT_FALSE(camera.libraryLoaded());
    }
    // The manager that will not open.
    Script script;
    script.Answers = {{"openManager", Rc::Failure}};
    script.Conditions = {{"openManager", 2}};
    TWebCamera camera(ScriptedLoader(&script));
    EXPECT_TRUE(takePicture(camera).aborted);
    EXPECT_EQ(camera.ErrorCode, -102);
    EXPECT_EQ(camera.ErrorMessage, QStringLiteral("Insufficient memory to perform operation on TWAIN device"));
    // The whole list is compared here: after the failed open the manager is asked for its
    // condition, which supplies the 2 in -102, and a manager that never opened is not closed.
    EXPECT_EQ(script.Calls, (QStringList{"openManager", "status(manager)"}));
}

// The dialog comes up when the choice is forced or when the stored name matches no source exactly.
// The scripted dialog picks "Flatbed", so each row that shows it expects that name, whatever name
// was set before.
TEST(WebCamera, TheSourceIsChosenByNameOrInTheSelectionDialog)
{
    struct Case {
        const char *name;
        bool always;
        const char *sourceName;
        bool dialog;
        const char *used;
    } const cases[] = {
        {"a known name", false, "Flatbed", false, "Flatbed"},
        {"the first source", false, "Desk Camera", false, "Desk Camera"},
        {"an empty name", false, "", true, "Flatbed"},
        {"a name no source has", false, "Scanner 9", true, "Flatbed"},
        {"names are case-sensitive", false, "flatbed", true, "Flatbed"},
        {"always chosen", true, "Desk Camera", true, "Flatbed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        // Without a queued request the source stays enabled after Acquire, which lets the checks
        // below look at the source in use. It also means no picture arrives, so a null target will
        // do.
        script.Requests.clear();
        TWebCamera camera(ScriptedLoader(&script));
        camera.AlwaysSelectSource = c.always;
        camera.SourceName = QString::fromLatin1(c.sourceName);
        camera.InitForImage(nullptr, nullptr);
        camera.SelectSource(false);
        EXPECT_EQ(script.Calls.contains(QStringLiteral("userSelect")), c.dialog);
        // The choice is written back to SourceName, so the next run can use it without asking.
        EXPECT_EQ(camera.SourceName, QString::fromLatin1(c.used));
        camera.Acquire();
        EXPECT_TRUE(camera.SourceEnabled);
        EXPECT_EQ(camera.sourceIdentity().ProductName, QString::fromLatin1(c.used));
    }
}

// Cancelling gives -300 less the condition, so condition 3 becomes -303. Of the four conditions
// only 3 has a text; for 0, 7 and 16 the message from before has to survive.
TEST(WebCamera, ACancelledSelectionStopsTheCameraAndAborts)
{
    struct Case {
        int condition;
        int code;
        const char *message;
    } const cases[] = {{0, -300, "from before"}, {3, -303, "No data source specified in TWAIN operation"},
                       {7, -307, "from before"}, {16, -316, "from before"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        Script script;
        script.Answers = {{"userSelect", Rc::Cancel}};
        script.Conditions = {{"userSelect", c.condition}};
        TWebCamera camera(ScriptedLoader(&script));
        camera.AlwaysSelectSource = true;
        camera.SourceName = QStringLiteral("Desk Camera");
        camera.ErrorMessage = QStringLiteral("from before");
        const CaptureRun run = takePicture(camera);
        EXPECT_TRUE(run.aborted);
        EXPECT_EQ(camera.ErrorCode, c.code);
        EXPECT_EQ(camera.ErrorMessage, QString::fromLatin1(c.message));
        // The manager was already open when the selection was cancelled, so the run is ended and
        // reported as stopped although it also aborts.
        EXPECT_EQ(run.stops, 1);
        EXPECT_FALSE(script.Calls.contains(QStringLiteral("openSource")));
        // A cancelled choice must not overwrite the stored name.
        EXPECT_EQ(camera.SourceName, QStringLiteral("Desk Camera"));
    }
}

TEST(WebCamera, ClosingTheManagerFailsQuietlyOnlyWithoutACondition)
{
    // A whole run whose manager reports a failed close: with condition 0 the
    // run still ends (-200, which callers never show); with a condition the
    // close aborts (-203 when the manager says no source was open).
    for (const int condition : {0, 3}) {
        SCOPED_TRACE(condition);
        Script script;
        script.Answers = {{"closeManager", Rc::Failure}};
        script.Conditions = {{"closeManager", condition}};
        TWebCamera camera(ScriptedLoader(&script));
        camera.SourceName = QStringLiteral("Desk Camera");
        const CaptureRun run = takePicture(camera);
        EXPECT_FALSE(run.aborted);
        EXPECT_EQ(camera.ErrorCode, -200 - condition);
        // Both codes of the loop, -200 and -203, count as quiet.
        EXPECT_TRUE(IsQuietCameraCode(camera.ErrorCode));
        // The picture is delivered before the manager is closed, so a failed close does not take
        // it away.
        EXPECT_EQ(run.ready, 1);
        EXPECT_EQ(run.stops, 1);  // the run ends even when the close aborted
    }
    // Quiet is not a whole range: -201 lies between the two quiet codes and must still be shown.
    for (const int code : {0, -1, -201, -300, -404})
        EXPECT_FALSE(IsQuietCameraCode(code)) << code;
}

TEST(WebCamera, ConditionTextsAndFailureCodes)
{
    // Condition 0, the gaps at 7 and 8, and numbers outside 1 to 15 have no text. Callers rely on
    // the empty result to leave the earlier message alone.
    for (const int none : {0, 7, 8, 16, 99, -1})
        EXPECT_FALSE(ConditionText(none).has_value()) << none;
    for (int code = 1; code <= 15; ++code) {
        if (code != 7 && code != 8) {
            EXPECT_TRUE(ConditionText(code).has_value()) << code;
        }
    }
    EXPECT_EQ(*ConditionText(1), QStringLiteral("TWAIN operation failed.  No reason returned by device"));
    EXPECT_EQ(*ConditionText(15), QStringLiteral("Specified capability has dependancy on other capability"));
    // The step gives the hundreds and the condition is added: 400 and 4 make -404, 1100 and 0 make
    // -1100.
    EXPECT_EQ(FailureCode(StepOpenSource, 4), -404);
    EXPECT_EQ(FailureCode(StepEndTransfer, 0), -1100);
}

// A separator is added only when the folder does not end in one already, and a trailing backslash
// counts as one. An empty folder falls back to the temporary folder.
TEST(WebCamera, TheBitmapGoesIntoTheExportFolder)
{
    TWebCamera camera;
    for (const auto &[folder, file] : std::initializer_list<std::pair<QString, QString>>{
             {"/data/export/", "/data/export/pennant.bmp"},
             {"/data/export", "/data/export/pennant.bmp"},
             {"C:\\Export\\", "C:\\Export\\pennant.bmp"},
             {"", QDir::tempPath() + "/pennant.bmp"}}) {
        // Copied into the function, because the camera keeps it after this turn of the loop is
        // over.
        camera.ExportFolder = [folder] { return folder; };
        EXPECT_EQ(camera.BitmapFile(), file) << folder.toStdString();
    }
}

// One camera goes through four runs in a row, so this also shows that an aborted or empty run
// leaves it fit for the next.
TEST(WebCamera, TheFileSourceWritesTheChosenPictureAsTheBitmap)
{
    QTemporaryDir dir;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString jpeg = dir.filePath(QStringLiteral("face.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    {
        // The inner block closes the file, so its contents are on disk before the camera reads it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    pennant::ui::ScriptedDialogs dialogs;
    pennant::ui::ScopedDialogs use(dialogs);
    TWebCamera camera;
    camera.ExportFolder = [&dir] { return dir.filePath(QStringLiteral("out")); };  // made when missing
    camera.AlwaysSelectSource = true;

    // The selection lists the one source; cancelling it aborts with -300.
    dialogs.answerCancel();
    CaptureRun run = takePicture(camera);
    EXPECT_TRUE(run.aborted);
    EXPECT_EQ(camera.ErrorCode, -300);

    // Chosen, then no file: the source closes without a picture.
    dialogs.answerChoice(0);
    dialogs.answerCancel();
    run = takePicture(camera);
    EXPECT_FALSE(run.aborted);
    EXPECT_EQ(camera.SourceName, FileSourceManager::SourceName);
    EXPECT_EQ(run.stops, 1);
    EXPECT_EQ(run.ready, 0);
    EXPECT_FALSE(QFile::exists(camera.BitmapFile()));

    // A file that is no picture is refused by the source.
    camera.AlwaysSelectSource = false;
    // Forgets the questions of the earlier runs. The source name was kept from the last run, so no
    // selection is shown and the two questions counted below are the one for the file and the
    // refusal.
    dialogs.clear();
    dialogs.answerText(broken);
    run = takePicture(camera);
    EXPECT_EQ(run.ready, 0);
    EXPECT_EQ(run.stops, 1);
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_TRUE(dialogs.asked().at(1).text.startsWith(QStringLiteral("Image file is corrupted.")));
    EXPECT_FALSE(QFile::exists(camera.BitmapFile()));

    // A picture: written as the bitmap and delivered.
    dialogs.answerText(jpeg);
    run = takePicture(camera);
    // The -300 of the first run must not linger after a run that succeeds.
    EXPECT_EQ(camera.ErrorCode, 0);
    EXPECT_EQ(run.ready, 1);
    EXPECT_EQ(run.target.size(), QSize(64, 48));
    QFile bmp(camera.BitmapFile());
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // A Windows bitmap begins with these two letters, so the JPEG was converted and not merely
    // copied under the new name.
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    EXPECT_FALSE(camera.libraryLoaded());
}

// A bitmap that cannot be written ends the run without a picture; the
// source's words are kept for the caller to raise for its window, and no box
// is shown on the way. The next run that writes forgets them.
TEST(WebCamera, ABitmapThatCannotBeWrittenIsHandedToTheCaller)
{
    QTemporaryDir dir;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString jpeg = dir.filePath(QStringLiteral("face.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    // An ordinary file in the place of a parent folder makes creating "blocker/out" fail whatever
    // rights the user running the test has.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file where the folder would go");
    }
    pennant::ui::ScriptedDialogs dialogs;
    pennant::ui::ScopedDialogs use(dialogs);
    TWebCamera camera;
    QString folder = blocker + QStringLiteral("/out");
    // Captured by reference, so that changing the variable further down redirects the same camera
    // to a folder that can be made.
    camera.ExportFolder = [&folder] { return folder; };
    // Naming the source beforehand avoids the selection, so the one queued answer goes to the
    // question for the file.
    camera.SourceName = FileSourceManager::SourceName;

    dialogs.answerText(jpeg);
    CaptureRun run = takePicture(camera);
    EXPECT_FALSE(run.aborted);
    EXPECT_EQ(run.ready, 0);
    EXPECT_EQ(run.stops, 1);
    EXPECT_EQ(camera.TransferFailure, QStringLiteral("The picture could not be written to %1.")
                                          .arg(QDir::toNativeSeparators(camera.BitmapFile())));
    // The question for the file is itself among those asked, so the icons are checked instead of
    // expecting an empty list.
    for (const pennant::ui::Question &q : dialogs.asked())
        EXPECT_NE(q.icon, pennant::ui::Icon::Error) << q.text.toStdString();
    EXPECT_FALSE(camera.libraryLoaded());

    folder = dir.filePath(QStringLiteral("out"));
    dialogs.answerText(jpeg);
    run = takePicture(camera);
    EXPECT_EQ(run.ready, 1);
    EXPECT_TRUE(camera.TransferFailure.isEmpty());
}

// SANE's own "test" backend, the only one listed, gives pictures without hardware.
class SaneTestDevices : public ::testing::Test {
protected:
    SaneTestDevices() { camera.ExportFolder = [this] { return sane.path(); }; }
    // Members are built in this order and destroyed in reverse, so the camera goes first, while
    // the dialogs and the backend it uses still exist.
    pennant::test::SaneTestBackend sane;
    pennant::ui::ScriptedDialogs dialogs;
    pennant::ui::ScopedDialogs use{dialogs};
    TWebCamera camera{SaneSourceManagerLoader()};
};

TEST_F(SaneTestDevices, AChosenDeviceScansThePictureAndIsKeptForNextTime)
{
    // Only a probe: a machine without the library skips the test instead of failing it.
    if (!QLibrary(SaneLibraryName).load())
        GTEST_SKIP() << "SANE (libsane1) is not installed";
    camera.AlwaysSelectSource = true;
    // The choice offers the picture file first, then the devices by vendor, model and name.
    dialogs.answerChoice(1);
    CaptureRun run = takePicture(camera);
    ASSERT_FALSE(run.aborted) << camera.ErrorCode << " " << camera.ErrorMessage.toStdString();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).items.value(0), FileSourceManager::SourceName);
    EXPECT_TRUE(dialogs.asked().at(0).items.value(1).endsWith(QStringLiteral("(test:0)")))
        << dialogs.asked().at(0).items.join(QStringLiteral(" | ")).toStdString();
    // Just the device name is stored, not the longer label shown in the list, because the name is
    // what later runs look the device up by.
    EXPECT_EQ(camera.SourceName, QStringLiteral("test:0"));
    EXPECT_EQ(camera.ErrorCode, 0);
    EXPECT_EQ(run.ready, 1);
    EXPECT_EQ(run.stops, 1);
    EXPECT_EQ(run.target.size(), QSize(157, 196));
    // The colour pattern: several colours, not one all over.
    QSet<QRgb> colours;
    // Every seventh pixel is enough: 28 rows of 23 pixels in a picture of 157 by 196.
    for (int y = 0; y < run.target.height(); y += 7)
        for (int x = 0; x < run.target.width(); x += 7)
            colours.insert(run.target.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    EXPECT_EQ(QImage(camera.BitmapFile()).size(), run.target.size());

    // Without "always select source" the device of that name is used, nobody asked.
    camera.AlwaysSelectSource = false;
    camera.SourceName = QStringLiteral("test:1");
    dialogs.clear();
    // Removes the first scan's bitmap, so that finding the file afterwards proves the second run
    // wrote it.
    QFile::remove(camera.BitmapFile());
    run = takePicture(camera);
    EXPECT_FALSE(run.aborted);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(run.ready, 1);
    EXPECT_TRUE(QFile::exists(camera.BitmapFile()));

    // A device no longer there: the choice is offered; cancelled, -300 and the text from before.
    camera.SourceName = QStringLiteral("test:9");
    camera.ErrorMessage = QStringLiteral("from before");
    dialogs.answerCancel();
    run = takePicture(camera);
    EXPECT_TRUE(run.aborted);
    EXPECT_EQ(camera.ErrorCode, -300);
    EXPECT_EQ(camera.ErrorMessage, QStringLiteral("from before"));
    EXPECT_FALSE(camera.libraryLoaded());
}

TEST_F(SaneTestDevices, WithoutTheLibraryNothingElseIsCalled)
{
    // A camera of its own with a library name that does not exist, so this needs no SANE and no
    // skip. The message names the library that was asked for.
    TWebCamera missing(SaneSourceManagerLoader(QStringLiteral("libsane-not-installed.so.1")));
    const CaptureRun run = takePicture(missing);
    EXPECT_TRUE(run.aborted);
    EXPECT_EQ(missing.ErrorCode, -1);
    EXPECT_EQ(missing.ErrorMessage, QStringLiteral("Cannot locate libsane-not-installed.so.1"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(run.stops, 0);
}
