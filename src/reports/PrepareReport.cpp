/*
 * Gets a report template ready to be shown, printed or exported, and leaves the running of it to
 * the caller. ReportPreparationValues gathers the program's settings into one struct, and the
 * shorter PrepareReport overloads pass it to the last one, which does the work. There the template
 * must be opened first, and statistic columns are added before the output, language, shading and
 * logo settings are made. ReportLogoRatios is the one state kept here between calls; a ratio left
 * at 0 leaves its logo as the template has it.
 */
#include "reports/PrepareReport.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/Rights.h"
#include "core/WorkstationSettings.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/WaitCursor.h"
#include "reports/StatisticColumns.h"

#include <QCursor>
#include <QGuiApplication>
#include <cmath>

namespace pennant {

namespace {

// A template without this parameter is left as it is. Sub-reports have parameters of their own, so
// PrepareReport calls this for the main report and again for each sub-report.
void setLangAbbrev(TCrpeReportItem &item, const QString &language)
{
    if (report::ParameterDef *p = item.FindParameterField(QStringLiteral("LangAbbrev"))) {
        p->value = language;
        p->valueType = report::vtString;
    }
}

} // namespace

// With sports 3 and 7 in the table and a default of 7, the list opens on index 1; a default that
// is not among them opens it on index 0. With one sport there is no question and no restriction,
// since there are no other rows to leave out.
TStatisticSportChoice ChooseStatisticSport(db::Connection &connection, const QString &table, int defaultSport)
{
    const QList<QPair<int, QString>> sports =
        db::readOnly(connection, [&](db::Transaction &tr) { return ReportStatisticSports(tr, table); });
    if (sports.isEmpty())
        return {false, defaultSport, false};
    if (sports.size() == 1)
        return {false, sports.first().first, false};
    QStringList names;
    int current = 0;
    for (int i = 0; i < sports.size(); ++i) {
        names << sports[i].second;
        if (sports[i].first == defaultSport)
            current = i;
    }
    const int chosen = ui::dialogs().chooseFromList(QStringLiteral("Season Statistics"),
                                                    QStringLiteral("Show the statistics of which sport?"), names,
                                                    current);
    if (chosen < 0 || chosen >= sports.size())
        return {true, defaultSport, false};
    return {false, sports[chosen].first, true};
}

TReportLogoRatios &ReportLogoRatios()
{
    static TReportLogoRatios ratios;
    return ratios;
}

// The result is formula source, not finished text: the inner quotes belong to the formula, and
// ToText with 0 gives the page numbers without decimals, as in "Page 2 of 5".
QString PageXofYText(const QString &language)
{
    if (language == u"EN")
        return QStringLiteral("'Page '+ToText(PageNumber,0)+' of '+ToText(TotalPageCount,0)");
    if (language == u"FR")
        return QStringLiteral("'La page '+ToText(PageNumber,0)+' de '+ToText(TotalPageCount,0)");
    if (language == u"ES")
        return QStringLiteral("'La página '+ToText(PageNumber,0)+' de '+ToText(TotalPageCount,0)");
    return {};
}

void FitPageHeadLogos(TCrpeReportItem &pageHead, double logo1AspectRatio, double logo2AspectRatio)
{
    const auto fit = [](TCrpeBlobFieldObjectsItem *picture, double r, bool rightEdgeStays) {
        if (!picture || r <= 0)
            return;
        // With r = 2 and a height of 1000 the vertical scaling is halved and the picture moves
        // down by (1000 - 500) / 2 = 250. The height is read before the scaling is changed,
        // because the shift is worked out from the former height.
        if (r > 1.5) {
            // a wide logo keeps its width and is centred in its former height
            const int h = picture->GetHeight();
            picture->SetYScaling(picture->GetYScaling() / r);
            picture->SetTop(picture->GetTop() + int(std::trunc(h - h / r)) / 2);
        } else {
            // With r = 1.25 and a width of 1000 the picture becomes 1250 wide; logo 2 then moves
            // left by 250, so its right edge stays in place. With r = 0.5 the shift is -500, which
            // moves it to the right.
            const int w = picture->GetWidth();
            picture->SetXScaling(picture->GetXScaling() * r);
            if (rightEdgeStays)
                picture->SetLeft(picture->GetLeft() - int(std::trunc(w * (r - 1))));
        }
    };
    if (pageHead.Pictures.Count() >= 1)
        fit(pageHead.Pictures.GetItem(0), logo1AspectRatio, false);
    if (pageHead.Pictures.Count() >= 2)
        fit(pageHead.Pictures.GetItem(1), logo2AspectRatio, true);
}

TReportPreparation ReportPreparationValues()
{
    TReportPreparation v;
    // Without the main data module Connection stays null and TranslationAvailable stays empty;
    // PrepareReport tests both before it reads statistics or asks for translations.
    if (MaindataModuleExists()) {
        v.Connection = &MaindataModule().MainFIBDatabase;
        v.TranslationAvailable = [] { return MaindataModule().ConnectReportLangDatabase(); };
    }
    v.Language = Globals().InterfaceLanguage;
    v.ReportShading = Globals().ReportShading;
    v.PrinterPrompt = WorkstationValues().PromptForPrinter;
    v.CanExport = MayWrite(raExport);
    v.Logo1AspectRatio = ReportLogoRatios().Logo1AspectRatio;
    v.Logo2AspectRatio = ReportLogoRatios().Logo2AspectRatio;
    v.SportId = Globals().DefaultSport;
    return v;
}

void PrepareReport(TKBYCrpe &crpe, const QString &reportFile, const QString &title, int, const QString &, int,
                   int output, bool useTranslation)
{
    PrepareReport(crpe, reportFile, title, output, useTranslation, ReportPreparationValues());
}

void PrepareReport(TKBYCrpe &crpe, const QString &reportFile, const QString &title, int output, bool useTranslation)
{
    PrepareReport(crpe, reportFile, title, output, useTranslation, ReportPreparationValues());
}

void PrepareReport(TKBYCrpe &crpe, const QString &reportFile, const QString &title, int output, bool useTranslation,
                   const TReportPreparation &values)
{
    const ui::WaitCursor busy;
    crpe.SetReportName(reportFile);
    crpe.OpenReport(reportFile);
    // the log-on: the report and every sub-report read through the open connection
    if (crpe.Report())
        crpe.Report()->logOn(values.Connection);
    if (!crpe.Opened())
        return;
    report::Report &r = *crpe.Report();
    // A season statistics report: one column per statistic the sport records.
    const QString statisticsTable = StatisticColumnsTable(r.definition());
    if (const int kind = StatisticKindOfTable(statisticsTable); kind != 0 && values.Connection) {
        const TStatisticSportChoice sport = ChooseStatisticSport(*values.Connection, statisticsTable, values.SportId);
        if (sport.cancelled) {
            crpe.ResetReport();
            return;
        }
        if (sport.onlyThisSport)
            RestrictStatisticRowsToSport(r.definition(), statisticsTable, sport.sportId);
        const QList<TReportStatistic> statistics = db::readOnly(*values.Connection, [&](db::Transaction &tr) {
            return ReadReportStatistics(tr, sport.sportId, kind, values.Language);
        });
        AddStatisticColumns(r.definition(), statistics);
        // The collections point into the sections, which have changed.
        crpe.Connect(crpe.ReportPtr());
        crpe.CollectObjects();
    }
    r.setSwitch(QStringLiteral("ReadFreshData"), true);
    r.setSwitch(QStringLiteral("PromptForPrinter"), values.PrinterPrompt);
    // Every value other than toPrinter and toExport ends up as toWindow.
    crpe.Output = output == toPrinter ? toPrinter : output == toExport ? toExport : toWindow;
    r.setTitle(title);
    crpe.EnableExportBtn = values.CanExport;
    crpe.VerifyDatabase();
    setLangAbbrev(crpe, values.Language);
    // The formula takes over from the special page field, which is suppressed so that the
    // numbering does not print twice. For a language without a text of its own the formula stays
    // as the template has it.
    if (TCrpeFormulasItem *page = crpe.Formulas.FindByName(QStringLiteral("{@PageXofY}"))) {
        if (TCrpeSpecialVarsItem *nofm = crpe.SpecialVars.FindByName(QStringLiteral("{@PageNofM}")))
            nofm->Suppress();
        const QString text = PageXofYText(values.Language);
        if (!text.isEmpty())
            page->SetFormulaText(text);
    }
    // TranslationAvailable is asked last because it connects the translation database: an English
    // interface or a call without translation makes no connection.
    if (useTranslation && values.Language != u"EN" && values.TranslationAvailable && values.TranslationAvailable()) {
        for (int i = 0; i < crpe.SpecialVars.Count(); ++i)
            if (crpe.SpecialVars.GetItem(i)->GetFieldName().toUpper() == u"PAGENOFM")
                crpe.SpecialVars.GetItem(i)->Suppress();
    }
    if (!values.ReportShading)
        for (int s = 0; s < crpe.SectionFormats.GetCount(); ++s)
            crpe.SectionFormats.SetFormat(s, QStringLiteral("BackColor"), QString());
    for (int i = 0; i < crpe.Subreports.Count(); ++i) {
        TCrpeReportItem &sub = *crpe.Subreports.GetItem(i);
        setLangAbbrev(sub, values.Language);
        if (sub.SubreportName.compare(QLatin1String("PageHead.rpt"), Qt::CaseInsensitive) == 0)
            FitPageHeadLogos(sub, values.Logo1AspectRatio, values.Logo2AspectRatio);
    }
}

void CollectReportWords(TKBYCrpe &crpe, const QString &reportFile, const QString &)
{
    CollectReportWords(crpe, reportFile, ReportPreparationValues());
}

void CollectReportWords(TKBYCrpe &crpe, const QString &reportFile, const TReportPreparation &values)
{
    crpe.SetReportName(reportFile);
    crpe.OpenReport(reportFile);
    // The log-on comes before VerifyDatabase, as in PrepareReport. When no report was opened both
    // are left out, and the message below still appears.
    if (crpe.Report()) {
        crpe.Report()->logOn(values.Connection);
        crpe.VerifyDatabase();
    }
    const int added = 0; // the texts of the sub-reports are not collected in this version
    if (added == 0)
        ui::dialogs().message(QStringLiteral("No new words were added"));
    else
        ui::dialogs().message(QStringLiteral("New words added : %1").arg(added));
}

} // namespace pennant
