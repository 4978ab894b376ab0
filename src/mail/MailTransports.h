#pragma once
// The e-mail routines the message editor, the workstation configuration and
// other subsystems call: sending through the desktop's mail program, what
// that program is, the connection state, SMTP server detection, the e-mail
// address and fax number of stored entities, and zipping files to attach.
//
// The mail program: the desktop's own, reached through "xdg-email" (To, Cc,
// Bcc, subject, body and files go to it; the person sends from there).
// OutlookInstalled() is true when "xdg-email" is on the search path;
// ListMailClients() and DefaultMailClient() name the desktop's handler of
// "mailto:" addresses; IsOutlookExpressInstalled() is false (there is no
// second, simpler mail-program interface here). ListSmtpServers() reads the
// accounts of the desktop's mail programs (mail/DesktopMailAccounts.h).
// SendMapiMail checks and lays out its recipients as ever and hands the
// message to the same desktop program.
//
// The connection state: IsOnline() asks the system's network information
// (reachability; a state the system cannot tell counts as online);
// ForceAutodial() never dials and answers IsOnline(). Tests install their own
// answer with SetOnlineProbe.

#include "platform/net/Smtp.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace pennant::mail {

// A bad call of SendMapiMail: "Subject not defined", "Sender address not
// defined" or "No recipients defined".
class ESendSilentMail : public std::runtime_error
{
public:
    explicit ESendSilentMail(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One recipient: display name, "SMTP:" + address, class 1 To, 2 CC, 3 BCC.
struct TRecipient
{
    QString Name;
    QString Address;
    int RecipClass = 1;
    bool operator==(const TRecipient &) const = default;
};

// One recipient line: split at its first "=" into name and address (both
// trimmed); without "=" the trimmed line is both. False when both are empty.
bool ParseRecipientLine(const QString &line, TRecipient *recipient, int recipClass);
// The To, CC and BCC lines in this order, lines that give nothing skipped.
QList<TRecipient> MapiRecipients(const QStringList &to, const QStringList &cc, const QStringList &bcc);
// The result text of a mail-program result code (empty for codes without one).
QString MapiResultText(int code);

// Sends through the desktop's mail program. Subject, sender name and address
// are trimmed; a missing subject, sender address or To list raises
// ESendSilentMail. True for result code 0 only; ResultText is set from the code.
[[nodiscard]] bool SendMapiMail(const QString &subject, const QString &senderName, const QString &senderAddress,
                  const QStringList &to, const QStringList &cc, const QStringList &bcc, const QStringList &body,
                  const QStringList &attachments, QString *resultText);
// Splits the texts into lines and calls SendMapiMail; on failure its result
// text is raised as a refusal (EPYCException). ESendSilentMail passes to the
// caller.
void SendMapiMessage(const QString &subject, const QString &senderName, const QString &senderAddress,
                     const QString &to, const QString &cc, const QString &bcc, const QString &body,
                     const QString &attachments);

// Hands one message to the desktop's mail program ("xdg-email"): recipients
// one a line, attachments one path a line. The read receipt and the option
// flag have no counterpart there. A program that cannot be started or that
// reports a failure raises a refusal in the words of the error "in sending
// outlook mail" (ErrorMessageText), for the window to show.
void SendOutlookMail(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                     const QString &body, const QString &attachments, bool returnReceipt, bool optionFlag);
// Hands a message whose body holds a secret (a service's password) to the
// desktop's mail program without putting any of it on a command line, where
// every local user could read it: the whole message is written as an unsent
// e-mail file (".eml" with "X-Unsent: 1", the attachments inside) readable by
// its owner only, in a folder only the owner can enter (PrivateMailFolder),
// and the desktop opens that file ("xdg-open <file>"); the person sends it
// from the mail program. Files of earlier messages older than a day are
// removed. False with Error, and nothing handed over, when the desktop has
// no program to open the file or the message cannot be written; File, when
// given, names the file written.
[[nodiscard]] bool OpenPrivateDesktopMail(const net::MailMessage &message, QString *error, QString *file = nullptr);
// The folder OpenPrivateDesktopMail writes to: "outgoing-mail" in the user's
// settings folder, made (mode 0700) when missing; empty with Error when it cannot
// be made private (not a folder of this user's own, or a link).
QString PrivateMailFolder(QString *error);

// The command line SendOutlookMail runs (program first).
QStringList DesktopMailCommand(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                               const QString &body, const QString &attachments);

bool OutlookInstalled();
bool IsOutlookExpressInstalled();
// The desktop's handler of mailto: addresses (its desktop entry without
// ".desktop"); empty when none is set or it cannot be asked.
QString DefaultMailClient();
// Empties List, then adds the desktop's handler when there is one; false only on an error.
bool ListMailClients(QStringList &list);

bool IsOnline();
bool ForceAutodial();
// Replaces the system's answer of IsOnline (empty: the system's again).
void SetOnlineProbe(std::function<bool()> probe);

// The connection kind for the flags modem 1, LAN 2, proxy 4, busy 8: the
// last of "Modem", "LAN", "Proxy", "Busy" whose flag is set; empty for none.
QString ConnectionKindText(int flags);
// The kind of this computer's connection ("LAN", or "Proxy" when a proxy is
// set) and a TCP connection to Host (after "://" when it has one; a ":port"
// is used, else port 80) standing in for a ping: Detail becomes "0 bytes from
// <address> in <ms> msecs". False when offline or the host cannot be reached.
bool CheckInternetConnection(QString *kind, QString *detail, const QString &host);

// Writes the machine setting "Last Mail Client" (I) and the run's LastMailClient.
void SaveLastMailClient(int route);

// Adds the SMTP servers of the desktop mail programs' accounts
// (DesktopSmtpServers) that List does not hold yet (compared without regard to
// case); the list's count.
int ListSmtpServers(QStringList &list);
// "SMTP Server Selection": the chosen line, or Default when nothing was chosen.
QString ChooseSmtpServer(const QStringList &list, const QString &defaultServer);
// Offers a detected server and stores it ("SMTP Server" and the run's SMTP
// server); true when the setting was changed. Lister: the servers found
// (default ListSmtpServers).
bool DetectSmtpServer(const QString &currentServer,
                      const std::function<int(QStringList &)> &lister = ListSmtpServers);

// The e-mail address of a stored entity: kind 1 member, 2 team, 3 club
// (variant 1: "Internet", else "Email2"), 4 league, 5 venue, 6 transfer
// league, 7 transfer club; empty when there is no row or the kind is none of these.
QString EntityEmailAddress(int entityId, int entityKind, int variant = 1);
// The fax number of a club (3), transfer league (6) or transfer club (7); empty otherwise.
QString EntityFaxNumber(int entityId, int entityKind);

// The archive ZipAttachmentFiles writes: the mask's folder + ZipName, or for
// "Files.zip" the mask's file name with ".zip" for its extension.
QString ZipAttachmentPath(const QString &fileMask, const QString &zipName);
// Zips the files matching FileMask (wildcards in its file name) into
// ZipAttachmentPath, without their folders. Mode "new" (any case) removes an
// existing archive first (false when that fails); otherwise the files join
// those already in it. Errors while zipping raise EPYCException.
[[nodiscard]] bool ZipAttachmentFiles(const QString &fileMask, const QString &mode, const QString &zipName);

// The file exists and another program holds it (it cannot be opened for
// reading and writing, or another process holds a lock on it).
bool IsFileInUse(const QString &fileName);
// There is no class registry here: always false.
bool ClassesRootKeyExists(const QString &key);

} // namespace pennant::mail
