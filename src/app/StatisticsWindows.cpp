// The statistics windows in the program (see StatisticsWindows.h).
#include "app/StatisticsWindows.h"

#include "app/MainCommands.h"

#include "app/LadderViewWindows.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "ladders/LadderOuterWindows.h"
#include "ladders/StatsModule.h"
#include "ladders/StatsViewActions.h"
#include "ladders/forms/CareerStatsForms.h"
#include "shell/forms/FormCommon.h"
#include "ladders/forms/StatsProfileForms.h"
#include "ladders/forms/ViewStatsForm.h"
#include "members/forms/MemberForm.h"
#include "results/forms/EditStatsForm.h"

#include <QApplication>

namespace pennant {

namespace {

// The windows of other parts of the program the ladder and statistics windows open.
struct ProgramLadderWindows final : LadderOuterWindows
{
    void showMember(int playerId) override
    {
        if (playerId > 0)
            ShowMemberForm(playerId);
    }
    bool editActiveStats(int compId, int kind, const QString &compName) override
    {
        return results::TEditStatsForm::EditActiveStats(MaindataModule().MainFIBDatabase, compId, kind, compName,
                                                        QApplication::activeWindow());
    }
};

} // namespace

void InstallStatisticsWindows()
{
    MainCommands().SetHandler(MainCommand::ConfigureStatsProfiles1Click, [] {
        ShowStatsProfileAdmin(MaindataModule().MainFIBDatabase, true, QApplication::activeWindow());
    });
    MainCommands().SetHandler(MainCommand::CareerStatsConfig1Click, [] {
        OpenCareerStatsSetup(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    });
    MainCommands().SetHandler(MainCommand::AggregateCareerStatistics1Click, [] {
        TViewCareerStats form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
        form.exec();
    });
    // "View/Edit Player Details" of the statistics and career views, the
    // active statistics editor of "Edit Stats" and the ladder design's ladder.
    static ProgramLadderWindows ladderWindows;
    InstallLadderOuterWindows(&ladderWindows);
}

} // namespace pennant
