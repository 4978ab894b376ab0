#include "app/MemberWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/OpeningHooks.h"
#include "core/UserRights.h"
#include "members/MemberOuterWindows.h"
#include "members/MemberServices.h"
#include "members/forms/EditMemberTypeForm.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListGrid.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/PostcodeForms.h"
#include "organisation/forms/TribunalForm.h"
#include "organisation/forms/UmpireInputPayments.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "platform/db/DbError.h"
#include "members/MemberLayouts.h"
#include "platform/db/Statements.h"

#include <memory>

namespace pennant {

namespace {

// What the member routines and windows open of the rest of the program.
class MemberWindowsOfTheProgram final : public MemberOuterWindows {
public:
    int editCodes(const EditCodesRequest &request) override
    {
        return organisation::ShowCodesWindow(MaindataModule().MainFIBDatabase, request);
    }
    // The address boxes of Member Details look a place up in the postal-code list.
    std::optional<PostcodePick> pickPostcode(const QString &suburb, const QString &, const QString &country) override
    {
        return organisation::TEditPostcodeForm::Pick(MaindataModule().MainFIBDatabase, suburb, country);
    }
    void addTribunalAppearance(int playerId) override
    {
        organisation::AddTribunalAppearance(MaindataModule().MainFIBDatabase, playerId);
    }
    // Member Details and the clearance windows run the main window's grade,
    // package, age-group, group, club and league commands.
    void runMainCommand(MainCommand command) override { MainCommands().Run(command); }
    // The positions of the Member Details window's role pages, in its transaction.
    MemberPositionResult editPosition(db::Transaction &tr, const MemberPositionRequest &request) override
    {
        return organisation::ShowMemberPositionWindow(tr, request);
    }
    bool editUmpirePayment(db::DataSet &payment) override
    {
        return organisation::TUmpireInputPayments::EditPayment(payment);
    }
    void editCustomFields(const QString &tableName) override
    {
        organisation::TEditCustomFieldsForm form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(tableName);
        form.exec();
    }
};

} // namespace

void InstallMemberWindows()
{
    static MemberWindowsOfTheProgram outerWindows;
    InstallMemberOuterWindows(&outerWindows);
    // "Membership Packages" (the command checks area 39 before it runs).
    MainCommands().SetHandler(MainCommand::MemberTypes1Click,
                              [] { OpenMembershipPackages(MaindataModule().MainFIBDatabase); });
}

void InstallMemberListWindow(TPennantryMainForm &mainForm)
{
    mainForm.SetSingleWindow(
        MainCommand::MemberAdminClick,
        [&mainForm](QWidget *owner) -> QWidget * {
            return new members::TEditPlayerForm(MaindataModule().MainFIBDatabase, mainForm.MatchOfficialMode, owner);
        },
        [](QWidget *window) {
            auto *list = qobject_cast<members::TEditPlayerForm *>(window);
            if (!list)
                return;
            list->FormShow();
            // "Use Default View" confirmed in this run: the preferred layout; else the user's own grid.
            if (Globals().MemberViewChoice == 0) {
                int layout = 0;
                // A layout that cannot be read is reported; the list stays as it opened.
                if (RunCommand(QStringLiteral("reading the preferred member list layout"), [&] {
                        layout = db::readOnly(MaindataModule().MainFIBDatabase, [](db::Transaction &tr) {
                            return members::PreferredMemberLayout(tr);
                        });
                    }))
                    list->ApplyLayout(layout);
            } else {
                list->listGrid().RestoreGridFromRegistry();
            }
        });
}

void InstallMemberOpeningHooks(OpeningHooks &hooks)
{
    hooks.expireOfficials = [](db::Connection &conn) {
        RunCommand(QStringLiteral("expiring officials and accreditations"),
                   [&] { ExpireOfficialsAndAccreditations(conn, UserRights()); });
    };
}

} // namespace pennant
