/*
 * Holds the single MailOuterWindows the program installs, so that mail windows reach it through
 * MailOuter without being handed it.
 */
#include "mail/forms/MailOuterWindows.h"

#include "core/InstalledOnce.h"

namespace pennant::mail {

namespace {

TInstalledOnce<MailOuterWindows> installed("the mail windows' outer windows");

} // namespace

MailOuterWindows *InstallMailOuterWindows(MailOuterWindows *windows)
{
    return installed.install(windows);
}

MailOuterWindows &MailOuter()
{
    return installed.get();
}

} // namespace pennant::mail
