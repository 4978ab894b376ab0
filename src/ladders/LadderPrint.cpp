/*
 * Prints a ladder by laying it out twice around the opening of the template. The first layout
 * supplies the title that the preparation needs; the second uses the positions and formulas read
 * from the opened template. The result is then written to the report's formulas, match subreport,
 * selection and parameters before the preview, which must come last to show them.
 */
#include "ladders/LadderPrint.h"

#include "core/EPYCException.h"
#include "core/Terminology.h"
#include "reports/KBYCrpe.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"

namespace pennant {

TLadderReportLayout PrintLadderReport(TKBYCrpe &crpe, TLadderReportInput input, bool show, const QString &reportFolder)
{
    const int n = int(input.formulas.size());
    const QString file =
        reportFolder.isEmpty() ? CustomLadderReportFile(n) : CustomLadderReportFile(n, reportFolder);
    if (file.isEmpty())
        throw EPYCException(ApplyTerminology(MissingLadderReport));

    // The title first, for the preparation.
    TLadderReportLayout layout = LadderReportLayout(input);
    const QString title = ApplyTerminology(layout.title);
    PrepareReport(crpe, file, title, toWindow, false);
    report::Report *report = crpe.Report();
    // Without a report there is nothing to measure, so the caller gets the first layout, based on
    // its own edges.
    if (!report)
        return layout;

    const int maxFields = LadderReportMaxFields(n);
    // The printable width runs from the left of Field1 to the right of the template's last field,
    // Field13 or Field20. If either is absent, the caller's edge stays.
    if (TCrpeFormulasItem *first = crpe.Formulas.FindByName(QStringLiteral("Field1")))
        input.leftEdge = first->GetLeft();
    if (TCrpeFormulasItem *last = crpe.Formulas.FindByName(QStringLiteral("Field%1").arg(maxFields)))
        input.rightEdge = last->GetLeft() + last->GetWidth();
    // Replaces the caller's list, so the layout names only formulas this template has.
    input.formulaFields.clear();
    for (int i = 0; i < crpe.Formulas.Count(); ++i) {
        TCrpeFormulasItem *item = crpe.Formulas.GetItem(i);
        input.formulaFields << qMakePair(item->GetFormulaName(), item->FormulaText());
    }
    layout = LadderReportLayout(input);

    for (const TLadderReportField &f : layout.fields) {
        TCrpeFormulasItem *item = crpe.Formulas.FindByName(f.name);
        if (!item)
            continue;
        item->SetFormulaText(f.text);
        // Fields without a placement, such as blanked spare columns, keep the template's position
        // and font.
        if (f.placed) {
            item->Object().font.size = f.fontSize;
            item->SetLeft(f.left);
            item->SetWidth(f.width);
        }
    }
    if (TCrpeReportItem *matches = crpe.Subreports.GetItem(1); matches && matches->Report()) {
        // The subreport object is found by name in every section and hidden or shown there; its
        // own selection is set only when it will print.
        for (int sec = 0; sec < report->sectionCount(); ++sec)
            for (report::ReportObject &o : report->section(sec).objects)
                if (o.kind == report::okSubreport && o.subreport.compare(matches->SubreportName, Qt::CaseInsensitive) == 0)
                    o.suppress = !layout.showMatches;
        if (layout.showMatches)
            matches->Report()->setRecordSelectionFormula(layout.matchSelection);
    }

    report->setTitle(title);
    report->setRecordSelectionFormula(layout.selection);
    if (crpe.FindParameterField(QStringLiteral("ShowResults")))
        report->setParameterValue(QStringLiteral("ShowResults"), layout.showResults, 7);
    if (crpe.FindParameterField(QStringLiteral("StartNewPage")))
        report->setParameterValue(QStringLiteral("StartNewPage"), layout.startNewPage, 9);
    if (show)
        crpe.Show();
    return layout;
}

} // namespace pennant
