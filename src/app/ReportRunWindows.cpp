/*
 * Connects the report windows to the mail, member and date windows without the report code naming
 * them. Report code calls the ReportOuterWindows interface, and the adapter here passes each call
 * to the function that does the work. InstallReportRunWindows registers the single adapter and
 * also binds the Report Centre command to its form.
 */
#include "app/ReportRunWindows.h"

#include "app/MailWindows.h"
#include "app/MainCommands.h"
#include "core/KeyAllocation.h"
#include "fixtures/forms/Pickers.h"
#include "mail/MailTransports.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/forms/AddMemberWizardForm.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ReportOuterWindows.h"
#include "reports/forms/ReportsForm.h"

namespace pennant {

namespace {

// What the report windows have done by the mail and member windows.
struct ReportOuterWindowsOfProgram final : ReportOuterWindows
{
    void editNewMessage(QWidget *owner, int messageId, const QString &to, const QString &subject,
                        const QString &text, const QString &attachment) override
    {
        mail::TMessageEditorForm editor(owner);
        editor.OpenFormWith(messageId, to, QString(), QString(), subject, text, attachment, false, QString(),
                            QStringLiteral("MailBox"));
        // The editor is modal, so the calling report window continues after it has been closed,
        // whether or not a message was sent.
        editor.exec();
    }
    QString entityEmailAddress(int entityId, int entityKind) override
    {
        return mail::EntityEmailAddress(entityId, entityKind);
    }
    bool zipAttachmentFiles(const QString &fileMask, const QString &zipName) override
    {
        return mail::ZipAttachmentFiles(fileMask, QStringLiteral("New"), zipName);
    }
    int addMemberWithWizard() override { return AddMemberWithWizard(); }
    QDate pickDate(const QString &dateText, const QString &caption) override { return PickDate(dateText, caption); }
    void mailExport(const QString &to, const QString &subject, const QString &attachment) override
    {
        ComposeMessage(to, subject, {attachment});
    }
};

} // namespace

void InstallReportRunWindows()
{
    // Static because its address is kept beyond this call; a plain local would leave the report
    // windows with a dangling pointer.
    static ReportOuterWindowsOfProgram outerWindows;
    InstallReportOuterWindows(&outerWindows);
    MainCommands().SetHandler(MainCommand::btnReportCentreClick, [] {
        TReportsForm form;
        // Set before exec, which does not return until the form is closed.
        form.SetStartCategory(-3);
        form.exec();
    });
}

} // namespace pennant
