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
