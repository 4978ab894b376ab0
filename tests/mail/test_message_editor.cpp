/*
 * Drives the message editor, both as a bare MessageEditor and through its window, against an SMTP
 * server that the fixture starts, and compares what the server received, what row stays in MAILBOX
 * and what the user was asked. The fixture first writes settings that point at that server. A test
 * then opens the editor on a message id with OpenFormWith, queues the answers it will need in
 * dialogs, and only then sends or cancels, because the questions come up while that call runs. The
 * bare editor hands back an EditorOutcome, while the window shows the error itself and closes or
 * stays open accordingly.
 */
#include "MailFixture.h"
#include "SmtpTestServer.h"

#include "core/ErrorBox.h"
#include "mail/MessageEditor.h"
#include "mail/forms/MessageEditorForm.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/FieldBindings.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace pennant::testing {
namespace {

using mail::EditorOutcome;
using mail::MessageEditor;
using ui::Button;

// Compared both with EditorOutcome::modalResult and with result() of the window, so they have to
// match the values the editor closes with.
const int Ok = 1, Cancel = 2, Yes = 6;

// Fixture whose members are public because the arrange functions of SendCase are not members: they
// reach server, online and dialogs through a reference to it.
class MessageEditorTest : public MailTest
{
public:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a server that did not start. TearDown still runs.
        ASSERT_TRUE(cert.ok());
        ASSERT_TRUE(server.start(cert));
        // The last argument is the kind under which the value is stored: "S" for text, "B" for a
        // boolean.
        auto put = [](const char *name, const QVariant &v, const char *kind) {
            WriteSetting(QString::fromUtf8(name), v, QString::fromUtf8(kind), true, LauncherKey);
        };
        put("Sender E-Mail Address", "secretary@league.example", "S");
        put("Sender Name", "League Secretary", "S");
        put("SMTP Server", "127.0.0.1", "S");
        // Known only once the server runs, which is why start() comes before the settings. It is
        // stored as text although it is a number.
        put("SMTP Server Port", QString::number(server.port()), "S");
        put("Use Authentication", true, "B");
        put("SMTP User ID", "alice", "S");
        // The password goes to the secret store, apart from the ordinary settings written by put.
        settings::SecretStore::write(SmtpPasswordSecret, "secret");
        // The trusted certificate belongs to the class and not to one editor, so it outlives the
        // test and TearDown has to take it back.
        MessageEditor::setTrustedCertificates(cert.certFile());
    }
    void TearDown() override { MessageEditor::setTrustedCertificates({}); }

    // MESSAGETYPE and whether SENTDATE is set, as committed; empty when there is no row.
    QString stored(int id)
    {
        // Both columns are read in one query, so the type and the date come from the same state of
        // the row.
        const QVariantList r = row("select MESSAGETYPE, SENTDATE from MAILBOX where MESSAGEID = ?", {id});
        if (r.isEmpty())
            return {};
        // For example, type 'D' with a null SENTDATE gives "D", and type 'S' with a date gives
        // "S+sent".
        return r.at(0).toString() + (r.at(1).isNull() ? QString() : QStringLiteral("+sent"));
    }
    // Looks for the words, case included, in the text of the questions and messages recorded so
    // far; a part of the sentence is enough.
    bool askedAbout(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }

    // Declared before the server, so it is destroyed after it.
    testing::SmtpTestCertificate cert;
    testing::SmtpTestServer server;
};

// One message through the window, followed from the typed fields to the envelope, the MIME parts
// and the stored row.
TEST_F(MessageEditorTest, ComposedOffscreenArrivesWithEveryRecipientTheUtf8BodyAndBothFiles)
{
    // The visible text is 19 bytes, so the length of 20 takes in the closing zero of the literal.
    // The file thus holds control bytes, 0xff and a trailing zero, which a text conversion on the
    // way would damage.
    const QString pdf = writeFile("Registration form.pdf", QByteArray("%PDF-1.4\n\x01\x02\xff binary", 20));
    const QString csv = writeFile("members.csv", "Name,Club\nZoë Müller,Reds\n");
    mail::TMessageEditorForm form;
    // After the id come To, CC, further recipients, subject, body, the attachment paths joined by
    // line feeds and the return receipt flag. The further recipients are empty here, since BCC is
    // typed into its field below.
    form.OpenFormWith(501, "a@one.example, b@two.example", "c@three.example", "", "Registration",
                      QStringLiteral("Zoë Müller's registration"), pdf + "\n" + csv, false, "", "MailBox");
    form.show();
    // On the other route the click would hand the message to a desktop mail program and the server
    // would get nothing, so the test stops here if the route is wrong.
    ASSERT_TRUE(form.RouteInternal->isChecked());
    EXPECT_EQ(form.AttachmentList->count(), 2);
    auto *bcc = qobject_cast<QPlainTextEdit *>(form.fieldEditor("BCC"));
    ASSERT_NE(bcc, nullptr);
    // Typed into the widget and not passed in, so the check of the BCC column below also shows
    // that the field writes to the row.
    bcc->setPlainText("hidden@four.example");
    // The click returns only when the sending is over, which is why the result can be read on the
    // next line.
    form.SendBtn->click();

    EXPECT_EQ(form.result(), Ok);
    EXPECT_TRUE(askedAbout("Message appears to have been successfully sent"));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    const auto &got = received.at(0);
    EXPECT_EQ(got.from, "<secretary@league.example>");
    // The envelope lists To, then CC, then BCC. This is the one place where the hidden recipient
    // may appear; the header and the whole of the data are checked for its absence.
    EXPECT_EQ(got.rcpt, (QStringList{"<a@one.example>", "<b@two.example>", "<c@three.example>", "<hidden@four.example>"}));
    const ParsedMail mail = ParsedMail::parse(got.data);
    EXPECT_FALSE(mail.headers.contains("bcc"));
    EXPECT_FALSE(got.data.contains("hidden@four.example"));
    // Charset names are not case-sensitive, so the comparison must not be either.
    EXPECT_EQ(mail.textCharset.toUpper(), "UTF-8");
    EXPECT_EQ(mail.text, QStringLiteral("Zoë Müller's registration"));
    EXPECT_EQ(mail.files.value("Registration form.pdf"), QByteArray("%PDF-1.4\n\x01\x02\xff binary", 20));
    EXPECT_EQ(mail.files.value("members.csv"), QByteArray("Name,Club\nZoë Müller,Reds\n"));
    EXPECT_EQ(stored(501), "S+sent");
    // The row keeps the paths of the attachments, joined as they were passed in, and not their
    // contents.
    EXPECT_EQ(row("select BCC, RECSTATUS, ATTACHMENTS from MAILBOX where MESSAGEID = 501"),
              (QVariantList{"hidden@four.example", 1, pdf + "\n" + csv}));
    EXPECT_EQ(LastChoices().LastMailClient, 0);
}

// One sending through the editor's work, with the row it leaves.
struct SendCase
{
    const char *what;
    // Runs after the editor has been opened and has read its settings, just before Send. A case
    // that changes settings must therefore call LoadSettings again.
    std::function<void(MessageEditorTest &, MessageEditor &)> arrange;
    QString to;
    QString stored;        // MESSAGETYPE (+sent) after
    EditorOutcome::Next next;
    int modalResult;
    // Searched for in the dialogs and in the outcome's error, as a case may report in either
    // place.
    QString asked;         // words of a question or message that must have come
    int messages;          // messages the server received
};

// Adds nothing to its base; it gives the tests of Send and Cancel a suite name of their own with
// the same SetUp.
class MessageEditorSends : public MessageEditorTest
{
};

TEST_F(MessageEditorSends, RowLeftByEachOutcome)
{
    using Next = EditorOutcome::Next;
    // A failed attempt leaves the message as "O", a message without recipients stays "D", and only
    // a delivered one becomes "S+sent".
    const SendCase cases[] = {
        {"refused recipient", [](MessageEditorTest &t, MessageEditor &) { t.server.options.refuseRcpt = 550; },
         "a@x.example", "O", Next::Close, Ok, "550", 0},
        {"server gone", [](MessageEditorTest &t, MessageEditor &) { t.server.stop(); }, "a@x.example", "O",
         Next::Close, Ok, "Message does not appear to have been sent for some reason", 0},
        {"no recipients", [](MessageEditorTest &, MessageEditor &) {}, " \r\n ", "D", Next::FocusBcc, 0,
         "The message has no recipients", 0},
        {"offline, saved for later",
         [](MessageEditorTest &t, MessageEditor &) {
             t.online = false;
             t.dialogs.answer(Button::Yes, "You are currently not online");
         },
         "a@x.example", "O", Next::Close, Yes, "not online", 0},
        {"offline, not saved",
         [](MessageEditorTest &t, MessageEditor &) {
             // Both offline answers close the editor with Yes, so the answer shows only in the
             // row: "O" after Yes, "D" after No.
             t.online = false;
             t.dialogs.answer(Button::No, "You are currently not online");
         },
         "a@x.example", "D", Next::Close, Yes, "not online", 0},
        {"GMail without 'Use Authentication' logs in on the service port",
         [](MessageEditorTest &t, MessageEditor &e) {
             // Server and port are set to values that cannot work, so a delivery proves that the
             // GMail setting took the host and port from MailHosts(). The login has to happen
             // although authentication is switched off.
             WriteSetting("Use Authentication", false, "B", true, LauncherKey);
             WriteSetting("GMail", true, "B", true, LauncherKey);
             WriteSetting("SMTP Server", "nowhere.invalid", "S", true, LauncherKey);
             WriteSetting("SMTP Server Port", "1", "S", true, LauncherKey);
             MailHosts().GMail = "127.0.0.1";
             MailHosts().ServicePort = t.server.port();
             // The loop loaded the settings before calling this function, so without a second load
             // the editor would still hold the old server.
             e.LoadSettings();
         },
         "a@x.example", "S+sent", Next::Close, Ok, "successfully sent", 1},
    };
    // Raised before use, so the six cases get rows 701 to 706 and none finds the row of another.
    int id = 700;
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        // A case may have stopped the server or set options such as refuseRcpt, so it is stopped,
        // reset and started afresh for the next one.
        server.stop();
        server.options = {};
        ASSERT_TRUE(server.start(cert));
        // Written again because the restarted server may listen on another port.
        WriteSetting("SMTP Server Port", QString::number(server.port()), "S", true, LauncherKey);
        WriteSetting("SMTP Server", "127.0.0.1", "S", true, LauncherKey);
        WriteSetting("GMail", false, "B", true, LauncherKey);
        WriteSetting("Use Authentication", true, "B", true, LauncherKey);
        // MailHosts() gives access to shared state; this undoes what the GMail case puts there.
        MailHosts() = TMailHosts{};
        online = true;
        dialogs.clear();
        // Taken after the restart, so the check below counts only the messages of this case.
        const qsizetype before = server.received().size();

        MessageEditor e(module.MainFIBDatabase);
        e.OpenFormWith(id, c.to, "", "", "Subject", "Body", "", false, "");
        e.LoadSettings();
        c.arrange(*this, e);
        const EditorOutcome o = e.Send();
        EXPECT_EQ(o.next, c.next);
        EXPECT_EQ(o.modalResult, c.modalResult);
        EXPECT_EQ(stored(id), c.stored);
        // A question or message is asked by the editor; an error comes back
        // in the outcome, for the window to show.
        EXPECT_TRUE(askedAbout(c.asked) || o.error.contains(c.asked)) << o.error.toStdString();
        // The bare editor leaves showing errors to the window, so none may turn up as a dialog
        // here.
        for (const ui::Question &q : dialogs.asked())
            EXPECT_NE(q.icon, ui::Icon::Error) << q.text.toStdString();
        EXPECT_EQ(server.received().size() - before, c.messages);
        // An answer left over would mean that an expected question was never asked.
        EXPECT_EQ(dialogs.pending(), 0);
        // A failed send: one message, saying so first, then its cause; the
        // editor closes and the message stays in the outbox.
        if (c.stored == "O" && c.modalResult == Ok) {
            // An offline message saved for later is also "O", but closes with Yes and did ask a
            // question, so it does not come here.
            EXPECT_TRUE(dialogs.asked().isEmpty());
            EXPECT_TRUE(o.error.startsWith("Message does not appear to have been sent for some reason"));
            // Longer than the opening sentence, so a cause must follow it.
            EXPECT_GT(o.error.size(), QStringLiteral("Message does not appear to have been sent for some reason").size());
            EXPECT_EQ(row("select SUBJECT from MAILBOX where MESSAGEID = ?", {id}).value(0).toString(), "Subject");
        }
        // the password never shows
        for (const ui::Question &q : dialogs.asked())
            EXPECT_FALSE(q.text.contains("secret"));
        EXPECT_FALSE(o.error.contains("secret"));
    }
    // Only the GMail case delivers anything, so this is the proof that it logged in with
    // authentication switched off.
    EXPECT_EQ(server.received().last().authUser, "alice");
}

TEST_F(MessageEditorSends, ResendOfASentMessageAnsweredNoLeavesItUnchanged)
{
    exec("insert into MAILBOX (MESSAGEID, MESSAGETYPE, TOADD, SUBJECT, SENTDATE) values (801, 'S', 'a@x.example', "
         "'Old', timestamp '2020-01-02 03:04:05')");
    MessageEditor e(module.MainFIBDatabase);
    // The row exists already and the arguments are empty, so the recipient and subject used later
    // come from the row.
    e.OpenFormWith(801, "", "", "", "", "", "", false, "");
    dialogs.answer(Button::No, "This message has been sent before");
    EXPECT_EQ(e.Send().next, EditorOutcome::Next::StayOpen);
    // The exact time is compared, so even rewriting the row with a new date would be noticed.
    EXPECT_EQ(row("select MESSAGETYPE, SENTDATE from MAILBOX where MESSAGEID = 801"),
              (QVariantList{"S", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))}));
    EXPECT_TRUE(server.received().isEmpty());

    dialogs.answer(Button::Yes, "This message has been sent before");
    // The same editor is used again, which shows that the refusal left it able to send.
    EXPECT_EQ(e.Send().modalResult, Ok);
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_NE(row("select SENTDATE from MAILBOX where MESSAGEID = 801").value(0).toDateTime().date(), QDate(2020, 1, 2));
}

TEST_F(MessageEditorSends, AFailedFirstWriteStopsTheSending)
{
    MessageEditor e(module.MainFIBDatabase);
    // 300 characters are more than the subject column takes, so the write that Send makes before
    // it connects has to fail.
    e.OpenFormWith(802, "a@x.example", "", "", QString(300, QLatin1Char('s')), "Body", "", false, "");
    try {
        (void)e.Send();
        // Reached only when Send does not throw.
        ADD_FAILURE() << "a subject longer than its column was stored";
    } catch (const NamedFailure &f) {
        EXPECT_EQ(f.where(), "updating message details");
    }
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_EQ(stored(802), "");
}

TEST_F(MessageEditorSends, NoSubjectQuestions)
{
    MessageEditor e(module.MainFIBDatabase);
    e.OpenFormWith(803, "a@x.example", "", "", "", "Body", "", false, "");
    dialogs.answer(Button::No, "no subject, are you sure you wish to send it");
    EXPECT_EQ(e.Send().next, EditorOutcome::Next::FocusSubject);
    // The message is already stored as a draft when the question about the subject comes, so
    // answering No loses nothing.
    EXPECT_EQ(stored(803), "D");
    dialogs.answer(Button::Yes, "no subject, are you sure you wish to send it");
    EXPECT_EQ(e.Send().modalResult, Ok);
    EXPECT_EQ(stored(803), "S+sent");
}

TEST_F(MessageEditorSends, CancelKeepsADraftOnlyWhenAsked)
{
    {
        MessageEditor e(module.MainFIBDatabase);
        e.OpenFormWith(811, "a@x.example", "", "", "Draft", "Body", "", false, "");
        dialogs.answer(Button::Yes, "Do you wish to save a draft of this message?");
        // Yes here means that the draft was written; the next block shows that No closes with
        // Cancel and leaves no row.
        EXPECT_EQ(e.Cancel().modalResult, Yes);
    }
    EXPECT_EQ(stored(811), "D");
    {
        MessageEditor e(module.MainFIBDatabase);
        e.OpenFormWith(812, "a@x.example", "", "", "Draft", "Body", "", false, "");
        dialogs.answer(Button::No, "Do you wish to save a draft of this message?");
        EXPECT_EQ(e.Cancel().modalResult, Cancel);
    }
    EXPECT_EQ(stored(812), "");
    {
        MessageEditor e(module.MainFIBDatabase);
        // Opens the draft saved by the first block. Loading a row must not count as a change, so
        // Cancel closes without a question and no answer is queued.
        e.OpenFormWith(811, "", "", "", "", "", "", false, "");
        EXPECT_FALSE(e.modified());
        EXPECT_EQ(e.Cancel().modalResult, Cancel);
        e.OpenFormWith(811, "", "", "", "", "", "", false, "");
        // Written to the data set directly, as a bound field would do, which is enough to make the
        // editor count as modified.
        e.dataSet().setValue("SUBJECT", "Changed");
        EXPECT_TRUE(e.modified());
        dialogs.answer(Button::Yes, "Do you wish to save changes to this message?");
        EXPECT_EQ(e.Cancel().modalResult, Yes);
    }
    EXPECT_EQ(row("select SUBJECT from MAILBOX where MESSAGEID = 811"), QVariantList{"Changed"});
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(MessageEditorTest, FurtherRecipientsAndAttachments)
{
    struct Case
    {
        QString further;
        QString to, bcc;
    };
    // Several further recipients go to BCC and leave To alone, while a single one replaces To:
    // "a@x" pushes out "first@z" and BCC stays empty. With none, To is kept.
    const Case cases[] = {
        {"a@x,b@y", "first@z", "a@x,b@y"},
        {"a@x", "a@x", ""},
        {"", "first@z", ""},
    };
    int id = 900;
    for (const Case &c : cases) {
        MessageEditor e(module.MainFIBDatabase);
        e.OpenFormWith(++id, "first@z", "cc@z", c.further, "S", "B", "", false, "");
        EXPECT_EQ(e.dataSet().value("TOADD").toString(), c.to) << c.further.toStdString();
        EXPECT_EQ(e.dataSet().value("BCC").toString(), c.bcc) << c.further.toStdString();
        EXPECT_EQ(e.dataSet().value("CC").toString(), "cc@z");
        // The priority of a new message when nobody has chosen one.
        EXPECT_EQ(e.priority(), 2);
    }

    MessageEditor e(module.MainFIBDatabase);
    e.OpenFormWith(910, "a@x", "", "", "S", "B", "/f/one.pdf\n/f/two.pdf\n/f/three.pdf", true, "");
    ASSERT_EQ(e.attachments().size(), 3);
    // Counts from zero, so this removes two.pdf. The list, the joined text and the ATTACHMENTS
    // column must then agree.
    e.removeAttachment(1);
    EXPECT_EQ(e.attachments(), (QStringList{"/f/one.pdf", "/f/three.pdf"}));
    EXPECT_EQ(e.GetAttachments(), "/f/one.pdf\n/f/three.pdf");
    EXPECT_EQ(e.dataSet().value("ATTACHMENTS").toString(), "/f/one.pdf\n/f/three.pdf");
    EXPECT_EQ(e.dataSet().value("RETREC").toString(), "T");
}

TEST_F(MessageEditorTest, TheStoredPriorityIsShownAndTheDesktopRouteGetsTheMessage)
{
    RecordingMailProgram recorder;
    const QString file = writeFile("fixture.pdf", "x");
    exec("insert into MAILBOX (MESSAGEID, MESSAGETYPE, TOADD, CC, BCC, SUBJECT, BODY, PRIORITY, ATTACHMENTS) values "
         "(950, 'O', 'a@x.example,b@y.example', 'c@z.example', 'd@w.example', 'Round 1', 'Zoë''s body', 0, ?)",
         {file});
    // Set before the window is created, as the last choice decides which route it starts on; 1 is
    // the desktop program and 0 the editor's own client.
    LastChoices().LastMailClient = 1;
    mail::TMessageEditorForm form;
    form.OpenFormWith(950, "", "", "", "", "", "", false, "");
    form.show();
    auto *priority = qobject_cast<QComboBox *>(form.fieldEditor("PRIORITY"));
    ASSERT_NE(priority, nullptr);
    // The row holds 0, which the box shows as its highest level.
    EXPECT_EQ(priority->currentText(), "Highest");
    ASSERT_TRUE(form.RouteOutlook->isChecked());
    online = false; // the desktop route does not ask about the connection
    form.SendBtn->click();
    EXPECT_EQ(form.result(), Ok);
    // CC and BCC are passed as options, while To is split at the comma and its addresses come last
    // as plain arguments.
    EXPECT_EQ(recorder.arguments(),
              (QStringList{"--utf8", "--cc", "c@z.example", "--bcc", "d@w.example", "--subject", "Round 1", "--body",
                           QStringLiteral("Zoë's body"), "--attach", file, "a@x.example", "b@y.example"}));
    // The row is marked as sent once the desktop program has taken the message, although the SMTP
    // server saw nothing.
    EXPECT_EQ(stored(950), "S+sent");
    EXPECT_EQ(ReadSetting("Last Mail Client", 0, "I", true, LauncherKey).toInt(), 1);
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_FALSE(askedAbout("not online"));
}

TEST_F(MessageEditorTest, TheWindowShowsTheSendingErrorsOfTheEditor)
{
    // No recipient: the window says so and stays open.
    mail::TMessageEditorForm form;
    form.OpenFormWith(970, "", "", "", "Subject", "Body", "", false, "", "MailBox");
    form.show();
    form.SendBtn->click();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text,
              "The message has no recipients, you must enter at least one before sending it.");
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_TRUE(form.isVisible());

    // A server that is not there: the window says the message was not sent, then closes.
    dialogs.clear();
    // The settings still name the port of the stopped server, so the connection attempt fails.
    server.stop();
    mail::TMessageEditorForm second;
    second.OpenFormWith(971, "a@x.example", "", "", "Subject", "Body", "", false, "", "MailBox");
    second.show();
    second.SendBtn->click();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().first().text.startsWith("Message does not appear to have been sent for some reason"));
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
    // The window closes with Ok even though the sending failed, just as the bare editor does in
    // the table above.
    EXPECT_EQ(second.result(), Ok);
}

TEST_F(MessageEditorTest, WithoutAMailProgramTheRouteStaysInternal)
{
    // The environment belongs to the whole process, so the search path is kept in a second
    // variable and put back right after the click.
    qputenv("PATH_SAVED_FOR_TEST", qgetenv("PATH"));
    // Points the search at the folder of the test's own files, where no mail program can be found.
    qputenv("PATH", files.path().toLocal8Bit());
    mail::TMessageEditorForm form;
    form.OpenFormWith(960, "a@x", "", "", "S", "B", "", false, "");
    form.show();
    form.RouteOutlook->click();
    qputenv("PATH", qgetenv("PATH_SAVED_FOR_TEST"));
    EXPECT_TRUE(form.RouteInternal->isChecked());
    EXPECT_TRUE(askedAbout("Neither Microsoft Outlook nor Outlook Express appear to be installed"));
}

} // namespace
} // namespace pennant::testing
