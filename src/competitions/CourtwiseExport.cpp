/*
 * Hands the teams and active players of a match or a whole competition to an outside exporter and
 * then to Courtwise. ExportCourtwiseTeams drives it: it checks the right and the exporter path,
 * collects the teams, writes a text roster, runs the exporter in the competition's team folder and
 * waits for it, then offers to mail the resulting files and to start Courtwise. The order matters,
 * because CourtwiseTeams may replace the competition id that the roster, folder name and mail
 * subject use afterwards. A failed file step raises EPYCException, which ends the run at that
 * point.
 */
#include "competitions/CourtwiseExport.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/ShellHelpers.h"
#include "core/Rights.h"
#include "mail/MailTransports.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>
#include <platform/settings/SettingsStore.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pennant::competitions {

namespace {

QString words(const QString &text) { return ui::applyTerminology(text); }

// A text field of the roster: in double quotes, a quote inside doubled.
QString quoted(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

struct ProductSettings
{
    QString teamExporter, exportFolder, associationEmail;
    bool copyToAssociation = false;
};

// Reads the first IDCtrl row; with no row the defaults stay: empty texts and no copy to the
// association. An empty teamExporter later makes the export refuse.
ProductSettings productSettings(db::Connection &conn)
{
    ProductSettings s;
    return db::readOnly(conn, [&](db::Transaction &tr) -> ProductSettings {
        db::Query q(tr, QStringLiteral("Select HoopExp1,PennantHoopFolder,CCEmail,AssociationEmail from IDCtrl"));
        q.open();
        if (!q.eof()) {
            s.teamExporter = q.isNull(0) ? QString() : q.asString(0);
            s.exportFolder = q.isNull(1) ? QString() : q.asString(1);
            s.copyToAssociation = !q.isNull(2) && q.asString(2) == QLatin1String("T");
            s.associationEmail = q.isNull(3) ? QString() : q.asString(3);
        }
        return s;
    });
}

// The column goes into the statement text because a parameter can stand for a value but not for a
// column, so it must be a name fixed in the code, such as Ladder_Name. A missing competition and a
// null field both give an empty text.
QString compField(db::Connection &conn, int compId, const char *column)
{
    return db::readOnly(conn, [&](db::Transaction &tr) -> QString {
        db::Query q(tr, QStringLiteral("Select %1 from Comp where Comp_ID=?").arg(QLatin1String(column)));
        q.setParams({compId});
        q.open();
        const QString value = q.eof() || q.isNull(0) ? QString() : q.asString(0);
        return value;
    });
}

} // namespace

QList<TCourtwiseTeam> CourtwiseTeams(db::Connection &conn, int matchId, int &compId)
{
    QList<TCourtwiseTeam> teams;
    return db::readOnly(conn, [&](db::Transaction &tr) -> QList<TCourtwiseTeam> {
        db::Query q(tr);
        // -1 stands for the whole competition, and compId is then an input. With a match id compId
        // is an output, overwritten from the match; when the match does not exist it keeps its
        // value and the list is empty.
        if (matchId != -1) {
            db::Query match(tr, QStringLiteral("Select Team_1,Team_2,Comp_ID from Matches where Match_ID=?"));
            match.setParams({matchId});
            match.open();
            if (match.eof()) {
                return teams;
            }
            const int team1 = match.asInt(0), team2 = match.asInt(1);
            compId = match.asInt(2);
            // Ordered by id, so a match of teams 42 and 17 lists 17 first, whichever side it is
            // on.
            q.setSql(QStringLiteral("Select t.Team_ID,t.Ladder_Name,t.Internet from Teams t where t.Team_ID=? "
                                    "or t.Team_ID=? order by t.Team_ID"));
            q.setParams({team1, team2});
        } else {
            q.setSql(QStringLiteral("Select t.Team_ID,t.Ladder_Name,t.Internet from Teams t where t.Team_ID in (Select "
                                    "c.CompetitorID from Competitors c where c.Recstatus=1 and c.compID=?) order by "
                                    "t.Team_ID"));
            q.setParams({compId});
        }
        for (q.open(); !q.eof(); q.next())
            teams << TCourtwiseTeam{q.asInt(0), q.isNull(1) ? QString() : q.asString(1),
                                    q.isNull(2) ? QString() : q.asString(2).trimmed()};
        return teams;
    });
}

void WriteCourtwiseRoster(db::Connection &conn, const QList<TCourtwiseTeam> &teams, int compId,
                          const QString &fileName, WaitProgress &progress)
{
    QString text;
    db::readOnly(conn, [&](db::Transaction &tr) {
        // One query object serves all teams and is opened again with new parameters for each. The
        // competition is part of the condition, so a player registered with the same team in
        // another competition alone is left out.
        db::Query players(tr, QStringLiteral("Select r.PlayNo,p.Player_ID,p.First_name,p.Surname from RegPlay r join "
                                             "Playraw p on p.Player_ID=r.Player_ID where r.Team_ID=:TeamID and "
                                             "r.Comp_ID=:CompID and r.Recstatus=1 and r.Is_Active='T' order by "
                                             "p.Player_ID"));
        int n = 0;
        for (const TCourtwiseTeam &team : teams) {
            // The number starts at 1 and opens both the team line and its player lines, which ties
            // the players to their team in the file.
            ++n;
            progress.processEvents();
            // Team 57 named Reds, as the first team, gives 1,57,"Reds","57". The two texts go into
            // one arg call, so a name holding %4 is not taken for a placeholder.
            text += QStringLiteral("%1,%2,%3,%4\r\n")
                        .arg(n)
                        .arg(team.teamId)
                        .arg(quoted(team.ladderName), quoted(QString::number(team.teamId)));
            progress.setLine(1, words(QStringLiteral("Exporting team #%1 of %2 %3"))
                                    .arg(n)
                                    .arg(teams.size())
                                    .arg(team.ladderName));
            players.setParam(QStringLiteral("TeamID"), team.teamId);
            players.setParam(QStringLiteral("CompID"), compId);
            for (players.open(); !players.eof(); players.next()) {
                const QString first = players.isNull(2) ? QString() : players.asString(2);
                const QString last = players.isNull(3) ? QString() : players.asString(3);
                // A null or blank number becomes 0 so that the field is not left empty; others are
                // written trimmed and without quotes, " 12 " as 12.
                const QString number = players.isNull(0) || players.asString(0).trimmed().isEmpty()
                                           ? QStringLiteral("0")
                                           : players.asString(0).trimmed();
                progress.setLine(2, QStringLiteral("Exporting ") + first + QLatin1Char(' ') + last);
                // For player 912 with number 12 in the first team the line is 1,912,"First
                // Last",12,"C".
                text += QStringLiteral("%1,%2,%3,%4,\"C\"\r\n")
                            .arg(n)
                            .arg(players.asInt(1))
                            .arg(quoted(first + QLatin1Char(' ') + last), number);
            }
            players.close();
        }
    });
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier roster whole. The size test also catches a short write.
    QSaveFile file(fileName);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EPYCException(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

QString CourtwiseTeamFolder(const QString &exportFolder, const QString &ladderName)
{
    QString name = ladderName;
    // "Div 1/2: Reds" becomes "Div 12 Reds". Removing the slashes keeps the name one folder level
    // deep.
    for (const QChar c : QStringLiteral("\"'*/:<>?\\"))
        name.remove(c);
    QString folder = exportFolder;
    // Adds a separator unless one is there. An empty exportFolder gets none, as a leading slash
    // would make the path start at the root instead of being relative.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + name;
}

void EmailCourtwiseTeamFiles(db::Connection &conn, const QList<TCourtwiseTeam> &teams, const QString &folder,
                             int compId, const CourtwiseMailEditor &mailEditor)
{
    QStringList missing, addresses;
    for (const TCourtwiseTeam &team : teams) {
        if (team.email.isEmpty())
            missing << team.ladderName;
        else
            addresses << team.email;
    }
    // With no address at all the message below covers every team, so this list is left out.
    if (!missing.isEmpty() && !addresses.isEmpty())
        ui::dialogs().message(QStringLiteral("The following teams do not have an email address..\n") +
                                  missing.join(QLatin1Char('\n')),
                              ui::Icon::Warning);
    if (addresses.isEmpty()) {
        ui::dialogs().message(
            QStringLiteral("No email will be sent because no teams in the competition have a recorded email address."),
            ui::Icon::Warning);
        return;
    }
    const QString zipName = QStringLiteral("CWZ-Teams.zip");
    // An archive that could not be made fresh is not mailed: it would be an
    // older one.
    if (!mail::ZipAttachmentFiles(QDir(folder).filePath(QStringLiteral("*.bbt")), QStringLiteral("NEW"), zipName))
        throw EPYCException(QStringLiteral("The team files could not be packed into %1, so no email is sent.")
                                .arg(QDir(folder).filePath(zipName)));
    const ProductSettings settings = productSettings(conn);
    const QString subject = words(QStringLiteral("Team Files for %1")).arg(compField(conn, compId, "Name"));
    // Without a mail editor the archive stays in the folder and no mail is prepared. The addresses
    // form one comma-separated text; the second argument is empty unless CCEmail is T.
    if (mailEditor)
        mailEditor(addresses.join(QLatin1Char(',')), settings.copyToAssociation ? settings.associationEmail : QString(),
                   subject, QDir(folder).filePath(zipName));
}

void ExportCourtwiseTeams(db::Connection &conn, int matchId, int compId, const CourtwiseWindows &windows)
{
    CheckWrite(raExport);
    const ProductSettings settings = productSettings(conn);
    // Tested before any file is written, so a wrong exporter path leaves no half-done export
    // behind.
    if (settings.teamExporter.isEmpty() || !QFileInfo(settings.teamExporter).isFile())
        throw EPYCException(QStringLiteral(
            "You haven't configured Courtwise team exporter correctly. Use Preferences Setup to configure it."));
    // Declared outside the block because the mail step needs them. The block itself ends the wait
    // window before the message boxes below open.
    QList<TCourtwiseTeam> teams;
    QString folder;
    {
        std::unique_ptr<WaitProgress> window = windows.waitWindow ? windows.waitWindow() : nullptr;
        NullWaitProgress silent;
        // The caller may supply no window function, or one that returns null; silent then stands
        // in, so the steps below need no null test.
        WaitProgress &progress = window ? *window : silent;
        progress.setLine(0, QStringLiteral("Exporting team files, please wait.."));
        teams = CourtwiseTeams(conn, matchId, compId);
        // The roster goes to the program's export folder, or to the current folder when none is
        // set. The team files go by a different setting, the folder read from IDCtrl.
        const QString exportFolder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
        const QString roster = QDir(exportFolder).filePath(QStringLiteral("Courtwise.txt"));
        WriteCourtwiseRoster(conn, teams, compId, roster, progress);

        progress.setLine(0, QStringLiteral("Running Team Exporter") + QStringLiteral("..."));
        progress.setLine(1, QString());
        progress.setLine(2, QString());
        progress.processEvents();
        // Has to come after CourtwiseTeams, since a match export learns its competition there.
        folder = CourtwiseTeamFolder(settings.exportFolder, compField(conn, compId, "Ladder_Name"));
        if (!QDir().mkpath(folder))
            throw EPYCException(QStringLiteral("The folder %1 could not be created.").arg(folder));
        // The exporter's exit code is not looked at: the files it made speak for it.
        // An exporter that cannot start raises: no team files are announced.
        RunProgram(settings.teamExporter, folder, {roster, QStringLiteral("/auto")}).waitForFinished(-1);
    }

    ui::dialogs().message(QStringLiteral("The team files for this competition have been created in the folder %1.\n"
                                         "Please load them from there when creating Courtwise games.")
                              .arg(folder),
                          ui::Icon::Information);
    // Without a competition the question is not asked, as the mail's subject is built from the
    // competition's name.
    if (compId != -1 &&
        ui::dialogs().confirm(QStringLiteral("Would you like to email the teams files to the team contacts?")))
        EmailCourtwiseTeamFiles(conn, teams, folder, compId, windows.mailEditor);
    if (!ui::dialogs().confirm(QStringLiteral("Courtwise export completed. Do you wish to start Courtwise now?")))
        return;
    const QString title = QCoreApplication::applicationName();
    ui::dialogs().message(QStringLiteral("Use Pregame --> Game Setup --> Teams and load the Team files to create the "
                                         "games as they exist in %1.\nSave the game files with a name you can link "
                                         "back to the %1 game.")
                              .arg(title),
                          ui::Icon::Information);
    const QString product =
        ReadSetting(QStringLiteral("Courtwise Exe"), QString(), QStringLiteral("S"), true, ProductKey).toString();
    // This check comes after the team files are made, so they remain even when it refuses.
    if (product.isEmpty() || !QFileInfo(product).isFile())
        throw EPYCException(QStringLiteral("You haven't configured Courtwise to correctly specify where the Courtwise "
                                           "program file is located.\nUse Setup --> Preferences to configure it."));
    RunProgram(product, folder, {});  // started in the team-file folder, not waited for
}

QString CourtwiseExportCompetitionsSelect()
{
    // The where clause lets through just the two statuses that Case names, so CompStatus is never
    // null.
    return QStringLiteral("Select Comp_ID,Name,Case Recstatus when 1 then 'Current' when 0 then 'Historical' end "
                          "CompStatus from Comp where Recstatus in (0,1)");
}

} // namespace pennant::competitions
