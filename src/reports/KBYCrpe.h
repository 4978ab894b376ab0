#pragma once
// The report component: one opened report template over the report engine
// (platform/report), its objects gathered into named collections that
// callers search by name, and its output to the preview window, the printer
// or an export.
//
//   TKBYCrpe &crpe = ReportEngine();         // the main window's one component
//   PrepareReport(crpe, file, title, ...);   // PrepareReport.h
//   crpe.Report()->setRecordSelectionFormula(selection);
//   crpe.Show();                              // or Print, Export, Execute
//
// Collections keep the template's order; lookups by name ignore case and give
// the first match (-1 or null when none); GetItem gives null outside 0..Count-1.
// Field objects go into the collection of their field kind (1 to 8), text,
// line, box, graph and picture objects into theirs; sub-report objects become
// sub-report items; every other kind (OLE objects, cross-tabs) is in none.
//
// The preview window and the printer are windows: the composition installs
// them (SetPreviewHandler, SetPrintHandler); this library has no widgets.

#include "platform/report/Report.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pennant {

enum TCrOutput : int { toWindow = 0, toPrinter = 1, toExport = 2 };

// One report object of a collection.
class TCrpeObjectItem {
public:
    TCrpeObjectItem(report::Report *report, report::ReportObject *object) : report_(report), object_(object) {}
    virtual ~TCrpeObjectItem() = default;
    // The report object's name (the collection's key).
    QString GetName() const { return object_->name; }
    int Kind() const { return object_->kind; }
    report::ReportObject &Object() const { return *object_; }
    report::Report &Report() const { return *report_; }
    // Position and size in the engine's units (points).
    int GetLeft() const { return object_->left; }
    int GetTop() const { return object_->top; }
    int GetWidth() const { return object_->width; }
    int GetHeight() const { return object_->height; }
    void SetLeft(int v) { object_->left = v; }
    void SetTop(int v) { object_->top = v; }
    void SetWidth(int v) { object_->width = v; }
    void Suppress(bool on = true) { object_->suppress = on; }
    bool Suppressed() const { return object_->suppress; }

protected:
    report::Report *report_;
    report::ReportObject *object_;
};

// A field object: its definition is what its source names.
class TCrpeFieldObjectsItem : public TCrpeObjectItem {
public:
    using TCrpeObjectItem::TCrpeObjectItem;
    int FieldKind() const { return object_->fieldKind; }
    // The definition's name: the formula, parameter, special field or SQL
    // expression named by the source ({@X}, {?X} written bare or braced).
    QString DefinitionName() const;
    // The object's font, copied into the item's font object.
    QFont &GetFont();

private:
    QFont font_;
};

class TCrpeFormulasItem : public TCrpeFieldObjectsItem {
public:
    using TCrpeFieldObjectsItem::TCrpeFieldObjectsItem;
    QString GetFormulaName() const { return DefinitionName(); }
    // The formula's text (read and written).
    QString FormulaText() const;
    void SetFormulaText(const QString &text);
};

class TCrpeParametersItem : public TCrpeFieldObjectsItem {
public:
    using TCrpeFieldObjectsItem::TCrpeFieldObjectsItem;
    QString GetParameterName() const { return DefinitionName(); }
    void SetCurrentValue(const QVariant &value, int valueType);
};

class TCrpeSpecialVarsItem : public TCrpeFieldObjectsItem {
public:
    using TCrpeFieldObjectsItem::TCrpeFieldObjectsItem;
    QString GetFieldName() const { return DefinitionName(); }
};

class TCrpeBlobFieldObjectsItem : public TCrpeObjectItem {
public:
    using TCrpeObjectItem::TCrpeObjectItem;
    double GetXScaling() const { return object_->xScaling; }
    double GetYScaling() const { return object_->yScaling; }
    void SetXScaling(double v) { object_->xScaling = v; }
    void SetYScaling(double v) { object_->yScaling = v; }
};

// An ordered list of items that owns them.
template <class Item> class TCrpeCollection {
public:
    int Count() const { return int(items_.size()); }
    Item *GetItem(int index) const
    {
        return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
    }
    // Frees the items from the last to the first.
    void Clear()
    {
        while (!items_.empty())
            items_.pop_back();
    }
    void Append(std::unique_ptr<Item> item) { items_.push_back(std::move(item)); }
    // The first item whose definition name equals Name ignoring case; -1 when none.
    int IndexOfName(const QString &name) const
    {
        const QString wanted = bareName(name);
        for (int i = 0; i < Count(); ++i)
            if (definitionName(*items_[size_t(i)]).compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    Item *FindByName(const QString &name) const { return GetItem(IndexOfName(name)); }
    // The first item whose object name equals Name ignoring case; null when none.
    Item *ByObjectName(const QString &name) const
    {
        for (const auto &i : items_)
            if (i->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return i.get();
        return nullptr;
    }

    // "{@PageXofY}" -> "PageXofY"
    static QString bareName(const QString &name)
    {
        QString n = name.trimmed();
        if (n.startsWith(u'{') && n.endsWith(u'}'))
            n = n.mid(1, n.size() - 2).trimmed();
        if (n.startsWith(u'@') || n.startsWith(u'?'))
            n = n.mid(1);
        return n;
    }

private:
    static QString definitionName(const TCrpeObjectItem &item)
    {
        if (auto f = dynamic_cast<const TCrpeFieldObjectsItem *>(&item))
            return f->DefinitionName();
        return item.GetName();
    }
    std::vector<std::unique_ptr<Item>> items_;
};

using TCrpeDatabaseFields = TCrpeCollection<TCrpeFieldObjectsItem>;
using TCrpeFormulas = TCrpeCollection<TCrpeFormulasItem>;
using TCrpeParameters = TCrpeCollection<TCrpeParametersItem>;
using TCrpeSummarys = TCrpeCollection<TCrpeFieldObjectsItem>;
using TCrpeSpecialVars = TCrpeCollection<TCrpeSpecialVarsItem>;
using TCrpeGroupNames = TCrpeCollection<TCrpeFieldObjectsItem>;
using TCrpeRunningTotals = TCrpeCollection<TCrpeFieldObjectsItem>;
using TCrpeSQLExpressions = TCrpeCollection<TCrpeFieldObjectsItem>;
using TCrpeTextObjects = TCrpeCollection<TCrpeObjectItem>;
using TCrpeLineObjects = TCrpeCollection<TCrpeObjectItem>;
using TCrpeBoxObjects = TCrpeCollection<TCrpeObjectItem>;
using TCrpeGraphObjects = TCrpeCollection<TCrpeObjectItem>;
using TCrpeBlobFieldObjects = TCrpeCollection<TCrpeBlobFieldObjectsItem>;

// Access to the sections of a report (from 0).
class TCrpeSectionFormats {
public:
    void Connect(report::Report *report) { report_ = report; }
    int GetCount() const { return report_ ? report_->sectionCount() : 0; }
    report::Section *GetSection(int index) const
    {
        return report_ && index >= 0 && index < GetCount() ? &report_->section(index) : nullptr;
    }
    // Sets a formatting value ("BackColor") of section Index.
    void SetFormat(int index, const QString &name, const QString &value)
    {
        if (report_)
            report_->setSectionFormat(index, name, value);
    }

private:
    report::Report *report_ = nullptr;
};

// One engine report (the main report or a sub-report) with its collections.
class TCrpeReportItem {
public:
    TCrpeReportItem() = default;
    virtual ~TCrpeReportItem();
    TCrpeReportItem(const TCrpeReportItem &) = delete;
    TCrpeReportItem &operator=(const TCrpeReportItem &) = delete;

    // Connects the item to Report (the earlier connection is dropped first).
    void Connect(std::shared_ptr<report::Report> report);
    // Fills the collections from the report's sections.
    void CollectObjects();
    // Disconnects the report and clears every collection.
    void Clear();
    // The report's parameter definition named Name ignoring case (the whole
    // list, not only those placed on the report); null when none.
    report::ParameterDef *FindParameterField(const QString &name) const;

    report::Report *Report() const { return report_.get(); }
    std::shared_ptr<report::Report> ReportPtr() const { return report_; }
    QString SubreportName;

    TCrpeDatabaseFields DatabaseFields;
    TCrpeFormulas Formulas;
    TCrpeParameters Parameters;
    TCrpeSummarys Summarys;
    TCrpeSpecialVars SpecialVars;
    TCrpeGroupNames GroupNames;
    TCrpeRunningTotals RunningTotals;
    TCrpeSQLExpressions SQLExpressions;
    TCrpeTextObjects TextObjects;
    TCrpeLineObjects LineObjects;
    TCrpeBoxObjects BoxObjects;
    TCrpeGraphObjects GraphObjects;
    TCrpeBlobFieldObjects Pictures;
    TCrpeSectionFormats SectionFormats;

private:
    std::shared_ptr<report::Report> report_;
};

using TCrpeSubreports = TCrpeCollection<TCrpeReportItem>;

class TKBYCrpe : public QObject, public TCrpeReportItem {
    Q_OBJECT
public:
    explicit TKBYCrpe(QObject *owner = nullptr);
    ~TKBYCrpe() override;

    QString ReportName() const { return reportName_; }
    // ReportName := FileName and the report is closed (also for the same name).
    void SetReportName(const QString &fileName);
    // Opens FileName through the engine (sub-reports in section order).
    // Throws report::TemplateError when a template cannot be read.
    void OpenReport(const QString &fileName);
    bool Opened() const { return opened_; }

    // Output without a report name shows "Report name not set. exit" and does nothing else.
    void Show();
    void Print();
    // False when nothing was exported (no report, or the format prompt cancelled).
    bool Export();
    void Execute();
    // ReportName cleared, Output toWindow, closed, collections cleared, sub-report items freed.
    void ResetReport();

    // The open report's database tables.
    QStringList GetTables() const;
    // Checks the open report's tables and fields against the database (report::ReportError names what is missing).
    void VerifyDatabase();
    // The engine's version in hexadecimal digits, at least two; set when a template opens.
    QString Version() const { return version_; }
    // The version of the engine this component runs, in the same digits.
    static QString EngineVersion();

    TCrOutput Output = toWindow;
    bool EnableExportBtn = false;
    bool PromptForExportOptions = false;
    TCrpeSubreports Subreports;

    // The preview window's own settings.
    Qt::WindowStates WindowState() const { return windowState_; }
    void SetWindowState(Qt::WindowStates s) { windowState_ = s; }
    Qt::WindowModality FormStyle() const { return formStyle_; }
    void SetFormStyle(Qt::WindowModality m) { formStyle_ = m; }
    QPoint Position() const { return position_; }
    void SetPosition(const QPoint &p) { position_ = p; }

    // The preview: shows the report modally (installed by the composition).
    using PreviewHandler = std::function<void(TKBYCrpe &)>;
    // Prints the report on the workstation's printer (installed by the composition).
    using PrintHandler = std::function<void(report::Report &)>;
    static void SetPreviewHandler(PreviewHandler handler);
    static void SetPrintHandler(PrintHandler handler);

private:
    bool ready();
    void ShowPreview();
    QString reportName_;
    bool opened_ = false;
    QString version_;
    report::Application engine_;
    Qt::WindowStates windowState_ = Qt::WindowNoState;
    Qt::WindowModality formStyle_ = Qt::ApplicationModal;
    QPoint position_;
};

// Asks for an export format and a file through the dialogs service and
// exports Report there; false when the user cancelled. Throws report::ReportError.
bool ExportWithPrompt(report::Report &report, const QString &reportName);

// The main window's one report component; throws std::logic_error when none is set.
TKBYCrpe &ReportEngine();
bool ReportEngineExists();
// Set by the composition when the main window creates its component (null: none).
void SetReportEngine(TKBYCrpe *engine);

} // namespace pennant
