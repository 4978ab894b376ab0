/*
 * Carries one report template from its file name to a preview, a printer or an export.
 * SetReportName only records the name; OpenReport does the loading, and Show, Print and Export
 * reach it through ready when nothing is open yet. OpenReport connects the report, sorts its
 * objects into typed collections and builds one item per sub-report. The collected items point
 * straight into the engine's report, so items and report are released together in Clear. The
 * registered component and the two output handlers are shared by the whole process and are set
 * from outside.
 */
#include "reports/KBYCrpe.h"
#include "reports/ReportSupport.h"

#include "platform/dialogs/Dialogs.h"

#include <QFileInfo>
#include <stdexcept>

namespace pennant {

namespace {

// Not owned: SetReportEngine stores the pointer, and the component's destructor sets it back to
// null.
TKBYCrpe *g_engine = nullptr;
// The handler is a function-local static, so it is built on first use and can be installed at any
// point of start-up. Until then it is an empty std::function, which tests false.
TKBYCrpe::PreviewHandler &previewHandler()
{
    static TKBYCrpe::PreviewHandler h;
    return h;
}
TKBYCrpe::PrintHandler &printHandler()
{
    static TKBYCrpe::PrintHandler h;
    return h;
}

} // namespace

// ----------------------------------------------------------------- items
QString TCrpeFieldObjectsItem::DefinitionName() const
{
    // bareName is static and does not depend on the item type, so this instantiation serves every
    // field kind: "{@Total}" gives "Total".
    return TCrpeCollection<TCrpeObjectItem>::bareName(object_->source);
}

// The font is rebuilt from the report object on every call. Changes made through the returned
// reference do not reach the report and are overwritten by the next call.
QFont &TCrpeFieldObjectsItem::GetFont()
{
    font_ = QFont(object_->font.family);
    font_.setPointSizeF(object_->font.size);
    font_.setBold(object_->font.bold);
    font_.setItalic(object_->font.italic);
    return font_;
}

QString TCrpeFormulasItem::FormulaText() const
{
    // An empty result can mean an empty formula or a name the report does not know.
    const report::FormulaDef *f = report_->formula(GetFormulaName());
    return f ? f->text : QString();
}

// Writes into the report's formula definition, not into the placed object. A name without a
// definition is ignored silently.
void TCrpeFormulasItem::SetFormulaText(const QString &text)
{
    if (report::FormulaDef *f = report_->formula(GetFormulaName()))
        f->text = text;
}

void TCrpeParametersItem::SetCurrentValue(const QVariant &value, int valueType)
{
    report_->setParameterValue(GetParameterName(), value, valueType);
}

// ----------------------------------------------------------------- report item
TCrpeReportItem::~TCrpeReportItem()
{
    Clear();
}

void TCrpeReportItem::Connect(std::shared_ptr<report::Report> report)
{
    // The old items must go before their report does. The argument is held by value, so passing
    // the report already connected survives the reset inside Clear.
    Clear();
    report_ = std::move(report);
    SectionFormats.Connect(report_.get());
}

void TCrpeReportItem::Clear()
{
    DatabaseFields.Clear();
    Formulas.Clear();
    Parameters.Clear();
    Summarys.Clear();
    SpecialVars.Clear();
    GroupNames.Clear();
    RunningTotals.Clear();
    SQLExpressions.Clear();
    TextObjects.Clear();
    LineObjects.Clear();
    BoxObjects.Clear();
    GraphObjects.Clear();
    Pictures.Clear();
    SectionFormats.Connect(nullptr);
    // Released last, because the items and SectionFormats hold raw pointers into the report.
    report_.reset();
}

// Appends without clearing, so a second call on the same connection would list the objects twice.
// Call it once after Connect.
void TCrpeReportItem::CollectObjects()
{
    if (!report_)
        return;
    report::Report *r = report_.get();
    for (int s = 0; s < r->sectionCount(); ++s) {
        // Taken by reference because the items keep the object's address; a copy would leave them
        // dangling.
        for (report::ReportObject &o : r->section(s).objects) {
            using namespace report;
            switch (o.kind) {
            case okField:
                switch (o.fieldKind) {
                case fkDatabase: DatabaseFields.Append(std::make_unique<TCrpeFieldObjectsItem>(r, &o)); break;
                case fkFormula: Formulas.Append(std::make_unique<TCrpeFormulasItem>(r, &o)); break;
                case fkSummary: Summarys.Append(std::make_unique<TCrpeFieldObjectsItem>(r, &o)); break;
                case fkSpecial: SpecialVars.Append(std::make_unique<TCrpeSpecialVarsItem>(r, &o)); break;
                case fkGroupName: GroupNames.Append(std::make_unique<TCrpeFieldObjectsItem>(r, &o)); break;
                case fkParameter: Parameters.Append(std::make_unique<TCrpeParametersItem>(r, &o)); break;
                case fkRunningTotal: RunningTotals.Append(std::make_unique<TCrpeFieldObjectsItem>(r, &o)); break;
                case fkSqlExpression: SQLExpressions.Append(std::make_unique<TCrpeFieldObjectsItem>(r, &o)); break;
                default: break; // other field kinds are not collected
                }
                break;
            case okText: TextObjects.Append(std::make_unique<TCrpeObjectItem>(r, &o)); break;
            case okLine: LineObjects.Append(std::make_unique<TCrpeObjectItem>(r, &o)); break;
            case okBox: BoxObjects.Append(std::make_unique<TCrpeObjectItem>(r, &o)); break;
            case okGraph: GraphObjects.Append(std::make_unique<TCrpeObjectItem>(r, &o)); break;
            case okPicture: Pictures.Append(std::make_unique<TCrpeBlobFieldObjectsItem>(r, &o)); break;
            default: break; // sub-reports are items of their own; OLE objects and the rest are not collected
            }
        }
    }
}

report::ParameterDef *TCrpeReportItem::FindParameterField(const QString &name) const
{
    if (!report_)
        return nullptr;
    for (report::ParameterDef &p : report_->parameters())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// ----------------------------------------------------------------- component
TKBYCrpe::TKBYCrpe(QObject *owner) : QObject(owner) {}

TKBYCrpe::~TKBYCrpe()
{
    // The report is let go here, while engine_ still exists: members of this class are destroyed
    // before the base class that holds the report.
    ResetReport();
    Subreports.Clear();
    if (g_engine == this)
        g_engine = nullptr;
}

// Only the flag changes. The earlier report and its collections stay in memory until the next
// OpenReport or ResetReport.
void TKBYCrpe::SetReportName(const QString &fileName)
{
    reportName_ = fileName;
    opened_ = false;
}

void TKBYCrpe::ResetReport()
{
    reportName_.clear();
    Output = toWindow;
    opened_ = false;
    Clear();
    Subreports.Clear();
}

// Pads to two digits: version 10 gives "0A", 256 gives "100".
QString TKBYCrpe::EngineVersion()
{
    return QStringLiteral("%1").arg(report::Application::version(), 2, 16, QLatin1Char('0')).toUpper();
}

void TKBYCrpe::OpenReport(const QString &name)
{
    const QString fileName = name; // Name may be ReportName itself, which the reset clears
    // This also puts Output back to toWindow, so a caller wanting another value to last sets it
    // after opening.
    ResetReport();
    std::shared_ptr<report::Report> opened = engine_.openReport(fileName);
    // The component stays reset here, with an empty name and opened_ false.
    if (!opened)
        return;
    version_ = EngineVersion();
    reportName_ = fileName;
    Connect(opened);
    CollectObjects();
    report::Report *r = Report();
    // Only the main report's sections are searched, so a sub-report placed inside a sub-report
    // gets no item.
    for (int s = 0; s < r->sectionCount(); ++s)
        for (const report::ReportObject &o : r->section(s).objects)
            if (o.kind == report::okSubreport) {
                auto item = std::make_unique<TCrpeReportItem>();
                item->Connect(r->openSubreport(o.subreport));
                item->SubreportName = o.subreport;
                item->CollectObjects();
                Subreports.Append(std::move(item));
            }
    // Set last: if a sub-report throws while opening, the flag stays false and the next ready call
    // starts again from a full reset.
    opened_ = true;
}

bool TKBYCrpe::ready()
{
    if (reportName_.isEmpty()) {
        ui::dialogs().message(QStringLiteral("Report name not set. exit"));
        return false;
    }
    if (!opened_)
        OpenReport(reportName_);
    return opened_;
}

void TKBYCrpe::Show()
{
    if (ready())
        ShowPreview();
}

// The reset afterwards clears the name too, so another Show needs a new one. Print and Export
// leave the report open.
void TKBYCrpe::ShowPreview()
{
    if (previewHandler())
        previewHandler()(*this);
    else
        ui::dialogs().message(QStringLiteral("The report preview is not available."), ui::Icon::Warning);
    ResetReport();
}

void TKBYCrpe::Print()
{
    if (!ready())
        return;
    if (!printHandler())
        throw report::ReportError(QStringLiteral("No printer is available to print %1.").arg(reportName_));
    printHandler()(*Report());
}

bool TKBYCrpe::Export()
{
    if (!ready())
        return false;
    report::Report &r = *Report();
    if (PromptForExportOptions)
        return ExportWithPrompt(r, reportName_);
    ExportToDestination(r, reportName_);
    return true;
}

bool ExportWithPrompt(report::Report &r, const QString &reportName)
{
    // codes and names grow in step, so the index chosen from the list is valid for both.
    QList<int> codes;
    QStringList names;
    for (int code = 1; code <= 40; ++code)
        if (report::exportFormatSupported(code)) {
            codes.append(code);
            names.append(report::exportFormatName(code));
        }
    // The index is -1 when the report's current format is not supported; PDF is then preselected
    // instead.
    const int current = int(codes.indexOf(r.exportOptions().formatType));
    const int chosen = ui::dialogs().chooseFromList(QStringLiteral("Export"), QStringLiteral("Format:"), names,
                                                    current < 0 ? int(codes.indexOf(report::efPdf)) : current);
    if (chosen < 0)
        return false;
    const int code = codes[chosen];
    const QString ext = report::exportFormatExtension(code);
    QString proposed = r.exportOptions().diskFileName;
    // completeBaseName drops only the last suffix: "members.v2.rpt" proposes "members.v2" plus the
    // format's extension.
    if (proposed.isEmpty())
        proposed = QFileInfo(reportName).completeBaseName() + ext;
    const QString file =
        ui::dialogs().saveFileName(QStringLiteral("Export"), proposed, names[chosen] + QStringLiteral("|*") + ext);
    if (file.isEmpty())
        return false;
    // The options are written only after both dialogs are answered, so cancelling leaves the
    // report's settings as they were.
    r.exportOptions().formatType = code;
    r.exportOptions().destinationType = report::edDiskFile;
    r.exportOptions().diskFileName = file;
    r.exportOptions().htmlFileName.clear();
    r.exportReport();
    return true;
}

void TKBYCrpe::Execute()
{
    switch (Output) {
    case toWindow: Show(); break;
    case toPrinter: Print(); break;
    // The result is dropped, so a cancelled export looks the same to the caller as a finished one.
    case toExport: Export(); break;
    }
}

QStringList TKBYCrpe::GetTables() const
{
    return Report() ? Report()->tableNames() : QStringList();
}

void TKBYCrpe::VerifyDatabase()
{
    if (Report())
        Report()->verifyDatabase();
}

void TKBYCrpe::SetPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

void TKBYCrpe::SetPrintHandler(PrintHandler handler)
{
    printHandler() = std::move(handler);
}

TKBYCrpe &ReportEngine()
{
    if (!g_engine)
        throw std::logic_error("no report component");
    return *g_engine;
}

bool ReportEngineExists()
{
    return g_engine != nullptr;
}

void SetReportEngine(TKBYCrpe *engine)
{
    g_engine = engine;
}

} // namespace pennant
