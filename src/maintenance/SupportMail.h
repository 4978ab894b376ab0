#pragma once
// The support message of the Data Manager's "Zip and Email": the zipped
// database, the system information and the files the user adds, with a
// description, sent to support through the program's own SMTP client or
// handed to the desktop's mail program.
//
//     SupportRequest m;
//     m.to = support address; m.dataFile = zip; m.infoFile = "Info.txt"; m.description = ...;
//     SupportSendOutcome o = SendSupportMail(mail::SmtpServerFromSettings(), m);
//     if (!o.sent) ShowErrorMessage(o.error, o.place);

#include "platform/net/Smtp.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::db {
class Connection;
}

namespace pennant::maintenance {

struct SupportRequest
{
    QString to;            // recipients as typed: separated by ",", ";" or line breaks
    QString senderAddress; // the "Email:" box
    QString senderName;    // the organisation's name
    QString subject;
    QString description;   // the body
    int priority = 2;      // 0 "Highest" ... 4 "Lowest"
    bool returnReceipt = false;
    QString dataFile;      // the zipped database, always first
    QString infoFile;      // "Info.txt"
    QStringList addedFiles; // the files added with "Attachment", in the order added
};

// The attachments in the order they go out: the data file, the information
// file, then each added file; empty paths left out.
QStringList SupportAttachments(const SupportRequest &message);

// The SMTP message: body the description, the sender's address and name,
// the recipients, subject, priority and, when asked, the read receipt to the
// sender.
net::MailMessage BuildSupportMail(const SupportRequest &message);

// Where a failed send stopped, as the error box names it.
inline const QString SupportConnectingPlace = QStringLiteral("connecting to smtp server");
inline const QString SupportGreetingPlace = QStringLiteral("waiting for the smtp server's greeting");
inline const QString SupportLoginPlace = QStringLiteral("logging in to smtp server");
inline const QString SupportSendingPlace = QStringLiteral("sending message");

// The place of a failed send's stage.
QString SupportPlace(net::SmtpResult::Stage stage);

struct SupportSendOutcome
{
    bool sent = false;
    bool stopped = false; // Stop ended it
    QString error;        // the cause, for the standard error box
    QString place;        // SupportPlace of the stage it stopped at
};

// Sends the message through Server: over TLS whenever the server offers
// STARTTLS; a server without it takes the message only when no login is set
// (a password never goes out in the clear; the error says so). Progress as
// the message goes out; Stop is asked while it goes on (true ends it, the
// connection dropped).
SupportSendOutcome SendSupportMail(const net::SmtpServer &server, const SupportRequest &message,
                                   const net::SmtpProgressCallback &progress = {},
                                   const std::function<bool()> &stop = {});

// Hands the message to the desktop's mail program: the recipients, no copies,
// the subject, the description and the attachments one path a line, the data
// file first. A program that could not take it raises (SendOutlookMail).
void HandSupportMailToDesktop(const SupportRequest &message);

// The sender's address: the first SenderAddress of the uploader profiles of
// the database (empty when none has one).
QString UploaderProfileSenderAddress(db::Connection &connection);
// The machine setting "Sender E-Mail Address" (empty when not set).
QString MachineSenderAddress();
// The organisation's name the program holds ("Install_Organisation"), the
// sender's name.
QString InstalledOrganisationName();

} // namespace pennant::maintenance
