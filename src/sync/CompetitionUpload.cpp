/*
 * Turns the data of one competition profile into an upload file and sends it by mail.
 * CreateAttachment reads the profile's active items, exports the report and select items to text
 * files, gathers their text in memory, writes it as one list file and has that zipped.
 * SendUploadFile, called separately, mails webdata.zip from the export folder by SMTP or hands it
 * to the desktop mail program. Progress and failures go to the UploaderStatusSink, and a run is
 * stopped through the UploadRunState it shares with the caller. The other public functions are
 * checks and clean-up around these two steps.
 */
#include "sync/CompetitionUpload.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/Terminology.h"
#include "ladders/LadderSQL.h"
#include "mail/MailTransports.h"
#include "mail/MessageEditor.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/net/Beside.h"
#include "platform/net/Smtp.h"
#include "platform/settings/SettingsStore.h"
#include "reports/KBYCrpe.h"
#include "reports/SectionFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pennant::sync {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString exportFile(const QString &name)
{
    // The export folder as stored (the workstation set-up ends it with a delimiter).
    return Globals().ExportFolder + name;
}

// The export's progress in column 1 of the last status line.
class SinkProgress : public reports::SectionProgress {
public:
    explicit SinkProgress(UploaderStatusSink &sink) : sink_(sink) {}
    // Handling events at each progress step keeps the window painting during a long export and
    // lets a press of Close be noticed.
    void show(int percent, const QString &text) override
    {
        sink_.SetLastLineProgress(percent, text);
        sink_.ProcessEvents();
    }

private:
    UploaderStatusSink &sink_;
};

const QString GeneratingPlace = QStringLiteral("generating data");

// Reads the item file back from disk, so the export has to be finished with it before this is
// called.
void appendToList(QByteArray &list, const QString &itemFile)
{
    list += reports::FileTextToAppend(itemFile);
}

// Writes the rows of one select as a tab-separated section file. On false the callers leave the
// file out of the list and the generation fails.
bool exportSection(db::Connection &connection, UploaderStatusSink &sink, const QString &sql, const QString &file,
                   const QString &section, const QVariantMap &params)
{
    SinkProgress progress(sink);
    return reports::ExportSectionFile(connection, sql, file, section, QLatin1Char('\t'), QStringLiteral("dd/mm/yyyy"),
                                      QString(), &progress, QStringLiteral("\""), params);
}

// The date is a note: its failure is shown and the work it notes stands.
void writeProfileDate(db::Connection &connection, UploaderStatusSink &sink, int profileId, const QString &column,
                      const QString &place)
{
    try {
        // The column name is put into the text because a statement parameter can stand only for a
        // value. It must therefore be a constant of the code, as LastGenerationDate and
        // LastUploadDate are.
        db::inAction(connection, [&](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Update KBYUploaderProfiles set %1=:Now where ProfileID=:PID").arg(column),
                     {QDateTime::currentDateTime(), profileId});
        });
    } catch (const std::exception &e) {
        sink.ShowFailure(FailureMessage(e), place);
    }
}

// CreateAttachment stores the profile's id after a success and 0 after a failure or a
// cancellation, so a number other than 0 marks a generation that succeeded.
void writeLastUploadProfile(int profileId)
{
    WriteSetting(QStringLiteral("Last Upload Profile"), profileId, QStringLiteral("I"), true, LauncherKey);
}

// The fallback serves twice: for a setting that is missing and for one that holds only blanks. The
// result is therefore empty only when the fallback is empty too.
QString machineText(const char *name, const QString &fallback)
{
    const QString v =
        ReadSetting(QString::fromLatin1(name), fallback, QStringLiteral("S"), true, LauncherKey).toString().trimmed();
    return v.isEmpty() ? fallback : v;
}

} // namespace

// Items with these codes are limited to the profile being uploaded; the rest export their data
// without a profile condition. CreateAttachment applies the limit as a selection formula for
// reports and as an extra SQL condition for selects, so a code added here needs an item that can
// take it.
bool IsProfileBoundItem(int codeId)
{
    switch (codeId) {
    case 8: case 10: case 11: case 15: case 16: case 17: case 43: case 61:
        return true;
    default:
        return false;
    }
}

// Items of type 'C' must belong to the profile's default sport, items of type 'L' may belong to
// any sport, and both must be active. The language code becomes part of a column name, so "XX"
// would read Name_XX and fall back to Name where that is null. Max reduces several matching code
// rows to one value, since a subselect used as a column may return only one row.
QList<UploadItem> ReadUploadItems(db::Connection &connection, int profileId)
{
    const QString lang = InterfaceLanguageCode();
    const QString sql =
        QStringLiteral("select s.*,(Select Max(Coalesce(c.Name_%1,c.Name)) from Codes c where s.CodeID=c.CodeID and "
                       "c.CodeType=-6 and c.Recstatus=1) as UploadName,\n"
                       "(Select Max(Coalesce(c.Abbrev_%1,c.Abbrev)) from Codes c where s.CodeID=c.CodeID and "
                       "c.CodeType=-6 and c.Recstatus=1) as SectionName\n"
                       "From KBYUpLoader S\n"
                       "Where (S.ProfileID=:ProfileID) and \n"
                       "((S.UploaderType = 'C' and \n"
                       "S.SportID =(Select S2.Default_Sport from KBYUploaderProfiles S2 where S2.ProfileID=:ProfileID) "
                       "and S.IS_Active='T')\n"
                       "or (S.UploaderType = 'L' and S.IS_Active='T'))\n"
                       "Order By s.CodeID")
            .arg(lang);
    return db::readOnly(connection, [&](db::Transaction &tr) {
        // The rows are copied into plain items, so the long exports that follow do not depend on
        // this query or its transaction.
        QList<UploadItem> items;
        db::Query q(tr, sql);
        q.setParam(QStringLiteral("ProfileID"), profileId);
        for (q.open(); !q.eof(); q.next()) {
            UploadItem item;
            item.CodeID = q.asInt(QStringLiteral("CODEID"));
            item.SportID = q.asInt(QStringLiteral("SPORTID"));
            item.ComponentType = q.asString(QStringLiteral("COMPONENTTYPE")).trimmed().toUpper();
            item.RptName = q.asString(QStringLiteral("RPTNAME")).trimmed();
            item.SqlText = q.asString(QStringLiteral("SQLTEXT"));
            item.UploadName = q.asString(QStringLiteral("UPLOADNAME")).trimmed();
            item.SectionName = q.asString(QStringLiteral("SECTIONNAME")).trimmed();
            items << item;
        }
        return items;
    });
}

// The closing slash matters: GenerateExport adds the report's name directly to the result.
QString UploadTemplateFolder(bool membership)
{
    return QDir(Globals().ReportDir)
        .filePath(membership ? QStringLiteral("Upload/Membership/") : QStringLiteral("Upload/Competition/"));
}

// The lines are joined with CRLF, with none after the last. The text includes the profile's
// password, so it belongs in the message only; SendUploadFile lists sender, recipient, subject and
// file in the status window but not the body.
QString UploadMessageBody(const CompetitionProfileSettings &settings)
{
    return QStringList{QStringLiteral("Username: ") + settings.UserName,
                       QStringLiteral("Password: ") + settings.Password,
                       QStringLiteral("AppType: Pennantry"),
                       QStringLiteral("AppName: Pennantry"),
                       QStringLiteral("AppVer: ") + QCoreApplication::applicationVersion(),
                       QStringLiteral("Compression: zip"),
                       QStringLiteral("Client Install: ") + Globals().ClientID,
                       QStringLiteral("CharSet: UTF-8")}
        .join(CrLf);
}

// Runs one report to a tab-separated text file and adds that file's text to list. The filter and
// the members condition narrow the report's own record selection and do not replace it. Nothing is
// caught here: an exception leaves list as it was and is shown by the step wrapper in
// CreateAttachment.
void GenerateExport(db::Connection &connection, const QString &reportName, bool membership, const QString &filter,
                    QByteArray &list)
{
    const QString itemFile = exportFile(reportName + QStringLiteral(".txt"));
    {
        TKBYCrpe crpe;
        crpe.PromptForExportOptions = false;
        crpe.OpenReport(UploadTemplateFolder(membership) + reportName + QStringLiteral(".rpt"));
        report::Report *rpt = crpe.Report();
        rpt->logOn(&connection);
        // Only members uploaded to the web go out.
        QString condition = filter;
        // The first table whose name contains "playraw", in any case, decides. With the filter
        // {Comp.ProfileID}=7 and a table PlayRaw the condition becomes {Comp.ProfileID}=7 and
        // ({PlayRaw.UploadToWeb}='T'); without such a table the filter stands alone.
        for (const QString &table : crpe.GetTables()) {
            if (!table.toLower().contains(QLatin1String("playraw")))
                continue;
            const QString members = QStringLiteral("{") + table + QStringLiteral(".UploadToWeb}='T'");
            condition = filter.isEmpty() ? members : filter + QStringLiteral(" and (") + members + QStringLiteral(")");
            break;
        }
        if (!condition.isEmpty()) {
            // The report's own formula is put in brackets so that an "or" inside it cannot let
            // records past the added condition.
            const QString current = rpt->recordSelectionFormula();
            rpt->setRecordSelectionFormula(current.trimmed().isEmpty()
                                               ? condition
                                               : QStringLiteral("(") + current + QStringLiteral(")  and ") + condition);
        }
        rpt->exportOptions().formatType = report::efTabText;
        rpt->exportOptions().destinationType = report::edDiskFile;
        rpt->exportOptions().diskFileName = itemFile;
        rpt->exportReport();
    }
    appendToList(list, itemFile);
}

// Exports the profile's ladders one after another, each with a select built for it by
// BuildLadderSQL. A profile without ladders adds nothing and still counts as a success.
bool DoLadders(db::Connection &connection, UploaderStatusSink &sink, const QString &reportName, int profileId,
               QByteArray &list)
{
    const QList<int> ladders = db::readOnly(connection, [&](db::Transaction &tr) {
        return db::intColumn(tr,
                             QStringLiteral("Select distinct ladder_id from comp\nwhere ProfileID=:ProfileID\n"
                                            "and ladder_id is not null\nand RecStatus=1\norder by ladder_id"),
                             {profileId});
    });
    const QString itemFile = exportFile(reportName + QStringLiteral(".txt"));
    for (int ladderId : ladders) {
        QStringList lines;
        db::readOnly(connection, [&](db::Transaction &tr) { BuildLadderSQL(tr, ladderId, lines, true, profileId); });
        if (!exportSection(connection, sink, lines.join(QLatin1Char('\n')), itemFile, QStringLiteral("Ladder"), {}))
            return false;
        // Each ladder is exported under the same file name, so its text has to be added to list
        // before the next one runs. When a later ladder fails, the earlier ones are already in the
        // list.
        appendToList(list, itemFile);
    }
    return true;
}

// Runs the whole generation and reports the outcome both in the returned result and in state. The
// first failing item ends the run. Zipping happens only when the items succeeded and the run was
// not cancelled. With AutoRun the success message box is left out; the status lines are written
// either way.
GenerationResult CreateAttachment(db::Connection &connection, UploaderStatusSink &sink, int profileId,
                                  UploadRunState &state)
{
    GenerationResult result;
    bool succeeded = true;
    state.GenerationSucceeded = true;
    sink.SetStatusTitle(QStringLiteral("Generation Status"));
    state.Generating = true;
    state.Cancelled = false;

    // The list file starts empty; the items' output gathers in memory and is
    // written whole once the items have run (also when one failed).
    const QString listFile = exportFile(CompetitionListFileName);
    QByteArray list;
    const auto writeList = [&listFile, &list, &sink] {
        // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
        // write leaves the former list file in place. For an empty list write returns 0, which
        // equals the size, and the file is simply emptied.
        QSaveFile file(listFile);
        if (file.open(QIODevice::WriteOnly) && file.write(list) == list.size() && file.commit())
            return true;
        sink.ShowFailure(QStringLiteral("The file %1 cannot be written: %2").arg(listFile, file.errorString()),
                         GeneratingPlace);
        return false;
    };
    // A failing step is shown by the window, and the generation stops.
    const auto step = [&sink](const std::function<bool()> &work) {
        // Only exceptions are shown here. Work that returns false passes its result on without a
        // message from this wrapper.
        try {
            return work();
        } catch (const std::exception &e) {
            sink.ShowFailure(FailureMessage(e), GeneratingPlace);
            return false;
        }
    };
    // Emptying the file first keeps an earlier run's data from standing in for this one, and shows
    // at once whether the export folder can be written to.
    succeeded = writeList();
    QList<UploadItem> items;
    if (succeeded) {
        succeeded = step([&] {
            items = ReadUploadItems(connection, profileId);
            return true;
        });
    }
    if (!items.isEmpty())
        sink.AddStatusLine(true, false, QStringLiteral("Exporting data: Close button will stop generation"));

    for (const UploadItem &item : std::as_const(items)) {
        if (!succeeded)
            break;
        sink.ProcessEvents(); // Close may be pressed between items
        // Handling events may have cleared Generating, so it is tested after ProcessEvents and
        // before the next item starts. An item already running is not broken off by this test.
        if (!state.Generating)
            break;
        sink.AddStatusLine(false, true, ApplyTerminology(item.UploadName));
        const bool bound = IsProfileBoundItem(item.CodeID);
        if (item.ComponentType == QLatin1String("R")) {
            // The ladder item is tested before the profile-bound codes because DoLadders does its
            // own selection by profile.
            if (item.CodeID == LadderItemCode) {
                succeeded = step([&] { return DoLadders(connection, sink, item.RptName, profileId, list); });
            } else if (bound) {
                succeeded = step([&] {
                    GenerateExport(connection, item.RptName, false,
                                   QStringLiteral("{Comp.ProfileID}=") + QString::number(profileId), list);
                    return true;
                });
                if (succeeded)
                    sink.SetLastLineProgress(100, QString());
            } else {
                succeeded = step([&] {
                    GenerateExport(connection, item.RptName, false, QString(), list);
                    return true;
                });
            }
        } else if (item.ComponentType == QLatin1String("S")) {
            if (item.CodeID == LadderItemCode) {
                succeeded = step([&] { return DoLadders(connection, sink, item.RptName, profileId, list); });
            } else {
                const QString itemFile = exportFile(item.RptName + QStringLiteral(".txt"));
                QVariantMap params;
                QString sql = item.SqlText;
                if (bound) {
                    // The text is added at the very end, so the stored select of a bound item must
                    // finish inside its where clause and use the alias c for a table with
                    // ProfileID. An order by at its end would make the statement invalid.
                    sql += QStringLiteral(" and c.ProfileID=:PID");
                    params.insert(QStringLiteral("PID"), profileId);
                }
                succeeded = step([&] {
                    // A section that was not completed is not added, so list never receives a
                    // partly written select item.
                    if (!exportSection(connection, sink, sql, itemFile, item.SectionName, params))
                        return false;
                    appendToList(list, itemFile);
                    return true;
                });
            }
        } else {
            // An item that is neither a report nor a select gets its status line and is passed
            // over; it does not fail the run.
            continue;
        }
        // Kept in its stored wording; the terminology is applied when the failure message is
        // built.
        if (!succeeded)
            result.FailedItem = item.UploadName;
    }

    state.Generating = false;
    // Runs after a failure or a cancellation too, so the list file then holds the items finished
    // so far. With nothing gathered, the empty file written at the start already stands.
    if (!list.isEmpty() && !writeList())
        succeeded = false;
    // A cancelled run counts as failed even when each item that ran was exported.
    succeeded = succeeded && !state.Cancelled;
    if (succeeded) {
        // An exception while zipping goes to the log and not to the window; the user hears of it
        // through the failure message below.
        try {
            succeeded = mail::ZipAttachmentFiles(listFile, QStringLiteral("new"), QStringLiteral("Files.zip"));
        } catch (const std::exception &e) {
            succeeded = false;
            qWarning("The upload file could not be zipped: %s", e.what());
        }
        // Set only when zipping was tried, which is how the message below tells a zip error from
        // an item's failure.
        result.ZipFailed = !succeeded;
    }
    state.GenerationSucceeded = succeeded;
    result.Succeeded = succeeded;
    result.Cancelled = state.Cancelled;

    if (succeeded) {
        sink.AddStatusLine(true, false, QStringLiteral("Generation Successful"));
        if (!state.AutoRun)
            ui::dialogs().message(QStringLiteral("Generation successful, press Upload to upload your data"));
        writeLastUploadProfile(profileId);
        writeProfileDate(connection, sink, profileId, QStringLiteral("LastGenerationDate"),
                         QStringLiteral("updating last generation date"));
        return result;
    }
    result.Message = state.Cancelled ? QStringLiteral("Generation cancelled") : QStringLiteral("Generation failure");
    sink.AddStatusLine(false, false, result.Message);
    // A cancellation keeps its short message, since the request to contact support is meant for
    // real failures.
    if (!state.Cancelled) {
        if (result.ZipFailed)
            result.Message += QStringLiteral(" There was an error in zipping your upload file. Please contact "
                                             "Kestrelby support for assistance.");
        else
            result.Message += QStringLiteral(" ") + QStringLiteral("There was a problem in exporting the following "
                                                                   "section %1\nPlease contact Kestrelby support for "
                                                                   "assistance")
                                                        .arg(ApplyTerminology(result.FailedItem));
    }
    writeLastUploadProfile(0);
    return result;
}

// Lists the season statistics still flagged for a rebuild, with player, team and competition
// names. The inner joins leave out a flagged row whose player, team or competition is missing or
// has a record status outside those listed.
QString UnbuiltStatsSelect()
{
    return QStringLiteral(
        "Select p.Surname||','||p.First_Name as PlayerName,t.Name as TeamName,c.name as CompName,s.GamesPlayed,"
        "s.LastPlayedDate from Seasonstats s join playraw p on p.Player_ID=s.PlayerID and p.Recstatus in (0,1) join "
        "teams t on t.Team_ID=s.teamid and t.Recstatus in (0,1) join comp c on c.Comp_ID=s.CompID and c.Recstatus=1 "
        "where s.needsrebuild='T'");
}

// Clears the flag on every flagged row without joining other tables, so it also reaches rows that
// UnbuiltStatsSelect does not list.
void ClearUnbuiltStatsFlags(db::Connection &connection)
{
    db::inAction(connection, [](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update SeasonStats Set NeedsRebuild='F' where  NeedsRebuild='T'"));
    });
}

// Returns the warning's text, or an empty string when there is nothing to warn about. It only
// reads: changing the sport is left to the user.
QString SportMismatchWarning(db::Connection &connection)
{
    return db::readOnly(connection, [&](db::Transaction &tr) -> QString {
        const QString lang = InterfaceLanguageCode();
        db::Query q(tr, QStringLiteral("Select Count(distinct c.Sport_ID), Min(c.Sport_ID) from Comp c"));
        q.open();
        const int sports = q.eof() ? 0 : q.asInt(0);
        const int compSport = q.eof() ? 0 : q.asInt(1);
        q.close();
        // The comparison makes sense only when the competitions share one sport, so none at all,
        // or two different ones, give no warning. With exactly one distinct sport, Min is that
        // sport.
        if (sports != 1)
            return {};
        db::Query d(tr, QStringLiteral("Select Default_Sport from IDCtrl"));
        d.open();
        const int defaultSport = d.eof() ? 0 : d.asInt(0);
        d.close();
        if (defaultSport == compSport)
            return {};
        const auto sportName = [&](int id) {
            db::Query n(tr, QStringLiteral("Select Coalesce(Name_%1, Name) from Sports where ID=:ID").arg(lang));
            n.setParam(QStringLiteral("ID"), id);
            n.open();
            return n.eof() ? QString() : n.asString(0).trimmed();
        };
        const QString defaultName = sportName(defaultSport), compName = sportName(compSport);
        // %2 stands twice in the text and both places get the competitions' sport. Both names go
        // in with a single arg() call, so a percent sign in one cannot disturb the other.
        return QStringLiteral("It appears that your default sport is set to %1 while your competitions are %2. This could "
                              "lead to unpredictable results on the Kestrelby website. It is recommended that you change "
                              "the system sport in Preferences to %2 before generating.")
            .arg(defaultName, compName);
    });
}

// Steps in only when the configured server contains the service's mail host and the sender's
// address lies outside its domain. An empty server setting therefore passes silently, because the
// host always has its fallback and is never empty.
void CheckUploadMailServer(const QString &senderAddress, const QString &programTitle)
{
    const QString host = machineText("Kestrelby Mail Host", QStringLiteral("mail.kestrelby.com"));
    const QString domain = machineText("Kestrelby Mail Domain", QStringLiteral("kestrelby.com"));
    const QString server = machineText("SMTP Server", QString());
    if (!server.contains(host, Qt::CaseInsensitive) || senderAddress.contains(domain, Qt::CaseInsensitive))
        return;
    ui::dialogs().message(QStringLiteral("It is recommended that you do not use ") + host +
                              QStringLiteral(" as the SMTP server.\nEmail is not guaranteed to get through if you use "
                                             "this server.\n%1 will now attempt to find your SMTP server.")
                                  .arg(programTitle),
                          ui::Icon::Warning);
    QStringList servers;
    mail::ListSmtpServers(servers);
    // Shared by the two branches that can change the server; the setting is written before the
    // user is told.
    const auto store = [](const QString &chosen) {
        WriteSetting(QStringLiteral("SMTP Server"), chosen, QStringLiteral("S"), true, LauncherKey);
        ui::dialogs().message(QStringLiteral("Mail Server has been updated to %1").arg(chosen));
    };
    if (servers.isEmpty()) {
        ui::dialogs().message(QStringLiteral("No SMTP server data found, please ask your internet provider for "
                                             "assistance.\nIn the meantime ") +
                                  host + QStringLiteral(" will be used."),
                              ui::Icon::Warning);
    } else if (servers.size() == 1) {
        // Declining leaves the stored server as it was.
        if (ui::dialogs().confirm(
                QStringLiteral("The mail server %1 has been detected. Do you wish to use this server?").arg(servers.first())))
            store(servers.first());
    } else {
        // With several servers there is no further question: whatever the choice returns is
        // stored.
        store(mail::ChooseSmtpServer(servers, host));
    }
}

// Sends by SMTP for every mode except 1, which uses the desktop mail program. The return value
// decides the closing status lines and whether LastUploadDate is written; failures are shown
// through the sink, and autoRun only holds back the Outlook message box.
bool SendUploadFile(db::Connection &connection, UploaderStatusSink &sink, int profileId,
                    const CompetitionProfileSettings &settings, const QString &recipient, int mode, bool autoRun)
{
    sink.SetStatusTitle(QStringLiteral("Server Status"));
    sink.ClearStatus();
    sink.AddStatusLine(false, false, QStringLiteral("Upload Started"));
    const QString body = UploadMessageBody(settings);
    const QString zip = exportFile(QStringLiteral("webdata.zip"));
    bool result = false;
    if (mode != 1) {
        result = true;
        net::MailMessage message;
        message.body = body;
        message.attachments = {zip};
        message.fromAddress = settings.SenderAddress;
        message.fromName = settings.SenderName;
        message.to = {recipient};
        message.subject = settings.Subject;
        sink.AddStatusLine(false, false, QStringLiteral("From: ") + settings.SenderAddress);
        sink.AddStatusLine(false, false, QStringLiteral("To: ") + recipient);
        sink.AddStatusLine(false, false, QStringLiteral("Subject: ") + settings.Subject);
        sink.AddStatusLine(false, false, QStringLiteral("File: ") + zip);
        const net::SmtpServer server = mail::SmtpServerFromSettings();
        sink.AddStatusLine(false, false, QStringLiteral("Data Transferred:"));
        // The message goes beside the window: it repaints and shows the
        // bytes sent, and Close answered Yes ends the send at once.
        std::atomic<qint64> done{0}, total{0};
        // The send writes the two counters while the window's side reads them, hence the atomics.
        // They are locals captured by reference, which works because runBeside hands back the
        // finished result before they go out of scope.
        const net::SmtpResult sent = net::runBeside<net::SmtpResult>(
            [&](const std::atomic_bool &stop) {
                return net::sendMail(
                    server, message,
                    [&](qint64 bytes, qint64 size) {
                        done = bytes;
                        total = size;
                    },
                    [&stop] { return bool(stop); });
            },
            [&sink] { return sink.CancelRequested(); },
            [&] {
                // Until the first report of bytes the total is 0 and "0 of 0" would be shown, so
                // nothing is written yet.
                if (total > 0)
                    sink.SetLastLineProgress(-1, QStringLiteral("%1 of %2").arg(done.load()).arg(total.load()));
            });
        // The last repaint may have come before the final bytes were counted, so the closing
        // figures are written once more.
        if (sent.ok)
            sink.SetLastLineProgress(-1, QStringLiteral("%1 of %2").arg(done.load()).arg(total.load()));
        // Tested first, so that a send the user stopped is reported as cancelled and not as a mail
        // error.
        if (sent.stopped) {
            result = false;
            sink.AddStatusLine(true, false, UploadCancelledText);
        } else if (sent.ok) {
            sink.AddStatusLine(false, false, QString());
            sink.AddStatusLine(false, false, QStringLiteral("Message appears to have been successfully sent"));
        } else if (sent.stage != net::SmtpResult::Stage::Sending) {
            // A failure at a stage other than Sending is put down to the connection, and the text
            // asks the user to check the server's name. A failure while sending is reported as an
            // upload error instead.
            result = false;
            const QString text = QStringLiteral("An error has occurred while connecting to your mail server (%1). Please "
                                                "check that you are online that your mail server name is correct. The "
                                                "error message is %2")
                                     .arg(server.host, sent.error);
            sink.AddStatusLine(true, false, text);
            sink.ShowFailure(text, QString());
        } else {
            result = false;
            const QString text = QStringLiteral("An error has occurred in uploading to Kestrelby. The message is ") + sent.error;
            sink.ShowFailure(text, QString());
            sink.AddStatusLine(true, false, text);
        }
    } else {
        const QString client = mail::DefaultMailClient();
        // When Outlook is not installed, or Outlook Express is the default client, this branch
        // does nothing: result stays false and the upload is reported as unsuccessful.
        if (mail::OutlookInstalled() && client != QLatin1String("Outlook Express")) {
            sink.AddStatusLine(false, false, QStringLiteral("Sending Message by Outlook"));
            // The body holds the service's password: it goes to the mail
            // program in a file of the user's own, never on a command line.
            net::MailMessage message;
            message.body = body;
            message.attachments = {zip};
            message.fromAddress = settings.SenderAddress;
            message.fromName = settings.SenderName;
            message.to = {recipient};
            message.subject = settings.Subject;
            QString error;
            result = mail::OpenPrivateDesktopMail(message, &error);
            if (!result) {
                sink.AddStatusLine(true, false, error);
                sink.ShowFailure(error, QStringLiteral("sending outlook mail"));
            }
            if (result && !autoRun)
                ui::dialogs().message(QStringLiteral("The message has been placed in your Outlook Outbox. Depending on "
                                                     "your settings, you may need to start Outlook to send it."));
        }
        // There is no second, simpler mail-program interface here: nothing else runs.
    }
    // The date is written only after a success, and a failure to write it does not change the
    // result, since writeProfileDate shows its own errors.
    if (result) {
        for (const char *line : {"Upload file has been sent to Kestrelby.",
                                 "The data should appear on the web site in the near future,",
                                 "if it is processed successfully by the Kestrelby site.",
                                 "Please check your email for a return message indicating the",
                                 "status of your uploaded data."})
            sink.AddStatusLine(false, false, QString::fromLatin1(line));
        writeProfileDate(connection, sink, profileId, QStringLiteral("LastUploadDate"),
                         QStringLiteral("updating last upload date"));
    } else {
        sink.AddStatusLine(false, false, QStringLiteral("Upload Unsuccessful"));
    }
    return result;
}

} // namespace pennant::sync
