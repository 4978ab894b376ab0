#include "MailFixture.h"

#include "mail/MailTransports.h"
#include "platform/archive/Zip.h"
#include "platform/settings/SettingsStore.h"

#include "core/EPYCException.h"

#include <QFileInfo>
#include <QTcpServer>

#include <sys/file.h>

namespace pennant::testing {
namespace {

using mail::TRecipient;

TEST(MailRecipients, LinesGiveNameAndAddress)
{
    struct Case
    {
        QString line;
        bool kept;
        QString name, address;
    };
    const Case cases[] = {
        {"Zoë Müller=zoe@x.example", true, "Zoë Müller", "SMTP:zoe@x.example"},
        {"  Club Secretary  =  sec@club.example  ", true, "Club Secretary", "SMTP:sec@club.example"},
        {"=", false, {}, {}},
        {"   ", false, {}, {}},
        {" plain@x.example ", true, "plain@x.example", "SMTP:plain@x.example"},
        {"=only@x.example", true, "", "SMTP:only@x.example"},
        {"Name=a=b@x.example", true, "Name", "SMTP:a=b@x.example"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TRecipient r;
        EXPECT_EQ(mail::ParseRecipientLine(c.line, &r, 2), c.kept);
        if (c.kept) {
            EXPECT_EQ(r.Name, c.name);
            EXPECT_EQ(r.Address, c.address);
            EXPECT_EQ(r.RecipClass, 2);
        }
    }
    const QList<TRecipient> all =
        mail::MapiRecipients({"A=a@x", "="}, {"c@x"}, {"", "B=b@x"});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0), (TRecipient{"A", "SMTP:a@x", 1}));
    EXPECT_EQ(all.at(1), (TRecipient{"c@x", "SMTP:c@x", 2}));
    EXPECT_EQ(all.at(2), (TRecipient{"B", "SMTP:b@x", 3}));
}

TEST(MailRecipients, ResultTexts)
{
    struct Case
    {
        int code;
        QString text;
    };
    const Case cases[] = {
        {0, "The call succeeded and the message was sent."},
        {1, "The user canceled one of the dialog boxes. No message was sent."},
        {4, ""},
        {11, "The specified attachment was not found. No message was sent."},
        {25, "One or more recipients were invalid or did not resolve to any address."},
        {26, ""},
        {-1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mail::MapiResultText(c.code), c.text) << c.code;
}

TEST(MailConnection, KindOfTheConnectionFlags)
{
    struct Case
    {
        int flags;
        QString kind;
    };
    const Case cases[] = {{0, ""}, {1, "Modem"}, {2, "LAN"}, {4, "Proxy"}, {2 | 4, "Proxy"},
                          {1 | 2, "LAN"}, {8, "Busy"}, {2 | 4 | 8, "Busy"}};
    for (const Case &c : cases)
        EXPECT_EQ(mail::ConnectionKindText(c.flags), c.kind) << c.flags;
}

TEST(MailConnection, DesktopMailProgramAndAutodial)
{
    EXPECT_FALSE(mail::IsOutlookExpressInstalled());
    QStringList servers{"kept"};
    EXPECT_EQ(mail::ListSmtpServers(servers), 0);
    mail::SetOnlineProbe([] { return false; });
    EXPECT_FALSE(mail::IsOnline());
    EXPECT_FALSE(mail::ForceAutodial());
    mail::SetOnlineProbe([] { return true; });
    EXPECT_TRUE(mail::ForceAutodial());
    mail::SetOnlineProbe({});
}

TEST(MailConnection, ATcpConnectionStandsInForThePing)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    mail::SetOnlineProbe([] { return true; });
    QString kind, detail;
    EXPECT_TRUE(mail::CheckInternetConnection(&kind, &detail,
                                              QStringLiteral("http://127.0.0.1:%1/page").arg(listener.serverPort())));
    EXPECT_FALSE(kind.isEmpty());
    EXPECT_TRUE(detail.startsWith(QStringLiteral("0 bytes from 127.0.0.1 in "))) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" msecs")));
    const quint16 closed = listener.serverPort();
    listener.close();
    EXPECT_FALSE(mail::CheckInternetConnection(&kind, &detail, QStringLiteral("127.0.0.1:%1").arg(closed)));
    EXPECT_TRUE(detail.isEmpty());
    mail::SetOnlineProbe([] { return false; });
    EXPECT_FALSE(mail::CheckInternetConnection(&kind, &detail, QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(kind.isEmpty());
    mail::SetOnlineProbe({});
}

TEST(MailZip, ArchiveNames)
{
    struct Case
    {
        QString mask, zipName, path;
    };
    const Case cases[] = {
        {"/data/reports/Ladder.rpt", "Files.zip", "/data/reports/Ladder.zip"},
        {"/data/reports/Ladder.pdf", "Files.zip", "/data/reports/Ladder.zip"},
        {"/data/reports/*.csv", "Upload.zip", "/data/reports/Upload.zip"},
        {"/data/out/backup.tar.gz", "Files.zip", "/data/out/backup.tar.zip"},
        {"/data/out/NoExtension", "Files.zip", "/data/out/NoExtension.zip"},
        {"/data/out/x.txt", "files.zip", "/data/out/files.zip"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mail::ZipAttachmentPath(c.mask, c.zipName), c.path) << c.mask.toStdString();
}

class MailZipFiles : public ::testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }
    QStringList names(const QString &zip)
    {
        archive::ZipReader r;
        archive::ZipError e;
        EXPECT_TRUE(r.open(zip, &e)) << e.text().toStdString();
        QStringList out;
        for (const auto &entry : r.entries())
            out << entry.name;
        out.sort();
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(MailZipFiles, NewReplacesAndOtherModesAdd)
{
    file("a.csv", "1");
    file("b.csv", "2");
    file("c.txt", "3");
    const QString zip = dir.filePath("Upload.zip");
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("*.csv"), "NEW", "Upload.zip"));
    EXPECT_EQ(names(zip), (QStringList{"a.csv", "b.csv"}));
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("c.txt"), "add", "Upload.zip"));
    EXPECT_EQ(names(zip), (QStringList{"a.csv", "b.csv", "c.txt"}));
    QFile::setPermissions(zip, QFileDevice::ReadOwner);
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("c.txt"), "new", "Upload.zip"));
    EXPECT_EQ(names(zip), (QStringList{"c.txt"}));
    // one report by its own name
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("c.txt"), "new", "Files.zip"));
    EXPECT_EQ(names(dir.filePath("c.zip")), (QStringList{"c.txt"}));
}

TEST_F(MailZipFiles, FileInUse)
{
    const QString f = file("held.txt", "x");
    EXPECT_FALSE(mail::IsFileInUse(f));
    EXPECT_FALSE(mail::IsFileInUse(dir.filePath("missing.txt")));
    // another holder's lock
    QFile holder(f);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(mail::IsFileInUse(f));
    ::flock(holder.handle(), LOCK_UN);
    EXPECT_FALSE(mail::IsFileInUse(f));
    EXPECT_FALSE(mail::ClassesRootKeyExists("Outlook.Application\\CurVer"));
}

class MailEntities : public MailTest
{
};

TEST_F(MailEntities, AddressesAndFaxNumbersByKind)
{
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, INTERNET) values (11, 'Müller', 'zoe@member.example')");
    exec("insert into TEAMS (TEAM_ID, NAME, INTERNET) values (12, 'Reds', 'reds@team.example')");
    exec("insert into CLUBS (CLUB_ID, NAME, INTERNET, EMAIL2, FACSIMILE) values (13, 'Club', 'club@x.example', "
         "'second@x.example', '03 9999 1111')");
    exec("insert into LEAGUE (ID, NAME, INTERNET) values (14, 'League', 'league@x.example')");
    exec("insert into GROUNDS (GROUND_ID, NAME, INTERNET) values (15, 'Oval', 'oval@x.example')");
    exec("insert into TRANSFERLEAGUES (ID, NAME, INTERNET, FACSIMILE) values (16, 'TL', 'tl@x.example', '16 fax')");
    exec("insert into TRANSFERCLUBS (CLUB_ID, NAME, INTERNET, FACSIMILE) values (17, 'TC', 'tc@x.example', '17 fax')");
    struct Case
    {
        int id, kind, variant;
        QString address;
    };
    const Case cases[] = {
        {11, 1, 1, "zoe@member.example"}, {12, 2, 1, "reds@team.example"}, {13, 3, 1, "club@x.example"},
        {13, 3, 2, "second@x.example"},   {14, 4, 1, "league@x.example"},  {15, 5, 1, "oval@x.example"},
        {16, 6, 1, "tl@x.example"},       {17, 7, 1, "tc@x.example"},      {99, 1, 1, ""},
        {11, 8, 1, ""},                   {11, 0, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mail::EntityEmailAddress(c.id, c.kind, c.variant), c.address) << c.id << " kind " << c.kind;
    EXPECT_EQ(mail::EntityFaxNumber(13, 3), "03 9999 1111");
    EXPECT_EQ(mail::EntityFaxNumber(16, 6), "16 fax");
    EXPECT_EQ(mail::EntityFaxNumber(17, 7), "17 fax");
    EXPECT_EQ(mail::EntityFaxNumber(11, 1), "");
    EXPECT_EQ(mail::EntityFaxNumber(98, 3), "");
}

TEST_F(MailEntities, DetectSmtpServerOffersWhatIsFound)
{
    EXPECT_FALSE(mail::DetectSmtpServer("old.example", [](QStringList &) { return 0; }));
    EXPECT_TRUE(dialogs.asked().last().text.contains("No SMTP server data found"));

    dialogs.answer(ui::Button::No, "mail.one.example");
    EXPECT_FALSE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << " mail.one.example "; return 1; }));
    dialogs.answer(ui::Button::Yes, "mail.one.example");
    EXPECT_TRUE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << " mail.one.example "; return 1; }));
    EXPECT_EQ(SmtpSettings().SmtpServer, "mail.one.example");
    EXPECT_EQ(ReadSetting("SMTP Server", {}, "S", true, LauncherKey).toString(), "mail.one.example");
    EXPECT_TRUE(dialogs.asked().last().text.contains("Mail Server has been updated to mail.one.example"));

    dialogs.answerChoice(1, "Select the SMTP server to use");
    EXPECT_TRUE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << "a.example" << "b.example"; return 2; }));
    EXPECT_EQ(SmtpSettings().SmtpServer, "b.example");
    dialogs.answerCancel();
    EXPECT_TRUE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << "a.example" << "b.example"; return 2; }));
    EXPECT_EQ(SmtpSettings().SmtpServer, "old.example");
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(MailEntities, SendMapiMailRefusesBadCalls)
{
    struct Case
    {
        QString subject, sender;
        QStringList to;
        QString message;
    };
    const Case cases[] = {
        {"  ", "me@x", {"a@x"}, "Subject not defined"},
        {"S", " ", {"a@x"}, "Sender address not defined"},
        {"S", "me@x", {}, "No recipients defined"},
        {"S", "me@x", {"  "}, "No recipients defined"},
    };
    for (const Case &c : cases) {
        QString result;
        try {
            (void)mail::SendMapiMail(c.subject, "Me", c.sender, c.to, {}, {}, {"body"}, {}, &result);
            ADD_FAILURE() << "no refusal for " << c.message.toStdString();
        } catch (const mail::ESendSilentMail &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(MailEntities, SaveLastMailClient)
{
    mail::SaveLastMailClient(1);
    EXPECT_EQ(LastChoices().LastMailClient, 1);
    EXPECT_EQ(ReadSetting("Last Mail Client", 0, "I", true, LauncherKey).toInt(), 1);
}

} // namespace
} // namespace pennant::testing
