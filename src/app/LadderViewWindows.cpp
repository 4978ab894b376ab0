#include "app/LadderViewWindows.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionWindowHooks.h"
#include "competitions/PickerActions.h"
#include "core/MaindataModule.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/EditLaddAdjForm2.h"
#include "ladders/forms/ViewNewLadders.h"

#include <QApplication>
#include <QDialog>

namespace pennant {

void InstallLadderViewWindows()
{
    using namespace competitions;
    MainCommands().SetHandler(QStringLiteral("LadderAdjustments1Click"), [] {
        TEditLaddAdjForm2 form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
        form.exec();
    });
    SetCompetitionWindow(QString::fromLatin1(windows::LadderView), [](const QVariantList &args) {
        TViewNewLadders form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
        form.CompID = args.value(0).toInt();
        form.exec();
        return true;
    });
    SetCompetitionWindow(QString::fromLatin1(windows::LadderAdjustments), [](const QVariantList &args) {
        TEditLaddAdjForm2 form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
        form.OpenForCompetition(args.value(0).toInt(), args.value(1).toInt());
        form.exec();
        return true;
    });
}

} // namespace pennant
