// "Make a Playtrace export file" of the match picker, as the program installs
// it, offscreen: one file per selected match, the loop stopped at a match
// without venue.

#include "PickerSelection.h"
#include "PlaytraceFixture.h"

#include "app/ResultWindows.h"
#include "results/ResultOuterWindows.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "results/forms/PickMatchForm.h"
#include "sync/PlaytraceGame.h"

#include <platform/dialogs/ScriptedDialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QTableView>

namespace pennant::testing {
namespace {

class PlaytracePickerTest : public PlaytraceTest
{
protected:
    PlaytracePickerTest()
    {
        module.MainFIBDatabase.open(database.params());
        previousDialogs = ui::setDialogs(&script);
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        before = results::InstallResultOuterWindows(&AppResultWindows());
    }
    ~PlaytracePickerTest() override
    {
        results::InstallResultOuterWindows(before);
        ui::setDialogs(previousDialogs);
        UserRights().Clear();
    }

    // The picker of the competition's whole draw (its matches moved into
    // the competition's own level, which the picker opens on).
    std::unique_ptr<results::TPickMatchForm> picker()
    {
        exec("update Matches set GroupNo=-1 where Comp_ID=500");
        auto form = std::make_unique<results::TPickMatchForm>(module.MainFIBDatabase);
        form->CompID = CompID;
        form->showAllCheck()->setChecked(true);
        form->FormShow();
        return form;
    }

    QStringList files() const { return QDir(exportFolder.path()).entryList(QDir::Files, QDir::Name); }

    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    ui::ScriptedDialogs script;
    ui::Dialogs *previousDialogs = nullptr;
    results::ResultOuterWindows *before = nullptr;
};

TEST_F(PlaytracePickerTest, TwoSelectedMatchesGiveTwoFilesAndAMatchWithoutVenueStopsTheLoop)
{
    auto form = picker();
    selectMatches(*form, {MatchID, 1235});
    script.answer(ui::Button::Yes, "Make Playtrace export files from the 2 selected file(s)");
    form->MakeaPlaytraceexportfile1Click();
    EXPECT_EQ((QStringList{"ptxg1234.xml", "ptxg1235.xml"}), files());
    EXPECT_EQ("Playtrace export completed", script.asked().last().text);
    QFile::remove(exportFolder.filePath("ptxg1234.xml"));
    QFile::remove(exportFolder.filePath("ptxg1235.xml"));

    // The grid's rows come in its own order; the match without venue is
    // reached after 1234 (same day, earlier in the grid) and stops the loop.
    exec("update Matches set Ground_ID=null where Match_ID=1236");
    form->LoadMatches();
    selectMatches(*form, {MatchID, 1236, 1238});
    script.clear();
    script.answer(ui::Button::Yes, "Make Playtrace export files from the 3 selected file(s)");
    form->MakeaPlaytraceexportfile1Click();
    EXPECT_EQ(QStringList{"ptxg1234.xml"}, files());
    EXPECT_EQ(QString::fromUtf8("The game between \u0414\u0438\u043d\u0430\u043c\u043e and Eastern Rams has no valid "
                                "venue, no export file can be created until a venue is assigned"),
              script.asked().last().text);
}

TEST_F(PlaytracePickerTest, AFailedExportEndsTheLoopWithItsReason)
{
    exec("update Grounds set ParentID=null where Ground_ID=71");
    auto form = picker();
    selectMatches(*form, {MatchID});
    script.answer(ui::Button::Yes);
    try {
        form->MakeaPlaytraceexportfile1Click();
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().contains("1234")) << e.message().toStdString();
    }
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
} // namespace pennant::testing
