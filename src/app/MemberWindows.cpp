#include "app/MemberWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/OpeningHooks.h"
#include "core/UserRights.h"
#include "members/MemberServices.h"
#include "members/MemberWaitWindow.h"
#include "members/forms/EditMemberTypeForm.h"
#include "members/forms/MemberClubsForm.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberForm.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "organisation/forms/OfficialForm.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "platform/db/DbError.h"
#include "members/MemberLayouts.h"
#include "platform/db/Statements.h"
#include "shell/forms/WaitForm.h"

#include <QApplication>

#include <memory>

namespace pennant {

void InstallMemberWindows()
{
    SetMemberWaitWindowFactory([]() -> std::unique_ptr<WaitProgress> {
        auto window = std::make_unique<TWaitForm>();
        window->showNow();
        return window;
    });
    // The Member Details window runs the main window's grade, package and age-group commands.
    SetMemberWindowCommand([](const QString &name) { MainCommands().Run(name); });
    SetCustomFieldsWindow([](const QString &table) {
        organisation::TEditCustomFieldsForm form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(table);
        form.exec();
    });
    // "Add/Edit Clubs" of the Member Details window, in its transaction.
    SetMemberClubsWindow([](db::Transaction &tr, int playerId) {
        TMemberClubsForm form(tr);
        form.OpenMemberClubs(playerId);
        form.exec();
    });
    // The positions of the Member Details window's role pages, in its transaction.
    SetMemberPositionWindow(organisation::ShowMemberPositionWindow);
    // "Membership Packages" (the command checks area 39 before it runs).
    MainCommands().SetHandler(QStringLiteral("MemberTypes1Click"), [] {
        TEditMemberTypeForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
}

void InstallMemberListWindow(TPennantryMainForm &mainForm)
{
    mainForm.SetSingleWindow(
        QStringLiteral("MemberAdminClick"),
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
                list->RestoreGridFromRegistry();
            }
        });
}

void RefreshOpenMemberLists()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *list = qobject_cast<members::TEditPlayerForm *>(w))
            list->RefreshShownMembers();
}

void InstallMemberOpeningHooks(OpeningHooks &hooks)
{
    hooks.expireOfficials = [](db::Connection &conn) { ExpireOfficialsAndAccreditations(conn, UserRights()); };
}

} // namespace pennant
