#include "app/OrganisationWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "core/MaindataModule.h"
#include "organisation/forms/ChangePasswordForm.h"
#include "organisation/forms/LevelsForms.h"
#include "organisation/forms/SeasonForms.h"
#include "organisation/forms/SportForms.h"
#include "organisation/forms/UsersForms.h"

namespace pennant {

void InstallOrganisationWindows(TPennantryMainForm &mainForm)
{
    using namespace organisation;
    TMainCommands &commands = MainCommands();
    commands.SetHandler(QStringLiteral("Sports1Click"), [] {
        TEditSportForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
    mainForm.SetSingleWindow(QStringLiteral("UserAdministration1Click"), [](QWidget *owner) -> QWidget * {
        return new TEditUserForm(MaindataModule().MainFIBDatabase, owner);
    });
    mainForm.SetSingleWindow(QStringLiteral("SecurityLevelAdministration1Click"),
                             [](QWidget *owner) -> QWidget * { return new TEditLevelsForm(owner); });
    commands.SetHandler(QStringLiteral("ChangePassword1Click"), [] {
        TChangePasswordForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
    commands.SetHandler(QStringLiteral("SeasonsClick"), [] {
        TEditSeasonsForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
    commands.SetHandler(QStringLiteral("AgeGroupsOnline1Click"), [] {
        TEditAgeGroupsForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
}

} // namespace pennant
