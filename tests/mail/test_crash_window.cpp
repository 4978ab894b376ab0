// An error nobody foresaw, met in a real window's handler while the program's
// own application object runs the events: it reaches the crash reporter set up
// as the program sets it up, the person is asked whether to send the report,
// and Yes opens the support message, whose Send mails it to support through
// the program's own client (a recording SMTP peer on 127.0.0.1).
//
// This program's main() makes the program's application object
// (ui::TApplication) instead of a plain one: an exception escaping an event
// handler ends in its notify(), as in the program.

#include "MailFixture.h"
#include "OnModal.h"
#include "SmtpTestServer.h"

#include "app/Startup.h"
#include "core/MailSettings.h"
#include "mail/forms/MailBoxForm.h"
#include "maintenance/forms/SupportMessageEditor.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/CrashReport.h"
#include "platform/sys/Desktop.h"
#include "platform/ui/Application.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <stdexcept>

namespace pennant::testing {
namespace {

using maintenance::TSupportMessageEditor;
using ui::Button;

class CrashWindowTest : public MailTest
{
};

TEST_F(CrashWindowTest, AnUnexpectedErrorInAWindowsHandlerIsOfferedAndMailedToSupport)
{
    ASSERT_NE(dynamic_cast<ui::TApplication *>(QCoreApplication::instance()), nullptr)
        << "this program runs on the program's application object";
    SmtpTestCertificate cert;
    ASSERT_TRUE(cert.ok());
    SmtpTestServer server;
    server.options.offerTls = false;
    server.options.requireAuth = false;
    ASSERT_TRUE(server.start(cert));
    const auto put = [](const char *name, const QString &value) {
        WriteSetting(QString::fromUtf8(name), value, QStringLiteral("S"), true, LauncherKey);
    };
    put("SMTP Server", QStringLiteral("127.0.0.1"));
    put("SMTP Server Port", QString::number(server.port()));
    put("Sender E-Mail Address", QStringLiteral("desk@riverbend.example"));
    WriteSetting(QStringLiteral("Use Authentication"), false, QStringLiteral("B"), true, LauncherKey);

    // The reporter as the program sets it up, with its sender.
    sys::CrashReporter reporter;
    reporter.setFolder(QDir(files.path()).filePath(QStringLiteral("Error Logs")));
    reporter.setSubject(QStringLiteral("Pennantry Error Log from Riverbend"));
    reporter.setMessage(QStringLiteral("This is an error log report."));
    reporter.setFilter(CrashReportFilter);
    reporter.setSender(SendCrashReport);

    // What nobody foresaw: the desktop's launcher fails with an exception of its own.
    const sys::UrlOpener before = sys::setUrlOpener([](const QUrl &) -> bool {
        throw std::runtime_error("the desktop's launcher lost its display");
    });
    int editors = 0;
    test::OnModal<TSupportMessageEditor> editor([&](TSupportMessageEditor &f) {
        ++editors;
        EXPECT_EQ(f.ToEdit->text(), "support@pennantry.net");
        EXPECT_EQ(f.SubjectEdit->text(), "Pennantry Error Log from Riverbend");
        EXPECT_EQ(f.EmailEdit->text(), "desk@riverbend.example");
        f.DescriptionMemo->appendPlainText("It happened when I asked for help in the mail box.");
        f.SendButton->click();
    });

    mail::TMailBoxForm box(module.MainFIBDatabase);
    box.show();
    dialogs.answer(Button::Yes, QStringLiteral("Would you like to send it to support now?"));
    // A real click: the mouse events go through the application object.
    QTest::mouseClick(box.btnHelp, Qt::LeftButton);
    sys::setUrlOpener(before);

    EXPECT_EQ(editors, 1);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    const ui::Question &offer = dialogs.asked().first();
    EXPECT_EQ(offer.buttons, Button::Yes | Button::No);
    EXPECT_TRUE(offer.text.startsWith("An unexpected error has occurred:\nthe desktop's launcher lost its display"))
        << offer.text.toStdString();
    const QStringList reports = QDir(QDir(files.path()).filePath(QStringLiteral("Error Logs")))
                                    .entryList({QStringLiteral("Error Log*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(offer.text.contains(reports.first()));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).rcpt, QStringList{"<support@pennantry.net>"});
    EXPECT_EQ(received.at(0).from, "<desk@riverbend.example>");
    const ParsedMail mail = ParsedMail::parse(received.at(0).data);
    EXPECT_EQ(mail.headers.value("subject"), "Pennantry Error Log from Riverbend");
    EXPECT_TRUE(mail.text.contains("It happened when I asked for help in the mail box."));
    EXPECT_EQ(mail.files.keys(), QStringList{reports.first()});
    EXPECT_TRUE(mail.files.value(reports.first()).contains("the desktop's launcher lost its display"));
    // The window goes on.
    EXPECT_TRUE(box.isVisible());
}

} // namespace
} // namespace pennant::testing
