/*
 * Checks the mail helpers against tables of cases, temporary folders, a loopback socket and a test
 * database. Most tests walk a local Case array, so a new situation is usually one more row. Tests
 * of plain functions use TEST alone, while those that need database rows or scripted dialogs build
 * on MailTest, where an answer is queued before the call that will ask for it. The online probe
 * and the HOME and XDG_CONFIG_HOME variables belong to the whole process, so whatever replaces
 * them has to put them back before the next test runs.
 */
#include "MailFixture.h"

#include "mail/DesktopMailAccounts.h"
#include "mail/MailTransports.h"
#include "platform/archive/Zip.h"
#include "platform/settings/SettingsStore.h"

#include "core/EPYCException.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTcpServer>

#include <sys/file.h>
#include <sys/stat.h>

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
        // The fields are compared only for kept lines; what a refused line leaves in the recipient
        // is not part of the contract.
        if (c.kept) {
            EXPECT_EQ(r.Name, c.name);
            EXPECT_EQ(r.Address, c.address);
            EXPECT_EQ(r.RecipClass, 2);
        }
    }
    // The three lists become recipient classes 1, 2 and 3 in that order. The unusable entries "="
    // and "" drop out without leaving a gap, so five lines give three recipients.
    const QList<TRecipient> all =
        mail::MapiRecipients({"A=a@x", "="}, {"c@x"}, {"", "B=b@x"});
    // Asserted rather than expected, because at() on a shorter list would be out of range.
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
    // Three of the codes have no text: 4, which lies between codes that do, and 26 and -1, just
    // beyond 25 and 0. They must give an empty string instead of some general message.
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
    // The flags are bits and can be combined, so the order of precedence matters: 8 wins over 4
    // and 2, 4 wins over 2, and 2 wins over 1. For example 2 | 4 is 6 and reads Proxy, while 2 | 4
    // | 8 is 14 and reads Busy.
    const Case cases[] = {{0, ""}, {1, "Modem"}, {2, "LAN"}, {4, "Proxy"}, {2 | 4, "Proxy"},
                          {1 | 2, "LAN"}, {8, "Busy"}, {2 | 4 | 8, "Busy"}};
    for (const Case &c : cases)
        EXPECT_EQ(mail::ConnectionKindText(c.flags), c.kind) << c.flags;
}

TEST(MailConnection, DesktopMailProgramAndAutodial)
{
    EXPECT_FALSE(mail::IsOutlookExpressInstalled());
    // The stub decides what counts as online, so both outcomes of ForceAutodial() can be checked
    // whatever the state of the machine's network.
    mail::SetOnlineProbe([] { return false; });
    EXPECT_FALSE(mail::IsOnline());
    EXPECT_FALSE(mail::ForceAutodial());
    mail::SetOnlineProbe([] { return true; });
    EXPECT_TRUE(mail::ForceAutodial());
    // Takes the stub out again. It is kept outside the test, so it would otherwise go on answering
    // for tests that run later in this process.
    mail::SetOnlineProbe({});
}

TEST(MailConnection, ATcpConnectionStandsInForThePing)
{
    QTcpServer listener;
    // Port 0 lets the system pick a free port, so the test cannot collide with a running service;
    // serverPort() tells which one it was.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    mail::SetOnlineProbe([] { return true; });
    QString kind, detail;
    // Nothing here accepts the connection. That is enough, because the system completes the
    // handshake for a listening socket by itself. The address also shows that a scheme, a port and
    // a path may surround the host.
    EXPECT_TRUE(mail::CheckInternetConnection(&kind, &detail,
                                              QStringLiteral("http://127.0.0.1:%1/page").arg(listener.serverPort())));
    EXPECT_FALSE(kind.isEmpty());
    EXPECT_TRUE(detail.startsWith(QStringLiteral("0 bytes from 127.0.0.1 in "))) << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" msecs")));
    // Read before close(), because a server that no longer listens reports port 0. The number is
    // then used to reach a port where nobody answers.
    const quint16 closed = listener.serverPort();
    listener.close();
    EXPECT_FALSE(mail::CheckInternetConnection(&kind, &detail, QStringLiteral("127.0.0.1:%1").arg(closed)));
    // The text of the successful call above must not survive a failure in the caller's variable.
    EXPECT_TRUE(detail.isEmpty());
    // With the probe reporting offline the check fails and the kind comes back empty, where the
    // first call had filled it.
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
    // The name "Files.zip", in exactly this spelling, means that the archive is called after the
    // mask; another name is used as it stands, in the mask's folder. That is why "files.zip" in
    // the last row is taken literally. Only the last extension is exchanged, so backup.tar.gz
    // becomes backup.tar.zip.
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

// A home folder of the test's own ($HOME and $XDG_CONFIG_HOME point into it
// while it lives) holding the files of the desktop's mail programs.
class DesktopMailHome
{
public:
    // The old values are saved before either variable is touched. XDG_CONFIG_HOME is removed, not
    // redirected, so that .config below the new HOME applies; a test that wants another folder
    // sets the variable after constructing this object.
    DesktopMailHome() : savedHome(qgetenv("HOME")), savedConfig(qgetenv("XDG_CONFIG_HOME")), hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }
    // Runs also when a failed ASSERT leaves the test early, so the environment is restored on that
    // path too. The folder is deleted after this body, when dir is destroyed.
    ~DesktopMailHome()
    {
        qputenv("HOME", savedHome);
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", savedConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Creates the parent folders first, so a case can name a deep path and nothing else. A failed
    // open ends only this helper, not the calling test, but it is recorded as a failure there.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(bytes);
    }

private:
    QTemporaryDir dir;
    QByteArray savedHome, savedConfig;
    // Remembers whether the variable existed at all, so the destructor can unset it again; putting
    // back an empty savedConfig would leave it set to an empty text.
    bool hadConfig;
};

// What each program keeps, alone and together: only outgoing servers of
// accounts in use, each once whatever its case, in the programs' order; the
// files read as another program left them (Windows-1252, broken lines,
// values that are no host).
TEST(MailSmtpDetection, ServersOfTheDesktopMailPrograms)
{
    // One profile has a path relative to the folder of profiles.ini, the other an absolute one.
    // The absolute path is written as @HOME@ and filled in later, because the temporary folder has
    // no name until the home exists.
    const QByteArray profiles = "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
                                "Path=abcd.default\nDefault=1\n\n[Profile1]\nName=work\nIsRelative=0\nPath=@HOME@/work-profile\n";
    const QByteArray prefs =
        "// Mozilla User Preferences\n"
        "user_pref(\"mail.smtp.defaultserver\", \"smtp1\");\n"
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.club.example\");\n"
        "user_pref(\"mail.smtpserver.smtp1.port\", 587);\n"
        "user_pref(\"mail.smtpserver.smtp2.hostname\", \" SMTP.Club.Example \");\n"
        "user_pref(\"mail.smtpserver.smtp3.hostname\", \"mail\\u002Eleague\\x2eexample\");\n"
        "user_pref(\"mail.smtpserver.smtp4.hostname\", \"smtp.x.example; rm -rf ~\");\n"
        "user_pref(\"mail.smtpserver.smtp5.hostname\", \"\");\n"
        "user_pref(\"mail.smtpserver.smtp6.hostname\", \"unclosed);\n"
        "user_pref(\"mail.server.server1.hostname\", \"imap.club.example\");\n";
    // A source that is switched on and sends by smtp, so its Host has to be listed.
    const QByteArray evolutionTransport = "[Data Source]\nDisplayName=Club\nEnabled=true\nParent=club-account\n\n"
                                          "[Mail Transport]\nBackendName=smtp\n\n[Authentication]\nHost=smtp.evo.example\n"
                                          "Method=PLAIN\nPort=587\nUser=secretary\n";
    // The receiving side of an account: it has a Host too, but [Mail Account] in place of [Mail
    // Transport], so imap.evo.example must not appear.
    const QByteArray evolutionAccount = "[Data Source]\nDisplayName=Club\nEnabled=true\n\n[Mail Account]\nBackendName=imapx\n\n"
                                        "[Authentication]\nHost=imap.evo.example\n";
    // Transport 12 has no type and a [$e] mark on its key, yet it counts. Transport 13 has an
    // empty host and gives nothing. Transport 14 is Evolution's server in capitals: listed as
    // written when KMail stands alone, but a duplicate once Evolution has named it first.
    const QByteArray kmail = "[$Version]\nupdate_info=mailtransports.upd:initial-kmail-migration\n\n"
                             "[General]\ndefault-transport=11\n\n"
                             "[Transport 11]\nhost=smtp.kde.example\nid=11\nname=League\nport=465\ntype=SMTP\n\n"
                             "[Transport 12]\nhost[$e]=mail.kde.example\nid=12\n\n"
                             "[Transport 13]\nhost=\nid=13\ntype=akonadi_ewsmta_resource\n\n"
                             "[Transport 14]\nhost=SMTP.EVO.EXAMPLE\nid=14\ntype=smtp\n";
    struct File
    {
        QString path;
        QByteArray bytes;
    };
    struct Case
    {
        const char *name;
        QList<File> files;
        QStringList servers;
        const char *configHome = nullptr; // $XDG_CONFIG_HOME (a folder of the home)
    };
    // In the Windows-1252 row the literal is split after \x93, since the escape would otherwise
    // swallow the c of "club". In the broken lists, x stands below an unclosed header, missing has
    // no file, dir has a folder in its place and y has a zero byte inside the host, so none yields
    // a server. Among Evolution's sources a3 is switched off, a4 uses sendmail and a6 lacks the
    // .source ending, while a5 counts through its [Smtp Backend] group.
    const Case cases[] = {
        {"no mail program", {}, {}},
        {"Thunderbird, two profiles",
         {{".thunderbird/profiles.ini", profiles},
          {".thunderbird/abcd.default/prefs.js", prefs},
          {"work-profile/prefs.js", "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.work.example\");\r\n"}},
         {"smtp.club.example", "mail.league.example", "smtp.work.example"}},
        {"Thunderbird's preferences in Windows-1252",
         {{".thunderbird/profiles.ini", "[Profile0]\nPath=p\n"},
          {".thunderbird/p/prefs.js", "// \x93" "club\x94 mail\nuser_pref(\"mail.smtpserver.smtp1.hostname\", \"mail.m\xFCller.example\");\n"}},
         {QString::fromUtf8("mail.m\xC3\xBCller.example")}},
        {"Thunderbird as a Flatpak",
         {{".var/app/org.mozilla.Thunderbird/.thunderbird/profiles.ini", "[Profile0]\nPath=q\nIsRelative=1\n"},
          {".var/app/org.mozilla.Thunderbird/.thunderbird/q/prefs.js",
           "user_pref(\"mail.smtpserver.smtp9.hostname\", \"10.1.2.3\");\n"}},
         {"10.1.2.3"}},
        {"Thunderbird's lists broken",
         {{".thunderbird/profiles.ini", "[Profile0\nPath=x\n[Profile1]\nPath=missing\n[Profile2]\nPath=dir\n[Profile3]\nPath=y\n"},
          {".thunderbird/x/prefs.js", "user_pref(\"mail.smtpserver.smtp1.hostname\", \"under.a.broken.header\");\n"},
          {".thunderbird/dir/prefs.js/inside", "a folder where the file should be"},
          {".thunderbird/y/prefs.js",
           QByteArray("user_pref(\"mail.smtpserver.smtp1.hostname\", \"bin") + '\0' + "ary.example\");\n"}},
         {}},
        {"Evolution: transports by SMTP that are switched on",
         {{".config/evolution/sources/a1.source", evolutionTransport},
          {".config/evolution/sources/a2.source", evolutionAccount},
          {".config/evolution/sources/a3.source",
           "[Data Source]\nEnabled=false\n[Mail Transport]\nBackendName=smtp\n[Authentication]\nHost=old.evo.example\n"},
          {".config/evolution/sources/a4.source", "[Mail Transport]\nBackendName=sendmail\n[Authentication]\nHost=\n"},
          {".config/evolution/sources/a5.source", "[Smtp Backend]\nUseTLS=true\n[Authentication]\nHost=relay.evo.example\n"},
          {".config/evolution/sources/a6.txt", "[Mail Transport]\nBackendName=smtp\n[Authentication]\nHost=not.a.source\n"}},
         {"smtp.evo.example", "relay.evo.example"}},
        {"KMail: SMTP transports", {{".config/mailtransports", kmail}}, {"smtp.kde.example", "mail.kde.example", "SMTP.EVO.EXAMPLE"}},
        {"all three, the same server in two of them",
         {{".thunderbird/profiles.ini", "[Profile0]\nPath=p\n"},
          {".thunderbird/p/prefs.js", "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.evo.example\");\n"},
          {".config/evolution/sources/a1.source", evolutionTransport},
          {".config/mailtransports", kmail}},
         {"smtp.evo.example", "smtp.kde.example", "mail.kde.example"}},
        {"the configuration folder named by XDG_CONFIG_HOME",
         {{"xdg/evolution/sources/a1.source", evolutionTransport},
          {".config/mailtransports", kmail}},
         {"smtp.evo.example"},
         "xdg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new home, so files of an earlier case cannot add servers to a later
        // one.
        DesktopMailHome home;
        // The bytes are copied before replace(), which changes the object it is called on, while
        // the table is const.
        for (const File &f : c.files)
            home.write(f.path, QByteArray(f.bytes).replace("@HOME@", home.path({}).toUtf8()));
        // This has to follow the construction of home, which removes the variable. In the case
        // that uses it .config is no longer consulted, so the KMail servers written there stay out
        // of the result.
        if (c.configHome)
            qputenv("XDG_CONFIG_HOME", home.path(QString::fromLatin1(c.configHome)).toLocal8Bit());
        EXPECT_EQ(mail::DesktopSmtpServers(), c.servers);
        QStringList list;
        // Starting from an empty list, the call that fills a list must agree with the one that
        // returns it, in content and in order.
        EXPECT_EQ(mail::ListSmtpServers(list), c.servers.size());
        EXPECT_EQ(list, c.servers);
    }
}

// The list handed in keeps what it holds; a server it holds already (in any
// case) is not added again. A pipe in place of a file is passed over, not
// waited on.
TEST(MailSmtpDetection, TheListKeepsItsServersAndPipesAreNotRead)
{
    DesktopMailHome home;
    home.write(".thunderbird/profiles.ini", "[Profile0]\nPath=p\n[Profile1]\nPath=q\n");
    home.write(".thunderbird/p/prefs.js", "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.club.example\");\n"
                                          "user_pref(\"mail.smtpserver.smtp2.hostname\", \"smtp.new.example\");\n");
    QDir().mkpath(home.path(".thunderbird/q"));
    // Opening a pipe for reading normally blocks until a writer appears, so code that opened it
    // carelessly would hang the test instead of failing it. One pipe replaces a profile's
    // preferences and the other the KMail file, so both readers are covered.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(".thunderbird/q/prefs.js")).constData(), 0600), 0);
    QDir().mkpath(home.path(".config"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(".config/mailtransports")).constData(), 0600), 0);
    QStringList list{"kept.example", "SMTP.CLUB.EXAMPLE"};
    // The result is the length of the whole list, not the number added: two servers were there,
    // smtp.club.example matches the one in capitals, and only smtp.new.example is new, which makes
    // 3.
    EXPECT_EQ(mail::ListSmtpServers(list), 3);
    EXPECT_EQ(list, (QStringList{"kept.example", "SMTP.CLUB.EXAMPLE", "smtp.new.example"}));
}

TEST(MailSmtpDetection, WhatCountsAsAHostName)
{
    struct Case
    {
        QString text;
        bool host;
    };
    // A label may have 63 characters but not 64, may not be empty and may not begin or end with a
    // hyphen. Blanks around the name are tolerated, blanks inside are not. A port or a user part
    // disqualifies the text, yet ::1 passes in spite of its colons because it is an IP address.
    const Case cases[] = {
        {"smtp.club.example", true},
        {" smtp.club.example ", true},
        {"localhost", true},
        {QString::fromUtf8("mail.m\xC3\xBCller.example"), true},
        {"192.168.1.20", true},
        {"::1", true},
        {"smtp-1.a1.example", true},
        {"", false},
        {"   ", false},
        {"smtp club.example", false},
        {"smtp.x.example; rm -rf ~", false},
        {"/etc/passwd", false},
        {"smtp..example", false},
        {"-smtp.example", false},
        {"smtp-.example", false},
        {"smtp.example:587", false},
        {"user@smtp.example", false},
        {QString(64, QLatin1Char('a')) + ".example", false},
        {QString(63, QLatin1Char('a')) + ".example", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mail::IsHostName(c.text), c.host) << c.text.toStdString();
}

// Gives each zip test a temporary folder of its own, so archives cannot leak from one test to the
// next. Results are judged by reading the archive back, not by the return value of the zip call
// alone.
class MailZipFiles : public ::testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &data)
    {
        // The file is flushed and closed when f goes out of scope, so the bytes are on disk by the
        // time the caller uses the path.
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
        // Sorted so that a comparison does not depend on the order in which the files were packed.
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
    // The mask takes the two csv files and leaves c.txt out. The mode is written in capitals here
    // and in small letters below; both spellings have to work.
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("*.csv"), "NEW", "Upload.zip"));
    EXPECT_EQ(names(zip), (QStringList{"a.csv", "b.csv"}));
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("c.txt"), "add", "Upload.zip"));
    EXPECT_EQ(names(zip), (QStringList{"a.csv", "b.csv", "c.txt"}));
    // With write permission gone, the next call shows that "new" replaces even a read-only
    // archive. Only c.txt is in it afterwards, so nothing was carried over from the three entries
    // before.
    QFile::setPermissions(zip, QFileDevice::ReadOwner);
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("c.txt"), "new", "Upload.zip"));
    EXPECT_EQ(names(zip), (QStringList{"c.txt"}));
    // one report by its own name
    ASSERT_TRUE(mail::ZipAttachmentFiles(dir.filePath("c.txt"), "new", "Files.zip"));
    // "Files.zip" makes the archive take its name from the mask, hence c.zip, and Upload.zip is
    // not involved.
    EXPECT_EQ(names(dir.filePath("c.zip")), (QStringList{"c.txt"}));
}

TEST_F(MailZipFiles, FileInUse)
{
    const QString f = file("held.txt", "x");
    EXPECT_FALSE(mail::IsFileInUse(f));
    // A file that does not exist is not in use, and asking about it is no error.
    EXPECT_FALSE(mail::IsFileInUse(dir.filePath("missing.txt")));
    // another holder's lock
    QFile holder(f);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // A flock lock belongs to the open file and not to the process, so this holder counts as a
    // stranger although it lives in the same program. LOCK_NB makes a conflict fail at once
    // instead of waiting.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(mail::IsFileInUse(f));
    ::flock(holder.handle(), LOCK_UN);
    // The holder still has the file open at this point and only the lock is gone, so an open
    // handle alone does not make a file count as in use.
    EXPECT_FALSE(mail::IsFileInUse(f));
    EXPECT_FALSE(mail::ClassesRootKeyExists("Outlook.Application\\CurVer"));
}

// Adds nothing to MailTest; it gives the database and dialog tests a suite name of their own.
class MailEntities : public MailTest
{
};

TEST_F(MailEntities, AddressesAndFaxNumbersByKind)
{
    // Every row has an id of its own, from 11 to 17, and a different address, so a lookup in the
    // wrong table cannot match by chance.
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
    // Kinds 1 to 7 follow the order of the inserts above, from PLAYRAW to TRANSFERCLUBS. Variant 2
    // reads the club's EMAIL2. The unknown id 99 and the kinds 8 and 0 give an empty text, not an
    // error.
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
    // Kind 1 has no fax number even for the existing row 11, and a club that does not exist has
    // none either.
    EXPECT_EQ(mail::EntityFaxNumber(11, 1), "");
    EXPECT_EQ(mail::EntityFaxNumber(98, 3), "");
}

TEST_F(MailEntities, DetectSmtpServerOffersWhatIsFound)
{
    // The finder is passed in, so each dialog path can be tried without mail programs. A result of
    // 0 means nothing was found: the user is told so and the call returns false.
    EXPECT_FALSE(mail::DetectSmtpServer("old.example", [](QStringList &) { return 0; }));
    EXPECT_TRUE(dialogs.asked().last().text.contains("No SMTP server data found"));

    // Answers are queued ahead, each with words from the question it is meant for. On No the
    // detected server is not taken and the call returns false.
    dialogs.answer(ui::Button::No, "mail.one.example");
    EXPECT_FALSE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << " mail.one.example "; return 1; }));
    dialogs.answer(ui::Button::Yes, "mail.one.example");
    EXPECT_TRUE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << " mail.one.example "; return 1; }));
    // The finder delivered the name with blanks around it; it must be trimmed before it is kept.
    // It has to arrive both in the settings in memory and in the stored setting read next.
    EXPECT_EQ(SmtpSettings().SmtpServer, "mail.one.example");
    EXPECT_EQ(ReadSetting("SMTP Server", {}, "S", true, LauncherKey).toString(), "mail.one.example");
    EXPECT_TRUE(dialogs.asked().last().text.contains("Mail Server has been updated to mail.one.example"));

    // Choices count from 0, so 1 takes b.example.
    dialogs.answerChoice(1, "Select the SMTP server to use");
    EXPECT_TRUE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << "a.example" << "b.example"; return 2; }));
    EXPECT_EQ(SmtpSettings().SmtpServer, "b.example");
    // Cancelling the selection also returns true, and the server passed as the argument is what
    // ends up in the settings: b.example from the step before gives way to old.example.
    dialogs.answerCancel();
    EXPECT_TRUE(mail::DetectSmtpServer("old.example", [](QStringList &l) { l << "a.example" << "b.example"; return 2; }));
    EXPECT_EQ(SmtpSettings().SmtpServer, "old.example");
    // An answer still waiting here would mean that an expected question was never asked.
    EXPECT_EQ(dialogs.pending(), 0);
}

// "Auto detect SMTP Server" on what the mail programs keep: none warns, one
// asks and is stored on Yes, several are chosen from (the first offered first).
TEST_F(MailEntities, DetectSmtpServerReadsTheDesktopMailPrograms)
{
    struct Case
    {
        const char *name;
        QByteArray kmail; // the KMail transports file; empty: none
        ui::Button answer;
        int choice; // with several: the line chosen, -1 none
        bool changed;
        QString stored;
        QString lastText;
    };
    const Case cases[] = {
        {"none", {}, ui::Button::NoButton, -1, false, "old.example", "No SMTP server data found, please ask your internet provider for assistance"},
        {"one, refused", "[Transport 1]\nhost=smtp.one.example\n", ui::Button::No, -1, false, "old.example",
         "The mail server smtp.one.example has been detected. Do you wish to use this server?"},
        {"one, taken", "[Transport 1]\nhost=smtp.one.example\n", ui::Button::Yes, -1, true, "smtp.one.example",
         "Mail Server has been updated to smtp.one.example"},
        {"several, the second chosen", "[Transport 1]\nhost=a.example\n[Transport 2]\nhost=b.example\n", ui::Button::NoButton, 1,
         true, "b.example", "Select the SMTP server to use"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesktopMailHome home;
        if (!c.kmail.isEmpty())
            home.write(".config/mailtransports", c.kmail);
        // Both places are reset for every case, because the case before may have changed them and
        // a refusal is recognised by old.example still being there.
        SmtpSettings().SmtpServer = QStringLiteral("old.example");
        WriteSetting("SMTP Server", QStringLiteral("old.example"), "S", true, LauncherKey);
        // Forgets the dialogs of the previous case, so that last() below belongs to this one.
        dialogs.clear();
        // NoButton marks a case without a yes or no question, as -1 does for the selection.
        // Queuing an answer for those would leave pending() above 0.
        if (c.answer != ui::Button::NoButton)
            dialogs.answer(c.answer, "has been detected");
        if (c.choice >= 0)
            dialogs.answerChoice(c.choice, "Select the SMTP server to use");
        // With no finder passed, the servers come from the mail programs' files in the home
        // written above.
        EXPECT_EQ(mail::DetectSmtpServer("old.example"), c.changed);
        EXPECT_EQ(SmtpSettings().SmtpServer, c.stored);
        EXPECT_EQ(ReadSetting("SMTP Server", {}, "S", true, LauncherKey).toString(), c.stored);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().text, c.lastText);
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

TEST_F(MailEntities, SendMapiMailRefusesBadCalls)
{
    struct Case
    {
        QString subject, sender;
        QStringList to;
        QString message;
    };
    // Each row spoils one argument and leaves the others usable, so the message tells which check
    // refused. Blank text counts as missing, so a recipient list holding only "  " is treated like
    // an empty one.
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
            // Reached only if the call returns normally; without it a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "no refusal for " << c.message.toStdString();
        } catch (const mail::ESendSilentMail &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(MailEntities, SaveLastMailClient)
{
    mail::SaveLastMailClient(1);
    // The number must be found both in memory and, as an integer, in the stored setting.
    EXPECT_EQ(LastChoices().LastMailClient, 1);
    EXPECT_EQ(ReadSetting("Last Mail Client", 0, "I", true, LauncherKey).toInt(), 1);
}

} // namespace
} // namespace pennant::testing
