#include "app/MailWindows.h"

#include "app/MainCommands.h"
#include "core/GlobalState.h"
#include "core/Pictures.h"
#include "core/KeyAllocation.h"
#include "mail/forms/MessageEditorForm.h"
#include "platform/capture/WebCamera.h"
#include "platform/dialogs/Dialogs.h"
#include "mail/forms/SMTPAuthenticationForm.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "maintenance/forms/WorkstationSettingsForm.h"

#include <QApplication>

namespace pennant {

void ComposeMessage(const QString &to, const QString &subject, const QStringList &attachments,
                    const QVariant &messageId)
{
    const QVariant id = messageId.isValid() ? messageId : NextTableID(QStringLiteral("Messages"), true);
    if (id.typeId() == QMetaType::QString) {
        ui::dialogs().message(QStringLiteral("No message number could be taken from the Messages counter."),
                              ui::Icon::Error);
        return;
    }
    mail::TMessageEditorForm editor(QApplication::activeWindow());
    editor.OpenFormWith(id.toInt(), to, QString(), QString(), subject, QString(), attachments.join(u'\n'), false,
                        QString(), QStringLiteral("MailBox"));
    editor.exec();
}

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
    // The capture object writes its bitmap into the workstation's export folder.
    capture::WebCamera().ExportFolder = [] { return Globals().ExportFolder; };
    mail::SetSelectDeviceHandler(SelectPictureSource);
}

QString SelectPictureSource()
{
    capture::TWebCamera &camera = capture::WebCamera();
    camera.OnPictureReady = nullptr;
    camera.OnCameraStop = nullptr;
    try {
        camera.InitForImage(QApplication::activeWindow(), nullptr);
        camera.AlwaysSelectSource = true;
        camera.SelectSource(true);
        camera.AlwaysSelectSource = false;
        const QString name = camera.SourceName;
        camera.StopCamera();
        return name;
    } catch (const capture::CameraAbort &) {
        camera.AlwaysSelectSource = false;
        ShowCameraFailure();
        return QString();
    }
}

} // namespace pennant
