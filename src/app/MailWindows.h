#pragma once

#include <QStringList>
#include <QVariant>

namespace pennant {

// Installs the e-mail windows: the "Workstation Configuration" command, the
// SMTP authentication dialog of the Data Manager's workstation settings, the
// mailing-list groups ("Groups") and the Email Centre ("Email Members/Groups"),
// with the windows the group windows open (pick list, member, team, club and
// league windows).
void InstallMailWindows();

// "Select Device" of the workstation window: the capture object's source
// selection dialog, always shown; the name of the source chosen, empty when
// none was (a failure is shown as the member windows show it).
QString SelectPictureSource();

// The Message Editor on a new message to To with Subject and the files
// attached, shown modally. The message number is MessageId when it is one,
// else the next of the "Messages" counter; a number that cannot be taken is
// said in an error box and nothing opens.
void ComposeMessage(const QString &to, const QString &subject, const QStringList &attachments,
                    const QVariant &messageId = {});

} // namespace pennant
