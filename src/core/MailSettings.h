#pragma once
// The workstation's outgoing mail server, as the program's own SMTP senders
// use it, and the two crash-report hooks.
//
// LoadSmtpSettings reads the machine settings "GMail", "Hotmail" (B),
// "Use Authentication" (B; not read, and true, when one of the two is set),
// "SMTP Auth Type" (I), "SMTP User ID" (S), "SMTP Server Port" (S, "25"; a
// text that is no whole number gives 25) and "SMTP Server" (S). The password
// "SMTP Password" is kept in the secret store (desktop keyring or owner-only
// file); one still found in clear in the settings file is moved there.
//
// CrashReportFilter: false (no crash report; the ordinary error box shows it)
// for the program's own refusals (EPYCException), conversion errors
// (EConvertError) and validation errors; true for anything else.
// CrashReportAttachment: "bootstrap.log" of the program folder compressed to
// "bootstrap.zip" beside it, which is the file to attach; the log itself when
// compressing fails; empty when there is no log.

#include <QString>
#include <exception>

namespace pennant {

// The mail hosts the program knows: the one proposed when no server is stored,
// and the SMTP hosts of the two public mail services (reached on port 587
// with STARTTLS). MailHosts() starts with these; tests point it elsewhere.
inline const QString DefaultSmtpServer = QStringLiteral("mail.pennantry.net");
inline const QString GmailSmtpServer = QStringLiteral("smtp.gmail.com");
inline const QString HotmailSmtpServer = QStringLiteral("smtp-mail.outlook.com");

struct TMailHosts {
    QString Preset = DefaultSmtpServer;
    QString GMail = GmailSmtpServer;
    QString Hotmail = HotmailSmtpServer;
    int ServicePort = 587;
};
TMailHosts &MailHosts();

// The name under which the SMTP password is kept in the secret store.
inline const QString SmtpPasswordSecret = QStringLiteral("SMTP Password");

struct TSMTPAuthType {
    bool UseAuthentication = false;
    bool GMail = false;
    bool Hotmail = false;
    int AuthType = 0;
    QString UserID;
    QString Password;
};

struct TSmtpSettings {
    QString SmtpServer;
    int SmtpPort = 25;
    TSMTPAuthType SmtpAuthSettings;
};

TSmtpSettings &SmtpSettings();
void LoadSmtpSettings(TSmtpSettings &settings = SmtpSettings());

bool CrashReportFilter(const std::exception_ptr &error);
QString CrashReportAttachment(const QString &programFolder);

} // namespace pennant
