#include "app/MailWindows.h"

#include "app/MainCommands.h"
#include "mail/forms/SMTPAuthenticationForm.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "maintenance/forms/WorkstationSettingsForm.h"

#include <QApplication>

namespace pennant {

void InstallMailWindows()
{
    MainCommands().SetHandler(QStringLiteral("WorkstationConfiguration1Click"), [] {
        mail::TWorkstationSetupForm form(QApplication::activeWindow());
        form.exec();
    });
    maintenance::SetSmtpAuthenticationOpener([] {
        mail::TSMTPAuthenticationForm form(QApplication::activeWindow());
        form.exec();
    });
}

} // namespace pennant
