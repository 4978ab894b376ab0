#include "reports/forms/ReportRoutines.h"

#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ParamExpertForm.h"

namespace pennant {

namespace {

QString language()
{
    const QString l = Globals().InterfaceLanguage.trimmed().toUpper();
    return l == QStringLiteral("FR") || l == QStringLiteral("ES") ? l : QStringLiteral("EN");
}

} // namespace

void ChooseMemberReport(QString &title, QString &fileName)
{
    title.clear();
    fileName.clear();
    ui::dialogs().message(ReportWindowNotAvailable(QStringLiteral("Player Report Selection")),
                          ui::Icon::Information);
}

void PrintGameReport(int matchId, const QString &matchIdList)
{
    const QVariant count = GetSQLValue(QStringLiteral("Select Count(Report_ID) from Reports where GameReport='T'"));
    if (count.typeId() == QMetaType::QString || count.toInt() == 0) {
        ui::dialogs().message(QStringLiteral("There are no reports which have been defined as game reports. Edit the "
                                             "report from Report Configuration to assign as a game report."),
                              ui::Icon::Warning);
        return;
    }
    const QString selection = GameReportSelection(matchId, matchIdList);
    QString description = ApplyTerminology(QStringLiteral("Please select the report to use for this match?"));
    const QVariant key = PickFromSQLList(
        QStringLiteral("Select Report_ID,Name_%1,IsCustom,Notes from Reports where GameReport='T'").arg(language()),
        QStringLiteral("2"), QStringLiteral("Report ID\nReport Name\nCustom Report\nReport Notes"), description, {},
        true, false);
    if (key.toInt() <= 0)
        return;
    const bool custom =
        GetSQLValueParams(QStringLiteral("Select IsCustom from Reports where Report_ID=?"), {key.toInt()}, 0)
            .toString()
            .trimmed()
        == QStringLiteral("T");
    const QString file =
        GetSQLValueParams(QStringLiteral("Select FileName from Reports where Report_ID=?"), {key.toInt()}, 0)
            .toString()
            .trimmed();
    TKBYCrpe &crpe = ReportEngine();
    PrepareReport(crpe, ReportFolder(custom, QStringLiteral("EN")) + file, QStringLiteral("Game Report"), toWindow,
                  false);
    if (!crpe.Report())
        return;
    crpe.SetWindowState(Qt::WindowMaximized);
    crpe.Report()->setRecordSelectionFormula(selection);
    crpe.Show();
}

} // namespace pennant
