#include "mail/forms/MailOuterWindows.h"

#include <stdexcept>

namespace pennant::mail {

namespace {
MailOuterWindows *installed = nullptr;
}

MailOuterWindows *InstallMailOuterWindows(MailOuterWindows *windows)
{
    MailOuterWindows *before = installed;
    installed = windows;
    return before;
}

MailOuterWindows &MailOuter()
{
    if (!installed)
        throw std::logic_error("the mail windows' outer windows are not installed");
    return *installed;
}

} // namespace pennant::mail
