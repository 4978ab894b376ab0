// The program-wide state a run starts with, the pictures of the customer
// edition, and the splash screen.

#include "ScratchSettings.h"

#include "core/GlobalState.h"
#include "app/SplashScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::test;

namespace {

// Puts the shared state back to its defaults on entry and again on scope exit. A test that
// declares it first sees nothing an earlier test left behind and passes none of its own edits on,
// even when an ASSERT returns early.
struct FreshGlobals {
    FreshGlobals() { Globals() = TGlobalState{}; }
    ~FreshGlobals() { Globals() = TGlobalState{}; }
};

TEST(ProgramStart, StateTheRunStartsWith)
{
    // A fresh local object rather than Globals(), so the result does not depend on which tests ran
    // before.
    const TGlobalState g;
    // The edition may add, edit and delete members and clubs, but not delete
    // seasons or age groups.
    for (const TClientRights &r : {g.ClientMemberRights, g.ClientClubRights})
        EXPECT_TRUE(r.CanAdd && r.CanEdit && r.CanDelete);
    for (const TClientRights &r : {g.ClientSeasonRights, g.ClientAgeGroupRights})
        EXPECT_TRUE(r.CanAdd && r.CanEdit && !r.CanDelete);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(g.CustomIDs[n].Number, n);
        EXPECT_TRUE(g.CustomIDs[n].Name.isEmpty());
        EXPECT_FALSE(g.CustomIDs[n].Visible);
        EXPECT_TRUE(g.CustomIDs[n].ReadOnly);
    }
    EXPECT_EQ(g.SyncProfileRecord.AttachFileName, "membersync.txt");
    EXPECT_TRUE(g.Idctrl.UseUmpirePayments);
    EXPECT_EQ(g.Idctrl.UseClearances, 0);
    EXPECT_EQ(g.FirstLevelPoolGroupNo, 101);
    EXPECT_EQ(FinalsActionCaptions().size(), 8);
    EXPECT_EQ(FinalsActionCaptions().at(4), "Draw up the finals fixture");
}

TEST(ProgramStart, ClientLogoPathByKind)
{
    FreshGlobals fresh;
    TClientLogo &logo = Globals().ClientLogo;
    // The values go in by member order, which is not the order of the kinds: kind 0 fetches the
    // fifth name, "splash.png", and kind 4 the first, "manager.png".
    logo = {"manager.png", "nav.png", "wait.png", "about.png", "splash.png", "logo1.png", "logo2.png", "icon.ico"};
    const char *expected[] = {"splash.png", "nav.png", "about.png", "wait.png", "manager.png", "logo1.png", "logo2.png"};
    for (int kind = 0; kind <= 6; ++kind)
        EXPECT_EQ(ClientLogoPath(kind, "/opt/prog"), QString("/opt/prog/") + expected[kind]) << kind;
    // Kind 7 does not reach "icon.ico"; past the last picture the path is empty.
    EXPECT_TRUE(ClientLogoPath(7, "/opt/prog").isEmpty());
    logo.Wait.clear();
    EXPECT_TRUE(ClientLogoPath(3, "/opt/prog").isEmpty()); // not named: no path, not the folder
}

// One row of input and outcome: image1, image2 and label say whether NormalPicture, BetaPicture
// and LabelBeta are to be shown.
struct SplashCase {
    const char *clientId;
    bool beta;
    bool image1, image2, label;
};

TEST(ProgramStart, SplashPicturesAndBetaLabel)
{
    FreshGlobals fresh;
    const SplashCase cases[] = {
        {"", false, true, false, false},
        {"", true, false, true, false},       // the beta picture, no label
        {"0003", true, true, false, true},    // the normal picture and the red label
        {"0003", false, true, false, false},
        {"0007", true, false, true, false},
    };
    for (const SplashCase &c : cases) {
        // Set before the splash is built, because the pictures are checked straight after
        // construction with no further call.
        Globals().ClientID = QString::fromLatin1(c.clientId);
        TSplashScreen splash(c.beta);
        const QString what = QStringLiteral("client '%1' beta %2").arg(c.clientId).arg(c.beta);
        EXPECT_EQ(splash.size(), QSize(402, 252));
        // A child of a window not yet shown is never visible, so isVisible() would be false for
        // both pictures. isHidden() tells whether the widget itself was hidden.
        EXPECT_EQ(!splash.NormalPicture->isHidden(), c.image1) << what.toStdString();
        EXPECT_EQ(!splash.BetaPicture->isHidden(), c.image2) << what.toStdString();
        EXPECT_EQ(!splash.LabelBeta->isHidden(), c.label) << what.toStdString();
        if (c.label) {
            EXPECT_EQ(splash.LabelBeta->text(), "Beta Version");
            EXPECT_EQ(splash.LabelBeta->pos(), QPoint(125, 200));
        }
        // The splash closes itself when its timer runs out.
        EXPECT_TRUE(splash.CloseTimer.isActive());
        EXPECT_EQ(splash.CloseTimer.interval(), 5000);
        splash.show();
        // Restarting with 0 replaces the 5000 ms wait, so the timeout is due at the next pass of
        // the event loop.
        splash.CloseTimer.start(0);
        // The number of passes is bounded: a splash that stays open fails the check below instead
        // of hanging the run.
        for (int i = 0; i < 200 && splash.isVisible(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.CloseTimer.isActive());
    }
}

TEST(ProgramStart, SplashShowsTheEditionsPictureOnlyWithAClientConfiguration)
{
    FreshGlobals fresh;
    ScratchSettings settings;
    // The unusual size of 40 by 20 identifies this picture when the pixmap is measured below.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(settings.path("program/edition.png")));
    Globals().ClientLogo.Splash = "edition.png";
    {
        // Each change of the state gets a new splash, as the pixmap is examined right after
        // construction.
        TSplashScreen splash(false);
        EXPECT_TRUE(splash.NormalPicture->pixmap().isNull()); // no configuration in use
    }
    Globals().ClientConfigPath = settings.path("program/client.cfg");
    {
        TSplashScreen splash(false);
        EXPECT_EQ(splash.NormalPicture->pixmap().size(), QSize(40, 20));
    }
    // The configuration stays in use here, so the empty pixmap comes from the file that does not
    // exist.
    Globals().ClientLogo.Splash = "missing.png";
    {
        TSplashScreen splash(false);
        EXPECT_TRUE(splash.NormalPicture->pixmap().isNull());
    }
}

} // namespace
