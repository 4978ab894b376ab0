/*
 * Two commands that need a choice or a check before they act on a report template. The game report
 * is picked from a database list, prepared in the report engine and previewed with a selection
 * formula for the matches. The mail command looks for the template on disk, zips its files, takes
 * a message key and opens the message editor with the zip attached. A pick without a report, or a
 * missing template, ends the command early.
 */
#include "reports/forms/ReportRoutines.h"
#include "platform/settings/DataFolder.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "platform/db/DbError.h"
#include "reports/ReportCentre.h"
#include "core/Language.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/SettingsStore.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ReportOuterWindows.h"
#include "core/MaindataModule.h"


#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QListWidget>

#include <QDir>
#include <QFileInfo>

namespace pennant {

void PrintGameReport(int matchId, const QString &matchIdList)
{
    // Counted first, so that the user gets an explanation instead of a pick list with nothing in
    // it.
    if (db::scalarInt(MaindataModule().MainFIBDatabase, GameReportCountSql()) == 0) {
        ui::dialogs().message(QStringLiteral("There are no reports which have been defined as game reports. Edit the "
                                             "report from Report Configuration to assign as a game report."),
                              ui::Icon::Warning);
        return;
    }
    const QString selection = GameReportSelection(matchId, matchIdList);
    QString description = ApplyTerminology(QStringLiteral("Please select the report to use for this match?"));
    const QVariant key = PickFromSQLList(
        GameReportChoicesSql(InterfaceLanguageCode()),
        QStringLiteral("2"), QStringLiteral("Report ID\nReport Name\nCustom Report\nReport Notes"), description, {},
        true, false);
    // A null key converts to 0, so without a positive report id nothing is looked up or opened.
    if (key.toInt() <= 0)
        return;
    const bool custom =
        db::scalar(MaindataModule().MainFIBDatabase, ReportIsCustomSql(), {key.toInt()})
            .toString()
            .trimmed()
        == QStringLiteral("T");
    const QString file =
        db::scalar(MaindataModule().MainFIBDatabase, ReportFileNameSql(), {key.toInt()})
            .toString()
            .trimmed();
    TKBYCrpe &crpe = ReportEngine();
    PrepareReport(crpe, ReportFolder(custom, QStringLiteral("EN")) + file, QStringLiteral("Game Report"), toWindow,
                  false);
    // Without a loaded report there is nothing to set a formula on. The formula has to be in place
    // before Show, or the preview would not be limited to the match or matches asked for.
    if (!crpe.Report())
        return;
    crpe.SetWindowState(Qt::WindowMaximized);
    crpe.Report()->setRecordSelectionFormula(selection);
    crpe.Show();
}

void ZipAndEmailReport(QWidget *owner, const TReportCentreRow &row)
{
    const QString folder = ReportFolder(row.IsCustom, QStringLiteral("EN"));
    const QString path = folder + row.FileName;
    if (row.FileName.isEmpty() || !QFileInfo(path).isFile()) {
        ui::dialogs().message(ReportMissingText(folder), ui::Icon::Error);
        return;
    }
    const QFileInfo file(path);
    // completeBaseName drops only the last extension: "Ladder.v2.rpt" gives the mask "Ladder.v2.*"
    // and the zip "Ladder.v2.zip".
    const QString mask = file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".*");
    // The zip goes to the user's data folder: the report folder may be read-only.
    const QString zip = QDir(settings::userDataFolder()).filePath(file.completeBaseName() + QStringLiteral(".zip"));
    (void)RunCommand({.where = QStringLiteral("zipping and emailing the report"), .shows = CommandShows::Everything}, [&] {
        // A failed zip stops here, before a message key is taken, so no message is opened without
        // its attachment.
        if (!ReportOuter().zipAttachmentFiles(mask, zip))
            return;
        const QVariant id = NextTableID(QStringLiteral("Messages"), true);
        const QString association = db::scalar(MaindataModule().MainFIBDatabase, AssociationNameSql()).toString();
        ReportOuter().editNewMessage(owner, id.toInt(), ReportSupportAddress(), ZipReportSubject(row, association),
                                     QString(), zip);
    });
}

} // namespace pennant
