/*
 * Tests the built Renewly program as a separate process, and its form inside this one. The program
 * is only started without usable arguments, where it must end by itself. The form gets the same
 * seven arguments as the program, with scripted prompts in place of message boxes, and an event
 * loop must run before its timer can drive the update.
 */
#include "UpdaterFixture.h"
#include "updater/forms/StartwellForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include "BuildPaths.h"

using namespace pennant::updater;
using namespace pennant::testing;

TEST(RenewlyProgram, WithoutArgumentsItEndsAtOnceAndStartsNothing)
{
    QProcess renewly;
    renewly.start(QStringLiteral(PENNANT_BIN_DIR "/Renewly"), {});
    ASSERT_TRUE(renewly.waitForFinished(60000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(renewly.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(renewly.exitCode(), 0);
    EXPECT_TRUE(renewly.readAllStandardError().isEmpty());

    // empty arguments are no arguments
    renewly.start(QStringLiteral(PENNANT_BIN_DIR "/Renewly"), {"", ""});
    ASSERT_TRUE(renewly.waitForFinished(60000));
    EXPECT_EQ(renewly.exitCode(), 0);
}

namespace {

// Runs a local event loop until the form finishes or 60 seconds pass. Both end the loop in the
// same way, so the form's result and visibility tell success from a timeout. Call it before the
// form has finished, or the signal is missed and the full minute goes by.
bool waitForFinished(QDialog &form)
{
    QEventLoop loop;
    QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return form.result() == QDialog::Accepted && form.isHidden();
}

} // namespace

TEST(StartwellForm, RunsTheUpdateFromItsTimerAndCloses)
{
    QTemporaryDir dir;
    const QString app = dir.path() + "/app/";
    QDir().mkpath(app);
    writeFile(app + "pennantIB", "old");
    makeZip(dir.path() + "/a.zip", {{"pennantIB", "new"}});
    const QString program = makeRecorder(dir.path());

    ScriptedPrompts prompts;
    StartwellForm form({"999999999", dir.path() + "/a.zip", app, "Pennantry", "None", program, "ES"}, dir.path(), &prompts);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Pennantry updater");
    EXPECT_TRUE(form.showsBuiltInPicture());
    ASSERT_TRUE(waitForFinished(form));
    EXPECT_EQ(form.statusText(), "Upgrading Pennantry");
    EXPECT_EQ(form.run()->outcome(), UpdaterRun::Outcome::Restarted);
    EXPECT_EQ(readFile(app + "pennantIB"), "new");
    EXPECT_EQ(recorded(dir.path()), "count=1\narg=ES\n");
}

TEST(StartwellForm, ShowsThePictureFileWhenItLoads)
{
    QTemporaryDir dir;
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.path() + "/logo.png"));
    writeFile(dir.path() + "/broken.png", "not a picture");
    ScriptedPrompts prompts;
    struct Case
    {
        QString picture;
        bool builtIn;
    } cases[] = {{dir.path() + "/logo.png", false}, {dir.path() + "/broken.png", true}, {"None", true}, {dir.path() + "/none.png", true}};
    for (const Case &c : cases) {
        // The archive does not exist, which does not matter here: the test runs no event loop of
        // its own between show() and close(), and only the choice of picture is checked.
        StartwellForm form({"999999999", dir.path() + "/none.zip", dir.path() + "/", "X", c.picture, "", ""}, dir.path(), &prompts);
        form.show();
        EXPECT_EQ(form.showsBuiltInPicture(), c.builtIn) << c.picture.toStdString();
        form.close();
    }
}
