/*
 * Opens the mail windows and joins them to the rest of the program. InstallMailWindows ties three
 * main menu commands to their windows, sets up the shared capture object, and gives the mail
 * windows an object through which they open member, team, club and league windows or choose a
 * picture source. ComposeMessage and SelectPictureSource can also be called directly, and both run
 * modally or wait for the user before they return.
 */
#include "app/MailWindows.h"

#include "app/MainCommands.h"
#include "app/TeamWindows.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Pictures.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "mail/forms/CategoryForm.h"
#include "mail/forms/EditCategoryForm.h"
#include "mail/forms/GroupEmailForm.h"
#include "mail/forms/MailBoxForm.h"
#include "mail/forms/MailOuterWindows.h"
#include "mail/forms/MessageEditorForm.h"
#include "mail/MailingGroups.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "organisation/forms/ClubsForm.h"
#include "organisation/forms/LeaguesForms.h"
#include "platform/capture/SaneSource.h"
#include "platform/capture/forms/ScanForm.h"
#include "platform/capture/WebCamera.h"
#include "platform/dialogs/Dialogs.h"
#include "mail/forms/WorkstationSetupForm.h"

#include <QApplication>

namespace pennant {

void ComposeMessage(const QString &to, const QString &subject, const QStringList &attachments,
                    const QVariant &messageId)
{
    QVariant id = messageId;
    // A valid number from the caller is used as it stands and no new one is taken. Otherwise a
    // false result from RunCommand ends the call before an editor is made.
    if (!id.isValid() && !RunCommand([&] { id = NextTableID(QStringLiteral("Messages"), true); }))
        return;
    mail::TMessageEditorForm editor(QApplication::activeWindow());
    // The editor takes the attachments as one string with a line break between names: two files a
    // and b become "a", a line break, then "b". An empty list gives an empty string.
    editor.OpenFormWith(id.toInt(), to, QString(), QString(), subject, QString(), attachments.join(u'\n'), false,
                        QString(), QStringLiteral("MailBox"));
    editor.exec();
}

namespace {

// What the mail windows open of the other parts of the program.
struct MailOuterWindowsOfProgram final : mail::MailOuterWindows
{
    void editEntity(int type, int entityId, int compId) override
    {
        // Only the team window uses compId, and it takes the competition before the team. A type
        // not listed here opens nothing.
        switch (type) {
        case mail::Member: ShowMemberForm(entityId); break;
        case mail::Team: ShowTeamWindow(compId, entityId); break;
        case mail::Club: {
            organisation::TClubsForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
            form.OpenFormWith(entityId, QStringLiteral("Clubs"), 0);
            form.exec();
            break;
        }
        case mail::League: {
            organisation::TLeaguesForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
            form.OpenFormWith(entityId, QStringLiteral("League"));
            form.exec();
            break;
        }
        default: break;
        }
    }
    QString selectPictureSource() override { return SelectPictureSource(); }
};

} // namespace

void InstallMailWindows()
{
    MainCommands().SetHandler(MainCommand::WorkstationConfiguration1Click, [] {
        mail::OpenWorkstationSetup(QApplication::activeWindow());
    });
    // The mailing-list groups and the Email Centre.
    MainCommands().SetHandler(MainCommand::Categories1Click, [] {
        mail::OpenMailingGroups(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    });
    MainCommands().SetHandler(MainCommand::EmailMembersGroups1Click, [] {
        mail::TMailBoxForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.ShowFolder(QLatin1Char('O'), false);
        form.exec();
    });
    // The capture object writes its bitmap into the workstation's export folder.
    capture::WebCamera().ExportFolder = [] { return Globals().ExportFolder; };
    // Pictures come from the desktop's scanners and cameras (SANE) or a file.
    capture::WebCamera().SetLoader(capture::SaneSourceManagerLoader());
    // A scanner shows its settings before it scans, and its progress with Cancel.
    capture::setScanWindow(capture::ShowScanForm);
    // Static, because its address is handed over on the next line and used after this function has
    // returned.
    static MailOuterWindowsOfProgram mailWindows;
    mail::InstallMailOuterWindows(&mailWindows);
}

QString SelectPictureSource()
{
    capture::TWebCamera &camera = capture::WebCamera();
    // The capture object is shared, so handlers set by an earlier user are cleared before it
    // serves this selection.
    camera.OnPictureReady = nullptr;
    camera.OnCameraStop = nullptr;
    try {
        camera.InitForImage(QApplication::activeWindow(), nullptr);
        // Switched on just for the selection and put back both here and in the CameraAbort
        // handler, so that later users of the shared object do not inherit it.
        camera.AlwaysSelectSource = true;
        camera.SelectSource(true);
        camera.AlwaysSelectSource = false;
        // Taken before StopCamera, so the result does not depend on what stopping does to the
        // source.
        const QString name = camera.SourceName;
        camera.StopCamera();
        return name;
    } catch (const capture::CameraAbort &) {
        camera.AlwaysSelectSource = false;
        // An abort without a failure text ends quietly. The caller gets an empty name with or
        // without a message.
        if (const QString failure = CameraFailureText(); !failure.isEmpty())
            ShowErrorMessage(failure);
        return QString();
    }
}

} // namespace pennant
