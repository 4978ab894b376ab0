// The Navigation Centre: its buttons run the main commands (rights first),
// the remembered tab, closing the database, and the association's logo.

#include "StartupFixture.h"

#include "app/MainForm.h"
#include "app/NavCentreForm.h"
#include "app/UploadImportCommands.h"

#include <platform/sys/Desktop.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>

using namespace pennant;
using namespace pennant::test;

namespace {

class NavCentre : public StartupTest {
protected:
    NavCentre()
    {
        previousOpener = sys::setUrlOpener([this](const QUrl &u) {
            opened << u.toString();
            return true;
        });
    }
    ~NavCentre() override
    {
        sys::setUrlOpener(previousOpener);
        DisplayLogoMode() = 1;
        UserRights().Clear();
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t;
    }
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    sys::UrlOpener previousOpener;
    QStringList opened;
};

TEST_F(NavCentre, ExitRemembersTheTabTheCloseBoxDoesNot)
{
    Globals().CurrentLocationDescription = "Club Data";
    TNavCentreForm nav;
    nav.cxPCNavCentre->setCurrentIndex(3);
    dialogs.answer(ui::Button::No);
    EXPECT_FALSE(nav.clickButton("Exit"));
    EXPECT_EQ(texts(), QStringList({"Close the Club Data database now?"}));
    EXPECT_EQ(TNavCentreForm::LoadLastNavTab(), 3);

    nav.cxPCNavCentre->setCurrentIndex(1);
    int closed = 0;
    QObject::connect(&nav, &TNavCentreForm::databaseClosed, [&] { ++closed; });
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(nav.close());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(TNavCentreForm::LoadLastNavTab(), 3);
}

TEST_F(NavCentre, UploadPromptCancelKeepsTheDatabaseOpen)
{
    WriteSetting("Upload Prompt", 1, "I", true, ProductKey);
    TNavCentreForm nav;
    // The upload question comes first.
    dialogs.answer(ui::Button::Cancel);
    EXPECT_FALSE(nav.CloseDatabase(false));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().title, "Upload to Kestrelby?");
    EXPECT_EQ(dialogs.asked().first().text, "Do you want to update your Kestrelby website now?");
}

TEST_F(NavCentre, ButtonsRunTheirCommandsWithTheirRights)
{
    auto main = std::make_unique<TPennantryMainForm>(module, OpeningHooks{});
    auto *nav = new TNavCentreForm;
    main->mdiArea()->addSubWindow(nav);
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('F')));
    // Uploader configuration and reports need their rights.
    nav->cxPCNavCentre->setCurrentIndex(0);
    EXPECT_FALSE(nav->clickButton("Uploader Configuration"));
    EXPECT_FALSE(nav->clickButton("Reports"));
    EXPECT_EQ(texts().size(), 2);
    for (const QString &t : texts())
        EXPECT_TRUE(t.startsWith("You do not have access rights to this area")) << t.toStdString();
    // Statistics without its right asks nothing.
    dialogs.clear();
    nav->cxPCNavCentre->setCurrentIndex(3);
    nav->clickButton("Statistics");
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().kind, ui::Question::Kind::Message);

    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    // Members and match officials open the same list in two modes.
    main->MatchOfficialMode = false;
    dialogs.clear();
    nav->clickButton("Match Official Maintenance");
    EXPECT_TRUE(main->MatchOfficialMode);
    nav->cxPCNavCentre->setCurrentIndex(1);
    nav->clickButton("Members");
    EXPECT_FALSE(main->MatchOfficialMode);
    EXPECT_EQ(texts(), QStringList({"The Members window is not available yet.", "The Members window is not available yet."}));
    // Voting cancelled at the second question opens nothing.
    dialogs.clear();
    nav->cxPCNavCentre->setCurrentIndex(3);
    dialogs.answerChoice(1).answerCancel();
    nav->clickButton("Voting");
    EXPECT_EQ(dialogs.asked().size(), 2);
    // Sponsor vote tally.
    dialogs.clear();
    dialogs.answerChoice(1).answerChoice(1);
    nav->clickButton("Voting");
    EXPECT_EQ(texts().last(), "The View Sponsor Vote Tally window is not available yet.");
    // Help opens the help centre's page.
    nav->clickButton("Help");
    EXPECT_EQ(opened, QStringList({NavHelpAddress}));
}

TEST_F(NavCentre, EveryTabShowsItsWholeCaption)
{
    TNavCentreForm nav;
    nav.show();
    QCoreApplication::processEvents();
    QTabBar *bar = nav.cxPCNavCentre->tabBar();
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
    int total = 0;
    for (int i = 0; i < bar->count(); ++i) {
        const QString caption = bar->tabText(i);
        // A two-word caption may take two lines; each line fits its tab.
        for (const QString &line : caption.split(QLatin1Char('\n')))
            EXPECT_LT(bar->fontMetrics().horizontalAdvance(line), bar->tabRect(i).width()) << caption.toStdString();
        total += bar->tabRect(i).width();
    }
    const QStringList words{"Configuration", "Membership", "Competitions", "Daily Admin", "Season Rollover"};
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_EQ(bar->tabText(i).replace(QLatin1Char('\n'), QLatin1Char(' ')), words.at(i));
    // All five side by side, inside the tab area: nothing is hidden behind scroll buttons.
    EXPECT_LE(total, nav.tabAreaWidth());
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), nav.cxPCNavCentre->width());
}

// The credit line stands at the foot of the tab shown, from the first showing on.
TEST_F(NavCentre, TheCreditLineFollowsTheTabShown)
{
    TNavCentreForm nav;
    nav.show();
    QCoreApplication::processEvents();
    auto *credit = nav.findChild<QLabel *>(QStringLiteral("CreditLine"));
    ASSERT_NE(credit, nullptr);
    const auto atTheFoot = [&] {
        QWidget *page = nav.cxPCNavCentre->currentWidget();
        const int i = nav.cxPCNavCentre->currentIndex();
        EXPECT_EQ(credit->parentWidget(), page) << i;
        EXPECT_TRUE(credit->isVisible()) << i;
        EXPECT_TRUE(page->rect().contains(credit->geometry())) << i;
        EXPECT_GT(credit->geometry().top(), page->height() / 2) << i;
    };
    atTheFoot(); // the tab it opened on
    for (int i = 0; i < nav.cxPCNavCentre->count(); ++i) {
        nav.cxPCNavCentre->setCurrentIndex(i);
        atTheFoot();
    }
}

// A caption broken onto two lines makes its tab two lines high, and the page
// starts below the taller tabs: no line is cut off at the tab's edge.
TEST_F(NavCentre, ATwoLineCaptionHasTheHeightOfTwoLines)
{
    TNavCentreForm nav;
    QTabBar *bar = nav.cxPCNavCentre->tabBar();
    QFont large = bar->font();
    large.setPointSizeF(large.pointSizeF() * 1.5); // too wide for one line each
    bar->setFont(large);
    nav.show();
    QCoreApplication::processEvents();
    int broken = 0;
    for (int i = 0; i < bar->count(); ++i) {
        const int lines = int(bar->tabText(i).count(QLatin1Char('\n'))) + 1;
        broken += lines > 1;
        EXPECT_GE(bar->tabRect(i).height(), lines * bar->fontMetrics().lineSpacing()) << bar->tabText(i).toStdString();
    }
    EXPECT_GT(broken, 0);
    EXPECT_GE(nav.cxPCNavCentre->currentWidget()->mapTo(nav.cxPCNavCentre, QPoint(0, 0)).y(), bar->geometry().bottom());
}

TEST_F(NavCentre, StatusBarPanelsAreWideEnoughForTheirText)
{
    // The language panel with the longest names the interface languages have,
    // and the user's panel of a signed-in user.
    UserRights().UserID = QStringLiteral("association-secretary");
    for (const char *language : {"EN", "FR", "ES"}) {
        Globals().InterfaceLanguage = QString::fromLatin1(language);
        TPennantryMainForm w(module, OpeningHooks{});
        w.resize(1366, 768);
        w.UpdateStatusBar();
        w.show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(w.statusPanel(3)->text().isEmpty());
        ASSERT_FALSE(w.statusPanel(1)->text().isEmpty());
        for (int i = 1; i < 5; ++i) {
            QLabel *panel = w.statusPanel(i);
            EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
                << language << " panel " << i << ": " << panel->text().toStdString();
        }
    }
    Globals().InterfaceLanguage = QStringLiteral("EN");
}

TEST_F(NavCentre, TheLogoOfTheSettingsRowFollowsTheDisplayMode)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    exec("update IDCtrl set Logo=:L1, Logo2=:L2", {{"L1", png(300, 100)}, {"L2", png(50, 100)}});
    release();
    module.MainFIBDatabase.open(database.params());
    TNavCentreForm nav;
    nav.FormActivate();
    ASSERT_FALSE(nav.AssociationLogo->pixmap().isNull());
    EXPECT_EQ(nav.AssociationLogo->pixmap().size(), QSize(150, 50)); // fitted into 150 x 120
    EXPECT_EQ(nav.LogoFrame->size(), QSize(152, 52));
    DisplayLogoMode() = 2;
    nav.FormActivate();
    EXPECT_EQ(nav.AssociationLogo->pixmap().size(), QSize(60, 120));
    module.MainFIBDatabase.close();
    nav.FormActivate(); // no database: nothing changes
    EXPECT_EQ(nav.AssociationLogo->pixmap().size(), QSize(60, 120));
}

} // namespace
