// The statistics windows in the program (see StatisticsWindows.h).
#include "app/StatisticsWindows.h"

#include "app/MainCommands.h"

#include "core/MaindataModule.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/CareerStatsForms.h"
#include "ladders/forms/RoundStatsForms.h"
#include "ladders/forms/StatsProfileForms.h"
#include "ladders/forms/ViewStatsForm.h"

#include <QApplication>

namespace pennant {

void ShowStatsProfileAdmin(bool onlyCurrentSport)
{
    TEditStatsProfileForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    form.SetSportFilter(onlyCurrentSport, 0);
    form.exec();
}

bool ShowCompetitionStatsView(int mode, int compId)
{
    db::Connection &conn = MaindataModule().MainFIBDatabase;
    QWidget *parent = QApplication::activeWindow();
    switch (mode) {
    case 7:
    case 14: {
        TViewStatsForm form(conn, StatsModule(), parent);
        form.SetStatsKind(compId, mode == 7 ? QStringLiteral("Player") : QStringLiteral("Team"));
        form.exec();
        return true;
    }
    case 15: {
        TViewRoundStatsForm form(conn, parent);
        form.OpenForCompetition(compId);
        form.exec();
        return true;
    }
    case 17:
    case 18: {
        TViewVotingForm form(conn, parent);
        form.FTag = mode == 18 ? 1 : 0;
        form.CompID = compId;
        form.exec();
        return true;
    }
    default:
        return false;
    }
}

void InstallStatisticsWindows()
{
    MainCommands().SetHandler(QStringLiteral("ConfigureStatsProfiles1Click"), [] { ShowStatsProfileAdmin(true); });
    MainCommands().SetHandler(QStringLiteral("CareerStatsConfig1Click"), [] {
        TCareerStatsSetupForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.exec();
    });
    MainCommands().SetHandler(QStringLiteral("AggregateCareerStatistics1Click"), [] {
        TViewCareerStats form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
        form.exec();
    });
}

} // namespace pennant
