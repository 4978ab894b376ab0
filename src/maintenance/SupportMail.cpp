/*
 * Turns a support request into a mail and gets it out, either through the program's SMTP client or
 * through the desktop's mail program. Both ways take their files from SupportAttachments, so the
 * order of the attachments is the same whichever is used. The three lookups at the end read stored
 * values, one from the database and two from the settings, and return them trimmed.
 */
#include "maintenance/SupportMail.h"

#include "mail/MailTransports.h"
#include <platform/db/Statements.h>
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"

namespace pennant::maintenance {

QStringList SupportAttachments(const SupportRequest &message)
{
    QStringList files;
    for (const QString &path : QStringList{message.dataFile, message.infoFile} + message.addedFiles)
        if (!path.trimmed().isEmpty())
            files << path;
    return files;
}

net::MailMessage BuildSupportMail(const SupportRequest &message)
{
    net::MailMessage mail;
    mail.fromAddress = message.senderAddress.trimmed();
    mail.fromName = message.senderName;
    mail.to = net::splitAddresses(message.to);
    mail.subject = message.subject;
    mail.body = message.description;
    mail.attachments = SupportAttachments(message);
    // Bounds the number before the cast, so that it cannot become a priority outside 0 to 4: 7
    // becomes 4 and -1 becomes 0.
    mail.priority = net::MailPriority(qBound(0, message.priority, 4));
    mail.returnReceipt = message.returnReceipt;
    return mail;
}

SupportSendOutcome SendSupportMail(const net::SmtpServer &server, const SupportRequest &message,
                                   const net::SmtpProgressCallback &progress, const std::function<bool()> &stop)
{
    SupportSendOutcome outcome;
    // The support mail goes out also through a server without STARTTLS, but
    // never with a password over a plain connection.
    net::SmtpServer route = server;
    // Set on the copy, so the caller's server settings stay as they were.
    route.plainWithoutLogin = true;
    const net::SmtpResult result = net::sendMail(route, BuildSupportMail(message), progress, stop);
    outcome.sent = result.ok;
    outcome.stopped = result.stopped;
    outcome.error = result.error;
    // The stage is read only after a failure; when the mail was sent, place stays empty.
    if (!result.ok)
        outcome.place = SupportPlace(result.stage);
    return outcome;
}

QString SupportPlace(net::SmtpResult::Stage stage)
{
    // Sending leaves the switch by break, so the last return serves it and also a value outside
    // the listed stages.
    switch (stage) {
    case net::SmtpResult::Stage::Connecting: return SupportConnectingPlace;
    case net::SmtpResult::Stage::Greeting: return SupportGreetingPlace;
    case net::SmtpResult::Stage::Login: return SupportLoginPlace;
    case net::SmtpResult::Stage::Sending: break;
    }
    return SupportSendingPlace;
}

void HandSupportMailToDesktop(const SupportRequest &message)
{
    mail::SendOutlookMail(message.to, QString(), QString(), message.subject, message.description,
                                 SupportAttachments(message).join(QLatin1Char('\n')), message.returnReceipt, false);
}

QString UploaderProfileSenderAddress(db::Connection &connection)
{
    // The null filter keeps a profile without an address from being picked ahead of one that has
    // it.
    return db::scalar(connection,
                      QStringLiteral("Select SenderAddress from KBYUploaderProfiles where SenderAddress is not null"))
        .toString()
        .trimmed();
}

QString MachineSenderAddress()
{
    return ReadSetting(QStringLiteral("Sender E-Mail Address"), QString(), QStringLiteral("S"), true, LauncherKey)
        .toString()
        .trimmed();
}

QString InstalledOrganisationName()
{
    return ReadSetting(QStringLiteral("Install_Organisation"), QString(), QStringLiteral("S"), true, ProductKey)
        .toString()
        .trimmed();
}

} // namespace pennant::maintenance
