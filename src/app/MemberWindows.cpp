#include "app/MemberWindows.h"

#include "app/OpeningHooks.h"
#include "core/UserRights.h"
#include "members/MemberServices.h"
#include "members/MemberWaitWindow.h"
#include "shell/forms/WaitForm.h"

#include <memory>

namespace pennant {

void InstallMemberWindows()
{
    SetMemberWaitWindowFactory([]() -> std::unique_ptr<WaitProgress> {
        auto window = std::make_unique<TWaitForm>();
        window->showNow();
        return window;
    });
}

void InstallMemberOpeningHooks(OpeningHooks &hooks)
{
    hooks.expireOfficials = [](db::Connection &conn) { ExpireOfficialsAndAccreditations(conn, UserRights()); };
}

} // namespace pennant
