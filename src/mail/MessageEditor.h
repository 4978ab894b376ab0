#pragma once
// The work of the message editor: one MAILBOX row opened or made by
// OpenFormWith, kept in the editor's own data set and transaction, and sent
// through one of two routes, 0 "Internal" (the program's SMTP client) or 1
// "Outlook" (the desktop's mail program, MailTransports.h).
//
//     MessageEditor e(MaindataModule().MainFIBDatabase);
//     e.OpenFormWith(NextTableID("Messages", true).toInt(), "a@x", "", "", "Fixtures", body, "", false, "", "MailBox");
//     EditorOutcome o = e.Send();          // questions through the dialogs service
//
// MESSAGETYPE: 'D' draft, 'O' outbox (saved or tried, not sent), 'S' sent.
// Every question and message goes through the dialogs service; the window
// asks the outcome what to do next (stay open with the focus somewhere, or
// close with a modal result: Ok after a sending attempt, Yes after a save
// without sending, Cancel when nothing was kept).
//
// Where the editor differs from the plain steps: when the first write of
// Send fails, the failure is thrown (named "updating message details") and
// nothing is sent (the row would otherwise be marked sent without being
// stored); the body goes out in UTF-8.

#include "platform/db/DataSet.h"
#include "platform/net/Smtp.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::db {
class Connection;
}

namespace pennant::mail {

// The priority list: index 0 "Highest" to 4 "Lowest".
const QStringList &PriorityItems();

// The outgoing mail server as the machine settings and the shared SMTP
// authentication record give it (reloaded from the settings first): host and
// port, the login when authentication is on, the public services' own host
// and port for their accounts, and the trusted certificates.
net::SmtpServer SmtpServerFromSettings();

// Argument 4 of OpenFormWith: with "," it becomes BCC, else it replaces TOADD.
struct RecipientArguments
{
    QString toAdd, cc, bcc;
};
RecipientArguments ApplyFurtherRecipients(const QString &to, const QString &cc, const QString &further);

// The recipients of one e-mail to a group of members: a single address is
// the To address, two or more are blind copies joined by ","; blanks and
// empty entries are dropped. With CopyAssociation the association's address
// goes in CC. Nothing at all when no address is left.
RecipientArguments GroupEmailRecipients(const QStringList &addresses, bool copyAssociation,
                                        const QString &associationEmail);
// The same with the settings row's CCEmail ('T': copy) and AssociationEmail.
RecipientArguments GroupEmailRecipients(db::Connection &conn, const QStringList &addresses);

// What the window does after a command.
struct EditorOutcome
{
    enum class Next { StayOpen, FocusSubject, FocusBcc, Close };
    Next next = Next::StayOpen;
    int modalResult = 0; // with Close: ui::modalResult of Ok, Yes or Cancel
    // Not empty: the window shows it in an error box before it acts on Next.
    QString error{};
};

// The error the window shows when "Outlook" is chosen without a mail program.
QString NoMailProgramText();

class MessageEditor
{
public:
    enum Route { Internal = 0, Outlook = 1 };

    explicit MessageEditor(db::Connection &connection);
    ~MessageEditor();

    // The ten arguments of the callers; StoreName "MailBox".
    void OpenFormWith(int messageId, const QString &to, const QString &cc, const QString &further,
                      const QString &subject, const QString &body, const QString &attachments, bool returnReceipt,
                      const QString &senderAddress, const QString &storeName = QStringLiteral("MailBox"));

    // The sender and SMTP settings from the machine settings and the shared
    // SMTP authentication record (reloaded from the settings first).
    void LoadSettings();
    // The attachment paths joined by line feeds.
    QString GetAttachments() const;

    db::DataSet &dataSet() { return m_ds; }
    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    bool isNewMessage() const { return m_new; }

    const QStringList &attachments() const { return m_attachments; }
    void addAttachment(const QString &path);
    // Takes entry Index out of the list and rewrites ATTACHMENTS.
    void removeAttachment(int index);

    // The priority list's index into PRIORITY (sets the modified flag).
    void setPriority(int index);
    int priority() const;

    int route() const { return m_route; }
    // Choosing "Outlook" while no mail program is there keeps "Internal" (the
    // window says NoMailProgramText()); choosing "Internal" loads the
    // settings. Returns the route in force.
    int setRoute(int route);

    QString senderAddress() const { return m_senderAddress; }
    QString senderName() const { return m_senderName; }
    const net::SmtpServer &smtpServer() const { return m_smtp; }

    // "Send" and "Cancel".
    EditorOutcome Send();
    EditorOutcome Cancel();

    // Hooks the window fills: the e-mail setup ("Setup"; true when closed
    // with OK), the online timer (stopped while sending), the progress of the
    // internal client, the cursor.
    std::function<bool()> openEmailSetup;
    std::function<void(bool running)> onlineTimer;
    net::SmtpProgressCallback progress;
    std::function<void(bool busy)> busyCursor;

    // Trusted certificates for the SMTP connection (empty: the system's);
    // process-wide, for servers with their own authority.
    static void setTrustedCertificates(const QString &caFile);

private:
    bool writeRow(const QString &what);
    void finalWrite();
    bool sendInternal();
    bool sendOutlook();
    bool noSubjectOk(const QString &question);
    void putAttachments();
    void reopen();

    db::DataSet m_ds;
    db::DataSetSubscription m_sub;
    int m_messageId = 0;
    bool m_new = false;
    bool m_modified = false;
    bool m_loading = false;
    QStringList m_attachments;
    QString m_givenSender;
    QString m_senderAddress, m_senderName;
    int m_route = Internal;
    net::SmtpServer m_smtp;
};

} // namespace pennant::mail
