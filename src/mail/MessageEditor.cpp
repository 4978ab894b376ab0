/*
 * Holds one MAILBOX row in a data set and transaction of its own while a message is written, and
 * sends it by SMTP or through the desktop's mail program. OpenFormWith loads or appends the row
 * and must run before the other row operations. Send stores the row, asks its questions, tries the
 * route in force and then records the result in MESSAGETYPE; Cancel saves or drops the edits.
 * m_attachments is the working list of files, copied into ATTACHMENTS before each write. m_loading
 * keeps the editor's own field changes from counting as the user's.
 */
#include "mail/MessageEditor.h"

#include "mail/MailTransports.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MailSettings.h"
#include "core/SqlHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/SettingsStore.h"

#include <QDateTime>
#include <QScopeGuard>

namespace pennant::mail {

namespace {

// A function-local static shared by the whole process. SmtpServerFromSettings copies it on each
// call, so a new path reaches an open editor only at its next LoadSettings.
QString &trustedCertificates()
{
    static QString file;
    return file;
}

QVariant machine(const char *name, const QVariant &def, const char *kind)
{
    return ReadSetting(QString::fromUtf8(name), def, QString::fromUtf8(kind), true, LauncherKey);
}

// Text of nothing but spaces and line breaks counts as blank: "\r\n " is blank, "a\r\n" is not.
// The copy is needed because remove() changes the string in place.
bool blank(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return t.trimmed().isEmpty();
}

// Taken by value because replace() works in place. "a@x,b@x" becomes two lines, the form
// sendOutlook hands to the mail program; the SMTP route splits the stored text itself.
QString commasToLines(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char('\n'));
}

// The modal result is 0 here because the window does not close; a non-empty error is shown before
// the focus moves.
EditorOutcome stay(EditorOutcome::Next next = EditorOutcome::Next::StayOpen, const QString &error = {})
{
    return {next, 0, error};
}

EditorOutcome close(ui::Button result, const QString &error = {})
{
    return {EditorOutcome::Next::Close, ui::modalResult(result), error};
}

} // namespace

QString NoMailProgramText()
{
    return QStringLiteral("Neither Microsoft Outlook nor Outlook Express appear to be installed on your computer. You "
                          "need to install one of these in order to use this feature.");
}

// The position in this list is the number stored in PRIORITY, so reordering the entries would
// change the meaning of rows already saved.
const QStringList &PriorityItems()
{
    static const QStringList items{QStringLiteral("Highest"), QStringLiteral("High"), QStringLiteral("Normal"),
                                   QStringLiteral("Low"), QStringLiteral("Lowest")};
    return items;
}

// A single address in further drops the given To: to "a@x" with further "b@x" leaves "b@x". With
// "b@x,c@x" the To stays "a@x" and both others become blind copies. The test is just for a comma,
// so "b@x," is a blind copy too.
RecipientArguments ApplyFurtherRecipients(const QString &to, const QString &cc, const QString &further)
{
    RecipientArguments r{to, cc, {}};
    if (!further.isEmpty()) {
        if (further.contains(QLatin1Char(',')))
            r.bcc = further;
        else
            r.toAdd = further;
    }
    return r;
}

// Blind copies keep the members' addresses from each other. For example {" a@x ", "", "b@x"} gives
// BCC "a@x,b@x" and an empty To, while {"a@x", ""} gives To "a@x".
RecipientArguments GroupEmailRecipients(const QStringList &addresses, bool copyAssociation,
                                        const QString &associationEmail)
{
    QStringList kept;
    for (const QString &a : addresses)
        if (!a.trimmed().isEmpty())
            kept << a.trimmed();
    RecipientArguments r;
    // Leaves before CC is filled, so the association is never the sole recipient of a group e-mail
    // that has no members to go to.
    if (kept.isEmpty())
        return r;
    if (copyAssociation)
        r.cc = associationEmail.trimmed();
    if (kept.size() == 1)
        r.toAdd = kept.first();
    else
        r.bcc = kept.join(QLatin1Char(','));
    return r;
}

// Reads the first IDCtrl row in a read-only transaction. Without a row there is no copy and the
// association address is empty; the members' addresses are handled as usual.
RecipientArguments GroupEmailRecipients(db::Connection &conn, const QStringList &addresses)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select CCEmail, AssociationEmail from IDCtrl"));
        q.open();
        const bool copy = !q.eof() && q.asString(0) == QLatin1String("T");
        return GroupEmailRecipients(addresses, copy, q.eof() ? QString() : q.asString(1));
    });
}

void MessageEditor::setTrustedCertificates(const QString &caFile)
{
    trustedCertificates() = caFile;
}

// MESSAGEID is the key by which the data set finds the row to update. The subscription calls back
// into this object, so it must not outlive it.
MessageEditor::MessageEditor(db::Connection &connection) : m_ds(connection)
{
    m_ds.setName(QStringLiteral("MailBoxDataSet"));
    m_ds.setSelectSql(QStringLiteral("Select * from MailBox where MessageID=:MessageID"));
    m_ds.setUpdateTable(QStringLiteral("MAILBOX"), {QStringLiteral("MESSAGEID")});
    // Field changes made while OpenFormWith or reopen fills the row are ignored; later ones mark
    // the message as modified, which Cancel relies on for its question.
    m_sub = m_ds.subscribe([this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged && !m_loading)
            m_modified = true;
    });
}

// The subscription goes first so that the rollback cannot call back into an object being
// destroyed. Whatever was not committed is lost, and exceptions are swallowed because a destructor
// must not throw.
MessageEditor::~MessageEditor()
{
    m_sub.reset();
    try {
        if (m_ds.transaction().isActive())
            m_ds.transaction().rollback();
    } catch (const std::exception &) {
    }
}

// When a row with messageId exists, it wins: recipients, subject, body, attachments and receipt
// flag from the arguments are ignored. Otherwise a draft is appended from them, but not yet
// posted. The sender address is kept in both cases.
void MessageEditor::OpenFormWith(int messageId, const QString &to, const QString &cc, const QString &further,
                                 const QString &subject, const QString &body, const QString &attachments,
                                 bool returnReceipt, const QString &senderAddress, const QString &storeName)
{
    Q_UNUSED(storeName)
    m_attachments.clear();
    m_givenSender = senderAddress;
    m_modified = false;
    m_messageId = messageId;
    m_loading = true;
    // Clears the flag on every way out, also when opening the data set throws; otherwise later
    // typing would never count as a change.
    auto done = qScopeGuard([this] { m_loading = false; });
    m_ds.setParam(QStringLiteral("MessageID"), messageId);
    OpenDataSet(m_ds);
    if (m_ds.isEmpty()) {
        const RecipientArguments r = ApplyFurtherRecipients(to, cc, further);
        m_ds.append();
        m_ds.setValue(QStringLiteral("MESSAGEID"), messageId);
        m_ds.setValue(QStringLiteral("MESSAGETYPE"), QStringLiteral("D"));
        m_ds.setValue(QStringLiteral("TOADD"), r.toAdd);
        m_ds.setValue(QStringLiteral("CC"), r.cc);
        // Without blind copies the field is left unset instead of being given an empty string.
        if (!r.bcc.isEmpty())
            m_ds.setValue(QStringLiteral("BCC"), r.bcc);
        m_ds.setValue(QStringLiteral("PRIORITY"), 2);
        m_ds.setValue(QStringLiteral("SUBJECT"), subject);
        m_ds.setValue(QStringLiteral("BODY"), body);
        m_ds.setValue(QStringLiteral("CREATIONDATE"), QDateTime::currentDateTime());
        m_ds.setValue(QStringLiteral("ATTACHMENTS"), attachments);
        m_ds.setValue(QStringLiteral("RETREC"), BoolToTF(returnReceipt));
        m_new = true;
        // Set by hand because the subscription is silent while m_loading is on.
        m_modified = true;
    } else {
        m_ds.edit();
        m_new = false;
    }
    // Read back from the row so that new and stored messages take the same path. Splitting at line
    // feeds and removing carriage returns accepts both line endings; "a.txt\r\n\r\nb.txt" gives
    // two entries.
    for (const QString &line : m_ds.value(QStringLiteral("ATTACHMENTS")).toString().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            m_attachments << QString(line).remove(QLatin1Char('\r'));
}

// The order of the steps decides which value wins: stored host and port first, then the login if
// authentication is on, then the public service. With GMail or Hotmail set, host, port and login
// are all replaced, even if "Use Authentication" is off; GMail wins when both are set.
net::SmtpServer SmtpServerFromSettings()
{
    // Must come before the login is read, since UserID and Password are taken from this shared
    // record.
    LoadSmtpSettings(SmtpSettings());
    const TSMTPAuthType &auth = SmtpSettings().SmtpAuthSettings;
    net::SmtpServer smtp;
    smtp.host = machine("SMTP Server", MailHosts().Preset, "S").toString().trimmed();
    bool ok = false;
    const int port = machine("SMTP Server Port", QStringLiteral("25"), "S").toString().trimmed().toInt(&ok);
    // Text that is not a whole number falls back to 25: " 587 " gives 587, "abc" and "" give 25.
    smtp.port = ok ? port : 25;
    if (machine("Use Authentication", false, "B").toBool()) {
        smtp.userName = auth.UserID;
        smtp.password = auth.Password;
    }
    if (auth.GMail || auth.Hotmail) {
        smtp.host = auth.GMail ? MailHosts().GMail : MailHosts().Hotmail;
        smtp.port = MailHosts().ServicePort;
        smtp.userName = auth.UserID;
        smtp.password = auth.Password;
    }
    smtp.caFile = trustedCertificates();
    return smtp;
}

// An address given to OpenFormWith takes precedence over the stored one. The name is read only
// while none is held, whereas server and address are worked out anew on each call.
void MessageEditor::LoadSettings()
{
    m_smtp = SmtpServerFromSettings();
    m_senderAddress = !m_givenSender.isEmpty() ? m_givenSender : machine("Sender E-Mail Address", QString(), "S").toString();
    if (m_senderName.isEmpty())
        m_senderName = machine("Sender Name", QString(), "S").toString();
}

QString MessageEditor::GetAttachments() const
{
    return m_attachments.join(QLatin1Char('\n'));
}

// Changes the list only; the column follows when putAttachments runs before the next write.
void MessageEditor::addAttachment(const QString &path)
{
    if (!path.isEmpty())
        m_attachments << path;
}

void MessageEditor::removeAttachment(int index)
{
    if (index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    // The column is rewritten at once because putAttachments skips an empty list: without this
    // line, removing the last file would leave its path in the row.
    m_ds.setValue(QStringLiteral("ATTACHMENTS"), GetAttachments());
}

// The index is stored unchecked; sendInternal brings it into 0 to 4 before use.
void MessageEditor::setPriority(int index)
{
    m_ds.setValue(QStringLiteral("PRIORITY"), index);
    m_modified = true;
}

int MessageEditor::priority() const
{
    const QVariant v = m_ds.value(QStringLiteral("PRIORITY"));
    // A row without a priority counts as 2, "Normal", the value OpenFormWith gives to new
    // messages.
    return v.isNull() ? 2 : v.toInt();
}

// Outlook needs at least one of the two desktop programs, else the route falls back to Internal.
// Any number other than Outlook also ends as Internal, so callers should use the returned value
// and not the one they passed.
int MessageEditor::setRoute(int route)
{
    if (route == Outlook && !OutlookInstalled() && !IsOutlookExpressInstalled())
        route = Internal;
    m_route = route == Outlook ? Outlook : Internal;
    if (m_route == Internal)
        LoadSettings();
    return m_route;
}

// An empty list leaves the column untouched; removeAttachment has already cleared it when the last
// entry went.
void MessageEditor::putAttachments()
{
    if (!m_attachments.isEmpty())
        m_ds.setValue(QStringLiteral("ATTACHMENTS"), GetAttachments());
}

// Reads the row again and returns it to edit state, so that the caller can go on setting fields
// after a commit or a failed write. The loading flag keeps this from marking the message as
// modified.
void MessageEditor::reopen()
{
    m_loading = true;
    auto done = qScopeGuard([this] { m_loading = false; });
    RefreshDataSet(m_ds, false);
    if (!m_ds.isEmpty())
        m_ds.edit();
}

// The write in the middle of Send: the message stays open afterwards. From here on m_new is false,
// so Cancel treats it as a stored message and no longer offers a draft.
bool MessageEditor::writeRow(const QString &what)
{
    putAttachments();
    if (!PostAndCommit(m_ds, what, false))
        return false;
    m_new = false;
    reopen();
    return true;
}

// The last write before the window closes, so the row is not reopened. On failure the transaction
// is rolled back and the first exception is passed on; a second failure in the rollback is
// swallowed so as not to hide it. The flags change only after the commit.
void MessageEditor::finalWrite()
{
    putAttachments();
    try {
        if (m_ds.state() == db::DataSetState::Edit || m_ds.state() == db::DataSetState::Insert)
            m_ds.post();
        m_ds.transaction().commit();
    } catch (...) {
        try {
            if (m_ds.transaction().isActive())
                m_ds.transaction().rollback();
        } catch (const std::exception &) {
        }
        throw;
    }
    m_new = false;
    m_modified = false;
}

// True when there is a subject or the user accepts sending or saving without one; callers put the
// focus on the subject when it is false.
bool MessageEditor::noSubjectOk(const QString &question)
{
    if (!blank(m_ds.value(QStringLiteral("SUBJECT")).toString()))
        return true;
    return ui::dialogs().confirm(question, ui::Icon::Warning);
}

// A declined question or missing recipient keeps the window open. Once the online check is
// reached, the message closes with Yes when offline and Ok after an attempt, whether or not it
// succeeded.
EditorOutcome MessageEditor::Send()
{
    using Next = EditorOutcome::Next;
    // 1. the row as it stands is stored first; a failed write stops here
    if (!writeRow(QStringLiteral("updating message details")))
        return stay();
    // 2-4. the questions
    if (m_ds.value(QStringLiteral("MESSAGETYPE")).toString() == QStringLiteral("S")
        && !ui::dialogs().confirm(QStringLiteral("This message has been sent before, do you wish to re-send it?"),
                                  ui::Icon::Warning))
        return stay();
    if (!noSubjectOk(QStringLiteral("The message has no subject, are you sure you wish to send it without one?")))
        return stay(Next::FocusSubject);
    if (blank(m_ds.value(QStringLiteral("TOADD")).toString()) && blank(m_ds.value(QStringLiteral("CC")).toString())
        && blank(m_ds.value(QStringLiteral("BCC")).toString()))
        return stay(Next::FocusBcc,
                    QStringLiteral("The message has no recipients, you must enter at least one before sending it."));

    // 5-6. settings and the connection
    if (busyCursor)
        busyCursor(true);
    // Covers an exception on the way. Where a dialog or the end of the method follows, the guard
    // is dismissed and the cursor restored by hand, so that no question appears under a busy
    // cursor.
    auto restoreCursor = qScopeGuard([this] {
        if (busyCursor)
            busyCursor(false);
    });
    // Internal is the initial route and is in force without setRoute having run, so the settings
    // may not be loaded yet; an empty host shows that.
    if (m_route == Internal && m_smtp.host.isEmpty())
        LoadSettings();
    // The Outlook route counts as online because the desktop program does the delivery.
    // ForceAutodial is reached only when the first two tests fail.
    const bool online = IsOnline() || m_route == Outlook || ForceAutodial();

    // 7. not online: saved for later, or left as step 1 wrote it
    if (!online) {
        restoreCursor.dismiss();
        if (busyCursor)
            busyCursor(false);
        if (ui::dialogs().confirm(
                QStringLiteral("You are currently not online, would you like to save the message for sending later?"))) {
            if (!noSubjectOk(QStringLiteral("The message has no subject, are you sure you wish to save it without one?")))
                return stay(Next::FocusSubject);
            m_ds.setValue(QStringLiteral("MESSAGETYPE"), QStringLiteral("O"));
            finalWrite();
        }
        return close(ui::Button::Yes);
    }

    // 8. the route, then the row says what happened
    bool sent = false;
    QString routeError;
    // Every failure derived from these types becomes text, so that the row is still written below.
    // A throw leaves sent at false, which files the message in the outbox.
    try {
        sent = m_route == Outlook ? sendOutlook() : sendInternal();
    } catch (const EPYCException &e) {
        routeError = e.message();
    } catch (const ESendSilentMail &e) {
        routeError = e.message();
    } catch (const std::exception &e) {
        routeError = QString::fromUtf8(e.what());
    }
    m_ds.setValue(QStringLiteral("MESSAGETYPE"), sent ? QStringLiteral("S") : QStringLiteral("O"));
    if (sent)
        m_ds.setValue(QStringLiteral("SENTDATE"), QDateTime::currentDateTime());
    finalWrite();
    restoreCursor.dismiss();
    if (busyCursor)
        busyCursor(false);
    if (!sent) {
        // One message, with the cause when the route gave one; the message
        // stays in the outbox, from where it is sent again.
        QString text = QStringLiteral("Message does not appear to have been sent for some reason");
        if (!routeError.isEmpty())
            text += QStringLiteral("\n\n") + routeError;
        return close(ui::Button::Ok, text);
    }
    ui::dialogs().message(QStringLiteral("Message appears to have been successfully sent"));
    // 9. the route that worked is remembered
    SaveLastMailClient(m_route);
    return close(ui::Button::Ok);
}

// A stored message with changes is saved or dropped as the user answers; an unchanged one closes
// without a question. A new message is offered as a draft. Yes means something was saved, Cancel
// that the edits were discarded.
EditorOutcome MessageEditor::Cancel()
{
    if (!m_new) {
        if (m_modified) {
            if (ui::dialogs().confirm(QStringLiteral("Do you wish to save changes to this message?"))) {
                try {
                    finalWrite();
                } catch (const std::exception &) {
                    // The message stays open as it was typed; the window
                    // shows the failure ("updating message information").
                    reopen();
                    throw;
                }
                return close(ui::Button::Yes);
            }
        }
        // Drops the unposted edits first, then ends the transaction that the open row was holding.
        m_ds.cancel();
        if (m_ds.transaction().isActive())
            m_ds.transaction().rollback();
        return close(ui::Button::Cancel);
    }
    if (ui::dialogs().confirm(QStringLiteral("Do you wish to save a draft of this message?"))) {
        if (!noSubjectOk(QStringLiteral("The message has no subject, are you sure you wish to save it without one?")))
            return stay(EditorOutcome::Next::FocusSubject);
        m_ds.setValue(QStringLiteral("MESSAGETYPE"), QStringLiteral("D"));
        finalWrite();
        return close(ui::Button::Yes);
    }
    m_ds.cancel();
    if (m_ds.transaction().isActive())
        m_ds.transaction().rollback();
    return close(ui::Button::Cancel);
}

// Sends from the fields of the row, which Send has already stored. False means there is no sender
// address and so no cause to show; a server failure is thrown with its text.
bool MessageEditor::sendInternal()
{
    if (onlineTimer)
        onlineTimer(false);
    // Restarts the timer on each way out, including the early return and the throw.
    auto restart = qScopeGuard([this] {
        if (onlineTimer)
            onlineTimer(true);
    });
    if (m_senderAddress.trimmed().isEmpty()) {
        ui::dialogs().message(QStringLiteral("You must provide your email address in order to send email. Click OK to "
                                             "re-setup the sender information"),
                              ui::Icon::Warning);
        if (openEmailSetup && openEmailSetup())
            LoadSettings();
        // Checked again because the setup may be closed without OK or without an address entered.
        if (m_senderAddress.trimmed().isEmpty())
            return false;
    }
    net::MailMessage message;
    message.fromAddress = m_senderAddress.trimmed();
    message.fromName = m_senderName;
    message.to = net::splitAddresses(m_ds.value(QStringLiteral("TOADD")).toString());
    message.cc = net::splitAddresses(m_ds.value(QStringLiteral("CC")).toString());
    message.bcc = net::splitAddresses(m_ds.value(QStringLiteral("BCC")).toString());
    message.subject = m_ds.value(QStringLiteral("SUBJECT")).toString();
    message.body = m_ds.value(QStringLiteral("BODY")).toString();
    message.attachments = m_attachments;
    // Stored values outside the list are pulled to its ends before the cast: 7 becomes 4 and -1
    // becomes 0.
    message.priority = net::MailPriority(qBound(0, priority(), 4));
    message.returnReceipt = m_ds.value(QStringLiteral("RETREC")).toString() == QStringLiteral("T");
    const net::SmtpResult result = net::sendMail(m_smtp, message, progress);
    if (!result.ok)
        throw EPYCException(result.error);
    return true;
}

// Outlook is taken unless the default client is Outlook Express; with both installed, that default
// decides. Outlook Express is used only when it is the default or no default is set. If another
// program is the default and Outlook is absent, nothing is sent and the result is false.
bool MessageEditor::sendOutlook()
{
    const QString to = commasToLines(m_ds.value(QStringLiteral("TOADD")).toString());
    const QString cc = commasToLines(m_ds.value(QStringLiteral("CC")).toString());
    const QString bcc = commasToLines(m_ds.value(QStringLiteral("BCC")).toString());
    const QString subject = m_ds.value(QStringLiteral("SUBJECT")).toString();
    const QString body = m_ds.value(QStringLiteral("BODY")).toString();
    const QString defaultClient = DefaultMailClient();
    if (OutlookInstalled() && defaultClient != QStringLiteral("Outlook Express")) {
        // A failure raises, and is told as the cause of the message not sent.
        SendOutlookMail(to, cc, bcc, subject, body, GetAttachments(),
                        m_ds.value(QStringLiteral("RETREC")).toString() == QStringLiteral("T"), false);
        return true;
    }
    if (IsOutlookExpressInstalled()
        && (defaultClient.isEmpty() || defaultClient == QStringLiteral("Outlook Express")))
    {
        // A failure raises its result text, told as the cause of the message not sent.
        SendMapiMessage(subject, m_senderName, m_senderAddress, to, cc, bcc, body, GetAttachments());
        return true;
    }
    return false;
}

} // namespace pennant::mail
