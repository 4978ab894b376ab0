/*
 * Connects the main window's organisation commands to the windows that carry them out. Installing
 * opens nothing: each handler creates or opens its window when its command runs. Sports and the
 * password change are modal dialogs, the user and security level lists go through the main form's
 * single-window mechanism, and the rest call opening functions of the organisation forms.
 */
#include "app/OrganisationWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "core/MaindataModule.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"
#include "organisation/forms/ChangePasswordForm.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/GradesForm.h"
#include "organisation/forms/LevelsForms.h"
#include "organisation/forms/PostcodeForms.h"
#include "organisation/forms/SeasonForms.h"
#include "organisation/forms/SportForms.h"
#include "organisation/forms/UsersForms.h"

namespace pennant {

void InstallOrganisationWindows(TPennantryMainForm &mainForm)
{
    using namespace organisation;
    TMainCommands &commands = MainCommands();
    // The dialog lives on the stack: exec() blocks until the user closes it, and the form is
    // destroyed as the handler returns. The database is looked up inside the handler, so it is the
    // one current at the time of the command.
    commands.SetHandler(MainCommand::Sports1Click, [] {
        TEditSportForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
    // Registers a factory rather than a window. The form is made on the heap because it outlives
    // the call, and it is given the owner it receives.
    mainForm.SetSingleWindow(MainCommand::UserAdministration1Click, [](QWidget *owner) -> QWidget * {
        return new TEditUserForm(MaindataModule().MainFIBDatabase, owner);
    });
    mainForm.SetSingleWindow(MainCommand::SecurityLevelAdministration1Click,
                             [](QWidget *owner) -> QWidget * { return new TEditLevelsForm(owner); });
    commands.SetHandler(MainCommand::ChangePassword1Click, [] {
        TChangePasswordForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
    commands.SetHandler(MainCommand::SeasonsClick, [] { OpenSeasons(MaindataModule().MainFIBDatabase); });
    commands.SetHandler(MainCommand::AgeGroupsOnline1Click, [] { OpenAgeGroups(MaindataModule().MainFIBDatabase); });
    commands.SetHandler(MainCommand::Codes1Click, [] {
        // Only the code type is set, to the list of code types; the request's other fields keep
        // their defaults.
        EditCodesRequest request;
        request.CodeType = CodeTypeList;
        ShowCodesWindow(MaindataModule().MainFIBDatabase, request);
    });
    commands.SetHandler(MainCommand::PostalCodeAdministration1Click, [] {
        OpenPostalCodes(MaindataModule().MainFIBDatabase);
    });
}

} // namespace pennant
