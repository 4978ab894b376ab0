// "Zip and Email": the support message sent through the program's own SMTP
// client to the test server (STARTTLS and a login), handed to the desktop's
// mail program, and its refusals and failures.

#include "MailFixture.h"
#include "SmtpTestServer.h"
#include "OnModal.h"
#include "PythonPeer.h"

#include "app/Startup.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MailSettings.h"
#include "mail/MessageEditor.h"
#include "mail/forms/MessageEditorForm.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "maintenance/SupportMail.h"
#include "maintenance/forms/SupportMessageEditor.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/CrashReport.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTimer>
#include <QTreeWidget>

namespace pennant::testing {
namespace {

using maintenance::SupportPackage;
using maintenance::TSupportMessageEditor;
using ui::Button;

// Fixture for the support window: a server that demands a login, settings that match it, and a
// package with a data file and an information file. Tests change package or options before they
// create the window, which takes both in its constructor.
class SupportMailTest : public MailTest
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(cert.ok());
        // The server's options are filled in before start(), so the first connection already meets
        // the demand for a login.
        server.options.user = "alice";
        server.options.password = "s3cret-pw";
        server.options.requireAuth = true;
        ASSERT_TRUE(server.start(cert));
        put("SMTP Server", "127.0.0.1");
        put("SMTP Server Port", QString::number(server.port()));
        WriteSetting(QStringLiteral("Use Authentication"), true, QStringLiteral("B"), true, LauncherKey);
        put("SMTP User ID", "alice");
        // Has to equal the password in the server's options above; the case with a refused login
        // works by changing only this side.
        settings::SecretStore::write(SmtpPasswordSecret, "s3cret-pw");
        // Stored under ProductKey, unlike the mail settings. The name turns up again as part of
        // the From header of the sent message.
        WriteSetting(QStringLiteral("Install_Organisation"), QStringLiteral("Riverbend Netball Association"),
                     QStringLiteral("S"), true, ProductKey);
        // Shared by the whole class MessageEditor, and the support window depends on it too:
        // without it the connection to the test server is refused.
        mail::MessageEditor::setTrustedCertificates(cert.certFile());
        package.zipName = writeFile("pennant.zip", QByteArray("PK\x03\x04 zipped data \x00\xff", 20));
        package.infoFile = writeFile("Info.txt", "Program version: 1.0\n");
        package.subject = "Riverbend - Pennantry Data";
        package.senderAddress = "secretary@riverbend.example";
        // The title appears in the message shown after a successful sending and the support
        // address fills the To box.
        options.applicationTitle = "Pennantry";
        options.supportAddress = "support@help.example";
        // The connection test is pointed at the test server, so it needs no network outside this
        // machine.
        options.webHost = "127.0.0.1:" + QString::number(server.port());
    }
    // Takes the trust back, since it would otherwise last into the tests that follow.
    void TearDown() override { mail::MessageEditor::setTrustedCertificates({}); }

    // Static, so that the case functions further down can call it without capturing the fixture.
    static void put(const char *name, const QString &value)
    {
        WriteSetting(QString::fromUtf8(name), value, QStringLiteral("S"), true, LauncherKey);
    }
    // True when one of the dialogs since the last clear() contains the words; upper and lower case
    // count.
    bool told(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }

    SmtpTestCertificate cert;
    SmtpTestServer server;
    // Stays idle except in the case of the odd greeting, which starts a small script on it.
    PythonPeer greeter;
    SupportPackage package;
    maintenance::SupportEditorOptions options;
};

// The full successful path: two files are added by hand to the two of the package, and priority,
// receipt, login and encryption are checked on the server's side.
TEST_F(SupportMailTest, SentWithEveryAttachmentThePriorityAndTheReceipt)
{
    const QString notes = writeFile("notes.txt", "The ladder shows 7.1000000000000005\n");
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    const QString picture = writeFile("screen.png", QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10));
    TSupportMessageEditor form(package, options);
    form.show();
    EXPECT_EQ(form.ToEdit->text(), "support@help.example");
    EXPECT_EQ(form.EmailEdit->text(), "secretary@riverbend.example");
    EXPECT_EQ(form.PriorityBox->currentText(), "Normal");
    // The path is queued before the click, because the button asks for a file and takes the answer
    // at once.
    dialogs.answerText(notes);
    form.AttachmentButton->click();
    dialogs.answerText(picture);
    form.AttachmentButton->click();
    // The two files of the package come first, then the added ones in the order they were picked.
    ASSERT_EQ(form.FilesList->topLevelItemCount(), 4);
    EXPECT_EQ(form.FilesList->topLevelItem(0)->text(0), "pennant.zip");
    EXPECT_EQ(form.FilesList->topLevelItem(3)->text(0), "screen.png");
    form.DescriptionMemo->setPlainText(QStringLiteral("The ladder's percentages look wrong after round 2."));
    form.PriorityBox->setCurrentIndex(1); // High
    form.ReturnReceiptCheck->setChecked(true);
    form.SendButton->click();

    // The click returned only after the sending had ended, so the result is final here.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(told("A backup copy of your Pennantry data has been created and emailed to Kestrelby."));
    EXPECT_EQ(dialogs.pending(), 0);
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    const auto &got = received.at(0);
    EXPECT_TRUE(got.tls);
    EXPECT_EQ(got.authUser, "alice");
    // The envelope sender is the bare address; the display name appears only in the From header,
    // checked below.
    EXPECT_EQ(got.from, "<secretary@riverbend.example>");
    EXPECT_EQ(got.rcpt, QStringList{"<support@help.example>"});
    const ParsedMail mail = ParsedMail::parse(got.data);
    EXPECT_EQ(mail.headers.value("subject"), "Riverbend - Pennantry Data");
    EXPECT_TRUE(mail.headers.value("from").contains("Riverbend Netball Association")) << qPrintable(mail.headers.value("from"));
    // The number in the header is the index in the box plus one: index 1 gives "2 (High)".
    EXPECT_EQ(mail.headers.value("x-priority"), "2 (High)");
    EXPECT_EQ(mail.headers.value("importance"), "high");
    // The receipt is asked for at the sender's own address, and only because the box was ticked.
    EXPECT_TRUE(mail.headers.value("disposition-notification-to").contains("secretary@riverbend.example"));
    EXPECT_EQ(mail.text, QStringLiteral("The ladder's percentages look wrong after round 2."));
    EXPECT_EQ(mail.files.size(), 4);
    // Compared byte by byte, the zero and 0xff near the end included, so any damage from the
    // encoding would show.
    EXPECT_EQ(mail.files.value("pennant.zip"), QByteArray("PK\x03\x04 zipped data \x00\xff", 20));
    EXPECT_EQ(mail.files.value("Info.txt"), QByteArray("Program version: 1.0\n"));
    EXPECT_EQ(mail.files.value("notes.txt"), QByteArray("The ladder shows 7.1000000000000005\n"));
    EXPECT_EQ(mail.files.value("screen.png"), QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10));
    // 0 stands for the program's own client, which has just been used and is remembered as the
    // last choice.
    EXPECT_EQ(LastChoices().LastMailClient, 0);
    // The password went to the server and nowhere else.
    EXPECT_FALSE(allSettingsText().contains("s3cret-pw"));
    for (const ui::Question &q : dialogs.asked())
        EXPECT_FALSE(q.text.contains("s3cret-pw"));
}

// Each refusal or failure: what the user is told, the window still open and
// nothing sent.
TEST_F(SupportMailTest, RefusalsAndFailuresKeepTheWindowOpen)
{
    struct Case
    {
        const char *what;
        // Spoils one thing in a setup that otherwise works. It runs before the window is created.
        std::function<void(SupportMailTest &)> arrange;
        QString description;
        // Looked for in the last dialog, so other messages may come before it.
        QString told;
    };
    // The connection cases go by stage: no connection, an unknown certificate, a strange greeting
    // and a refused login. The expected place names show that the message tells these stages
    // apart.
    const QList<Case> cases{
        {"an empty description", [](SupportMailTest &) {}, "   ",
         "Please type a description of your problem before sending the message."},
        {"offline with the own client", [](SupportMailTest &t) { t.online = false; }, "Help",
         "Please make sure that you are online before trying to send the message"},
        {"a server that refuses the connection",
         [](SupportMailTest &) {
             // Listening and closing again yields a port that was free a moment ago, so a
             // connection to it is refused instead of timing out.
             QTcpServer closed;
             ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
             // Must be read while the socket is still listening, since closing it resets the port.
             const quint16 port = closed.serverPort();
             closed.close();
             put("SMTP Server Port", QString::number(port));
         },
         "Help", maintenance::SupportConnectingPlace},
        {"a certificate the program does not trust",
         [](SupportMailTest &) { mail::MessageEditor::setTrustedCertificates({}); }, "Help",
         maintenance::SupportConnectingPlace},
        {"a server that greets with a code no server uses",
         [](SupportMailTest &t) {
             // The script greets with a reply code of 999 and answers nothing further, so the
             // client has to give up on the greeting itself. The port it listens on arrives as its
             // first argument.
             ASSERT_TRUE(t.greeter.startCode(QStringLiteral(
                 "import socket, sys, time\n"
                 "s = socket.socket()\n"
                 "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                 "s.bind(('127.0.0.1', int(sys.argv[1])))\n"
                 "s.listen(8)\n"
                 "while True:\n"
                 "    c, _ = s.accept()\n"
                 "    c.sendall(b'999 who knows\\r\\n')\n")));
             // The peer's port is written to the settings only after the script has started.
             put("SMTP Server Port", QString::number(t.greeter.port()));
         },
         "Help", maintenance::SupportGreetingPlace},
        {"a refused login",
         [](SupportMailTest &) { settings::SecretStore::write(SmtpPasswordSecret, "wrong-pw"); }, "Help",
         maintenance::SupportLoginPlace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // From here the loop puts back what an earlier case may have changed: the connection flag,
        // port, password and trusted certificate. A new case that changes another setting needs a
        // line here too.
        dialogs.clear();
        online = true;
        put("SMTP Server Port", QString::number(server.port()));
        settings::SecretStore::write(SmtpPasswordSecret, "s3cret-pw");
        mail::MessageEditor::setTrustedCertificates(cert.certFile());
        // After the reset, which would otherwise undo it, and before the window is created.
        c.arrange(*this);
        TSupportMessageEditor form(package, options);
        form.show();
        form.DescriptionMemo->setPlainText(c.description);
        form.SendButton->click();
        EXPECT_TRUE(form.isVisible());
        // A sending state left behind would mean that the failed attempt had not been wound up.
        EXPECT_FALSE(form.isSending());
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_TRUE(dialogs.asked().last().text.contains(c.told)) << qPrintable(dialogs.asked().last().text);
        // The list is not emptied between cases, so this covers the current case and those before
        // it.
        EXPECT_TRUE(server.received().isEmpty());
        form.hide();
    }

    // The refused connection mended in the settings ("Setup" writes them):
    // the next Send goes out from the same window.
    dialogs.clear();
    // The last case of the loop left a wrong password behind, with which the second Send below
    // would fail at the login.
    settings::SecretStore::write(SmtpPasswordSecret, "s3cret-pw");
    mail::MessageEditor::setTrustedCertificates(cert.certFile());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Written while the socket still has its port; the close that follows makes it unreachable.
    put("SMTP Server Port", QString::number(closed.serverPort()));
    closed.close();
    TSupportMessageEditor form(package, options);
    form.show();
    form.DescriptionMemo->setPlainText("Help");
    form.SendButton->click();
    EXPECT_TRUE(told(maintenance::SupportConnectingPlace));
    put("SMTP Server Port", QString::number(server.port()));
    // The same window sends again without being reopened, so the server settings have to be read
    // at each Send and not once at the start.
    form.SendButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The first attempt left nothing on the server, so the single message is the one from the
    // second.
    EXPECT_EQ(server.received().size(), 1);
}

// A server that offers no STARTTLS: without a login the message goes out
// over the plain connection; with one nothing goes out, the password is not
// sent and the user is told why.
TEST_F(SupportMailTest, AServerWithoutTlsTakesTheMessageOnlyWithoutALogin)
{
    // A second server beside the one of the fixture. Only the port in the settings decides which
    // of them the client talks to.
    SmtpTestServer plain;
    // Set before the start, so the server never announces STARTTLS.
    plain.options.offerTls = false;
    plain.options.requireAuth = false;
    ASSERT_TRUE(plain.start(cert));
    put("SMTP Server Port", QString::number(plain.port()));

    {
        // Authentication is still on from SetUp, so this window has a password to protect.
        TSupportMessageEditor form(package, options);
        form.show();
        form.DescriptionMemo->setPlainText("Help");
        form.SendButton->click();
        EXPECT_TRUE(form.isVisible());
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_TRUE(dialogs.asked().last().text.contains("does not offer a secure (TLS) connection"))
            << qPrintable(dialogs.asked().last().text);
        EXPECT_TRUE(dialogs.asked().last().text.contains("password was not sent"));
        EXPECT_TRUE(plain.received().isEmpty());
        // The server records a login attempt in masked form as "AUTH ***". Its absence shows that
        // the client stopped before the login, and not merely that the login failed.
        EXPECT_FALSE(plain.commands().contains("AUTH ***")) << qPrintable(plain.commands().join(" | "));
        form.hide();
    }

    // With no login there is no password to expose, so the same server and the plain connection
    // are now accepted.
    WriteSetting(QStringLiteral("Use Authentication"), false, QStringLiteral("B"), true, LauncherKey);
    dialogs.clear();
    TSupportMessageEditor form(package, options);
    form.show();
    form.DescriptionMemo->setPlainText("Help");
    form.SendButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto received = plain.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_FALSE(received.at(0).tls);
    // No user name arrived either, although one is still stored in the settings.
    EXPECT_TRUE(received.at(0).authUser.isEmpty());

    // A server that offers STARTTLS is still spoken to over TLS.
    put("SMTP Server Port", QString::number(server.port()));
    // Back to the fixture's server with the login switched on, to show that the plain sending did
    // not change how the next one connects.
    WriteSetting(QStringLiteral("Use Authentication"), true, QStringLiteral("B"), true, LauncherKey);
    TSupportMessageEditor again(package, options);
    again.show();
    again.DescriptionMemo->setPlainText("Help");
    again.SendButton->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // The messages above went to the other server, so this is the first one here.
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_TRUE(server.received().at(0).tls);
}

TEST_F(SupportMailTest, CancelWhileSendingDropsTheConnectionAndNamesTheDataFile)
{
    TSupportMessageEditor form(package, options);
    form.show();
    form.DescriptionMemo->setPlainText("Help");
    // Queued before the sending starts, because the question comes up in the middle of it.
    dialogs.answer(Button::Yes, "Are you sure you wish to cancel the email?");
    bool clickedWhileSending = false;
    // A timer of zero fires at the next turn of the event loop. None runs between here and the
    // click on Send, so the first turn is the one inside the sending. The window as context object
    // drops the timer if the window goes away first.
    QTimer::singleShot(0, &form, [&] {
        // Recorded before the click on Cancel, since the cancelling ends the sending state.
        clickedWhileSending = form.isSending();
        form.CancelButton->click();
    });
    // Does not return until the cancelled sending has unwound, so the local variable captured by
    // reference is still alive when the timer fires.
    form.SendButton->click();
    // Would stay false if the timer had fired outside the sending, and the checks below would then
    // prove nothing about an interrupted one.
    EXPECT_TRUE(clickedWhileSending);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The user sees the path with the separators of the platform, so the expected text is
    // converted in the same way.
    EXPECT_TRUE(told(QStringLiteral("Your current data has been backed up to %1 and the support email has been cancelled.")
                         .arg(QDir::toNativeSeparators(package.zipName))));
    // Dropping the connection on purpose must not be reported as a failure to send.
    EXPECT_FALSE(told(maintenance::SupportSendingPlace));
    EXPECT_TRUE(server.received().isEmpty());

    // Cancel answered No keeps the window open.
    TSupportMessageEditor again(package, options);
    again.show();
    // Nothing is being sent this time; the question comes for an idle window as well.
    dialogs.answer(Button::No, "Are you sure you wish to cancel the email?");
    again.CancelButton->click();
    EXPECT_TRUE(again.isVisible());
}

TEST_F(SupportMailTest, TheDesktopRouteGetsTheFourFilesTheDataFileFirst)
{
    {
        // Without a desktop mail program the choice is not offered: the own client sends.
        const QByteArray path = qgetenv("PATH");
        // A folder that does not exist leaves no program to be found, so the window has no desktop
        // client to offer.
        qputenv("PATH", QByteArray("/nonexistent"));
        // The remembered choice is the desktop client, yet it must not matter when there is none.
        LastChoices().LastMailClient = 1;
        TSupportMessageEditor form(package, options);
        form.show();
        EXPECT_FALSE(form.MailClientGroup->isVisible());
        // The environment is shared by the whole process, so the old search path returns before
        // the second half of the test.
        qputenv("PATH", path);
    }
    // Stands in for the desktop mail program and keeps the arguments it was called with.
    RecordingMailProgram program;
    online = false; // the desktop route needs no connection test
    // With a desktop program present the same remembered choice now selects its button.
    LastChoices().LastMailClient = 1;
    const QString first = writeFile("first.txt", "1");
    const QString second = writeFile("second.txt", "2");
    TSupportMessageEditor form(package, options);
    form.show();
    ASSERT_TRUE(form.MailClientGroup->isVisible());
    EXPECT_TRUE(form.DesktopClientButton->isChecked());
    dialogs.answerText(first);
    form.AttachmentButton->click();
    dialogs.answerText(second);
    form.AttachmentButton->click();
    form.DescriptionMemo->setPlainText("The draw skips round 3");
    form.SendButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(told("The message has been placed in your Outlook Outbox."));
    const QStringList args = program.arguments();
    // Counts the arguments that contain the address, so it may be passed once only.
    EXPECT_EQ(args.filter("support@help.example").size(), 1) << qPrintable(args.join(" | "));
    EXPECT_TRUE(args.contains("Riverbend - Pennantry Data"));
    EXPECT_TRUE(args.contains("The draw skips round 3"));
    QStringList attached;
    // Stops one short of the end, because a path is expected after each "--attach". For
    // "--attach", "a", "--attach", "b" the list becomes a, b.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args.at(i) == "--attach")
            attached << args.at(i + 1);
    // The order matters here: the data file, the information file, then the added files as they
    // were picked.
    EXPECT_EQ(attached, (QStringList{package.zipName, package.infoFile, first, second}));
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_EQ(LastChoices().LastMailClient, 1);
}

// Reads the two sources of a sender address one by one: the profiles in the database and the
// setting of this machine.
TEST_F(SupportMailTest, TheSenderComesFromAnUploaderProfileElseTheSetting)
{
    // With no profile stored the result is an empty string and not an error, so a caller can go on
    // to the setting.
    EXPECT_EQ(maintenance::UploaderProfileSenderAddress(module.MainFIBDatabase), QString());
    exec("insert into KBYUPLOADERPROFILES (PROFILEID, DESCRIPTION, SENDERADDRESS) values (7, 'Results', "
         "'results@riverbend.example')");
    EXPECT_EQ(maintenance::UploaderProfileSenderAddress(module.MainFIBDatabase), "results@riverbend.example");
    put("Sender E-Mail Address", "desk@riverbend.example");
    EXPECT_EQ(maintenance::MachineSenderAddress(), "desk@riverbend.example");
}

// No sender address: nothing goes out and the user is asked for one. An
// address given through "Setup" in the same window fills the Email box and
// the message goes out from it.
TEST_F(SupportMailTest, AMessageWithoutSenderIsNotSentAndSetupGivesTheSender)
{
    package.senderAddress.clear();
    // The sender was cleared before this line because the window copies it into the Email box when
    // it is created.
    TSupportMessageEditor form(package, options);
    form.show();
    EXPECT_EQ(form.EmailEdit->text(), "");
    form.DescriptionMemo->setPlainText("The ladder is wrong");
    form.SendButton->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(told("Please type your e-mail address in the Email box"));
    EXPECT_TRUE(server.received().isEmpty());

    // Has to exist before the click on Setup: that click does not return until the modal window
    // closes, so the function must be waiting to fill it in and press OK.
    test::OnModal<mail::TWorkstationSetupForm> setup([](mail::TWorkstationSetupForm &f) {
        f.Email->setText("desk@riverbend.example");
        f.OKBtn->click();
    });
    form.SetupButton->click();
    // Shows that the setup window did open, exactly once; otherwise the address below could not
    // come from it.
    EXPECT_EQ(setup.count, 1);
    EXPECT_EQ(form.EmailEdit->text(), "desk@riverbend.example");
    // The same window now sends, with the address that Setup put into the box.
    form.SendButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).from, "<desk@riverbend.example>");
    EXPECT_TRUE(ParsedMail::parse(received.at(0).data).headers.value("from").contains("desk@riverbend.example"));

    // The SMTP client refuses a message without sender whoever sends it.
    net::MailMessage bare = maintenance::BuildSupportMail(form.message());
    // Blanks only, so a check for an empty string alone would let it through.
    bare.fromAddress = "  ";
    // Calls the client directly and so goes round the window's own check of the Email box; the
    // refusal must come from the client itself.
    const net::SmtpResult r = net::sendMail(mail::SmtpServerFromSettings(), bare);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("no sender address")) << qPrintable(r.error);
    // Still the one message from above.
    EXPECT_EQ(server.received().size(), 1);
}

TEST_F(SupportMailTest, TheMessageEditorsPriorityGoesOutToo)
{
    // This fixture does not write a sender in SetUp, and the client refuses a message without one.
    // It has to be stored before LoadSettings.
    put("Sender E-Mail Address", "secretary@riverbend.example");
    mail::MessageEditor e(module.MainFIBDatabase);
    e.OpenFormWith(601, "a@one.example", "", "", "Fixtures", "Round 1", "", false, "");
    e.LoadSettings();
    // Index 0 becomes 1 in the header, by the same step of one as in the support window.
    e.setPriority(0); // Highest
    EXPECT_EQ(e.Send().next, mail::EditorOutcome::Next::Close);
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    const ParsedMail mail = ParsedMail::parse(received.at(0).data);
    EXPECT_EQ(mail.headers.value("x-priority"), "1 (Highest)");
    // OpenFormWith was given false for the receipt, so the header must be missing altogether and
    // not just empty.
    EXPECT_FALSE(mail.headers.contains("disposition-notification-to"));
}

// An error nobody handled: its report is saved, the person is asked whether
// to send it and, on Yes, the support message opens on it, addressed to
// support, with the report and its attached files; Send mails it through the
// program's own client. No sends nothing; Cancel in the window says where the
// report stays.
TEST_F(SupportMailTest, ACrashReportIsOfferedAndMailedToSupportWithItsFiles)
{
    // The window opened for a report has no package prepared by the fixture, so its Email box is
    // filled from this setting.
    put("Sender E-Mail Address", "desk@riverbend.example");
    const QString log = writeFile("bootstrap.zip", QByteArray("PK\x05\x06 upgrade log", 17));
    sys::CrashReporter reporter;
    // Reports go into a folder below the test's own files and not into the user's.
    reporter.setFolder(QDir(files.path()).filePath("Error Logs"));
    reporter.setSubject("Pennantry Vantory Error Log from Riverbend");
    reporter.setMessage("This is an error log report.");
    // With this filter the EPYCException at the end of the test produces no report, while the two
    // standard exceptions before it do.
    reporter.setFilter(CrashReportFilter);
    // Given as a function, so the list is made when a report is written and not when the reporter
    // is set up.
    reporter.setAttachments([log] { return QStringList{log}; });
    // The program's sender, with the connection test pointed at the test server.
    reporter.setSender([this](const QString &report, const QStringList &copies) {
        maintenance::SupportEditorOptions o = CrashReportEditorOptions();
        EXPECT_EQ(o.supportAddress, "support@pennantry.net");
        // Only the host of the connection test is replaced; the other options stay as the program
        // sets them, which is why the support address above is checked first.
        o.webHost = options.webHost;
        maintenance::OpenSupportMessageEditor(CrashReportPackage(report, copies), o);
    });
    // Captured by reference below, so changing it later changes what the next opened window does.
    enum class Act { Send, Cancel } act = Act::Send;
    // Serves both openings of the window in this test: it checks the prefilled fields, then sends
    // or cancels as act says.
    test::OnModal<TSupportMessageEditor> editor([&](TSupportMessageEditor &f) {
        EXPECT_EQ(f.windowTitle(), "Send Error Report");
        EXPECT_EQ(f.ToEdit->text(), "support@pennantry.net");
        EXPECT_EQ(f.SubjectEdit->text(), "Pennantry Vantory Error Log from Riverbend");
        EXPECT_EQ(f.EmailEdit->text(), "desk@riverbend.example");
        EXPECT_EQ(f.DescriptionMemo->toPlainText(), "This is an error log report.");
        // The report itself and the copy of the log file.
        EXPECT_EQ(f.FilesList->topLevelItemCount(), 2);
        if (act == Act::Cancel) {
            f.CancelButton->click();
            return;
        }
        f.DescriptionMemo->appendPlainText("It happened while saving a match.");
        f.SendButton->click();
    });

    dialogs.answer(Button::Yes, "Would you like to send it to support now?");
    // The exception is wrapped without being thrown. The call covers the whole course, from saving
    // the report through the question to the mail, and returns the path of the saved report.
    const QString report = ui::handleEscapedException(std::make_exception_ptr(std::runtime_error("the ladder has no rows")));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(editor.count, 1);
    // The first dialog is the offer to send; those that follow belong to the window.
    EXPECT_EQ(dialogs.asked().first().buttons, Button::Yes | Button::No);
    EXPECT_TRUE(dialogs.asked().first().text.contains("the ladder has no rows"));
    // The report is saved before the question is put, so its path can be named there.
    EXPECT_TRUE(dialogs.asked().first().text.contains(QDir::toNativeSeparators(report)));
    EXPECT_TRUE(told("error report has been emailed to Kestrelby."));
    auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.at(0).tls);
    EXPECT_EQ(received.at(0).rcpt, QStringList{"<support@pennantry.net>"});
    EXPECT_EQ(received.at(0).from, "<desk@riverbend.example>");
    const ParsedMail mail = ParsedMail::parse(received.at(0).data);
    EXPECT_EQ(mail.headers.value("subject"), "Pennantry Vantory Error Log from Riverbend");
    // Mail text comes with CRLF line ends, which are reduced to plain line feeds before comparing.
    EXPECT_EQ(QString(mail.text).replace("\r\n", "\n"), "This is an error log report.\nIt happened while saving a match.");
    const QString reportName = QFileInfo(report).fileName();
    // The copy bears the name of its report, so files of different reports do not collide: a
    // report "x.txt" would give "x bootstrap.zip".
    const QString copyName = QFileInfo(report).completeBaseName() + " bootstrap.zip";
    QStringList names = mail.files.keys();
    // Both lists are sorted, because the report's name is not known beforehand and the order of
    // the files does not matter here.
    names.sort();
    QStringList expected{reportName, copyName};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(mail.files.value(reportName).contains("the ladder has no rows"));
    EXPECT_EQ(mail.files.value(copyName), QByteArray("PK\x05\x06 upgrade log", 17));

    // No: the report stays saved and nothing opens or goes out.
    dialogs.clear();
    dialogs.answer(Button::No, "Would you like to send it to support now?");
    const QString kept = ui::handleEscapedException(std::make_exception_ptr(std::logic_error("bad index")));
    // Answering No still leaves the file on disk.
    EXPECT_TRUE(QFileInfo::exists(kept));
    // The count did not move, so the support window was not opened for this error.
    EXPECT_EQ(editor.count, 1);
    EXPECT_EQ(server.received().size(), 1);

    // Cancel in the window: asked, then told where the report is kept.
    dialogs.clear();
    act = Act::Cancel;
    // Two answers in the order in which they are needed: first the offer, then the question inside
    // the window.
    dialogs.answer(Button::Yes, "Would you like to send it to support now?");
    dialogs.answer(Button::Yes, "Are you sure you wish to cancel the email?");
    const QString cancelled = ui::handleEscapedException(std::make_exception_ptr(std::logic_error("bad index")));
    EXPECT_EQ(editor.count, 2);
    // Names the place of the report, since after a cancel the user has no other hint of where it
    // is.
    EXPECT_TRUE(told("The error report has not been sent. It is kept at " + QDir::toNativeSeparators(cancelled) + "."));
    EXPECT_EQ(server.received().size(), 1);
    // Both answers were used up, so both questions were really asked.
    EXPECT_EQ(dialogs.pending(), 0);

    // The program's own refusals are not reported and nothing is offered.
    dialogs.clear();
    // An empty path means that no report was written. The user sees a single dialog with just the
    // text of the exception and no offer to send it.
    EXPECT_TRUE(ui::handleEscapedException(std::make_exception_ptr(EPYCException("Cannot find that User ID"))).isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "Cannot find that User ID");
}

} // namespace
} // namespace pennant::testing
