#include "app/ClearanceWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/MemberWindows.h"
#include "core/MaindataModule.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/forms/ClearanceForm.h"
#include "members/forms/EditClearanceForm.h"

namespace pennant {

void InstallClearanceWindows(TPennantryMainForm &mainForm)
{
    mainForm.SetSingleWindow(QStringLiteral("OutwardClearances1Click"), [](QWidget *owner) -> QWidget * {
        MaindataModule().ClearanceTypeFilter = 6;
        return new members::TEditClearanceForm(MaindataModule().MainFIBDatabase, owner);
    });
    members::SetClearanceCommandRunner([](const QString &command) { MainCommands().Run(command); });
    // An approved clearance shows in the member lists open at once.
    members::SetClearanceMembersChanged(RefreshOpenMemberLists);
    // Clearance notices are written in the message editor: 1 sent, 6 kept unsent.
    members::SetClearanceMessageWindow([](const members::ClearanceMessage &m) {
        mail::TMessageEditorForm form;
        form.OpenFormWith(m.MessageID, m.To, m.Cc, QString(), m.Subject, m.Body, QString(), true, m.Sender,
                          QStringLiteral("MailBox"));
        return form.exec();
    });
}

} // namespace pennant
