#pragma once
// The report engine: an opened template (Report) that reads its records from
// the database it is logged on to, draws its pages with QPainter on any paged
// device (a PDF writer, a printer, the print preview) and exports them.
//
//   Application engine;
//   auto report = engine.openReport(folder + "MemberList.rpt");   // TemplateError when unreadable
//   report->logOn(&connection);                                    // the open connection; no password
//   report->setRecordSelectionFormula("{Playraw.Surname} startswith 'O'");
//   report->exportOptions().formatType = 5;                         // CSV
//   report->exportOptions().diskFileName = "/tmp/members.csv";
//   report->exportReport();                                         // ReportError on failure
//
// The select is built by the engine from the fields the report shows: every
// {Table.Field} is checked against the template's tables and the database's
// columns and selected by its quoted name; the record-selection formula
// becomes a parameterised condition (Formula.h). Records are read in a
// read-only transaction.

#include "platform/report/ReportTemplate.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace pennant::db {
class Connection;
}

namespace pennant::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &what) : std::runtime_error(what.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Export format and destination codes (the stored export options use them).
enum ExportFormat : int {
    efRtf = 4, efWord = 14, efExactRichText = 35, efEditableRichText = 39,
    efCsv = 5, efTabSeparated = 6, efCharSeparated = 7, efText = 8, efTabText = 9, efPaginatedText = 10,
    efHtml32 = 24, efHtml32Extended = 25, efHtmlNetscape = 26, efPdf = 31, efHtml40 = 32, efXml = 37,
    efDif = 2, efRecordStyle = 3, efLotusWk1 = 11, efLotusWk3 = 12, efLotusWks = 13, efDefinition = 34,
    efSeparatedValues = 40,
    // The report files of another maker's report designer: listed, never written (no published layout).
    efForeignReport = 1, efForeignReport7 = 33,
};
enum ExportDestination : int { edDiskFile = 1 };

// The name shown for an export format code ("Comma-separated values (CSV)"); empty for unknown codes.
QString exportFormatName(int code);
// True for the codes this engine writes.
bool exportFormatSupported(int code);
// Why a listed code is not written (empty for the codes written and for
// codes outside the list): the report files of another maker's report
// designer have no published layout; ODBC tables are not written.
QString exportFormatRefusal(int code);
// The file extension an export format writes (".csv", ".xlsx", ".pdf", ...).
QString exportFormatExtension(int code);

struct ExportOptions {
    int formatType = 0;
    int destinationType = edDiskFile;
    QString diskFileName;
    QString htmlFileName;
    bool useReportDateFormat = false;
    bool useReportNumberFormat = false;
    QString fieldSeparator = QStringLiteral(",");
    QString stringDelimiter = QStringLiteral("\"");
    int linesPerPage = 60;
    bool columnHeadings = true;
    // Carried for the destinations other than a disk file (not written by this engine).
    QString mailToList, mailSubject;
    QString odbcDataSource, odbcUser, odbcPassword, odbcTable;
    QString exchangeProfile, exchangePassword, exchangeFolder;
};

// How an export writes its records as separated values with a heading line:
// the separator between values and the string delimiter around them (empty:
// values stand bare). Comma-separated, tab-separated and character-separated
// values and tab-separated text do; every other format writes no such table
// (Separated false).
struct SeparatedLayout {
    bool separated = false;
    QString separator;
    QString delimiter;
};
SeparatedLayout separatedLayout(const ExportOptions &options);

// A value an export of separated values wrote bare (without a text
// delimiter) although it holds the separator, a line break or a carriage
// return: whoever reads the file takes it for two values or two records.
struct SplitValue {
    int record = 0;  // 0 the heading line, else the record's number from 1
    QString column;  // the column's heading
    QString value;
    QChar breaks;    // the first character of the value that splits it
};

// The records of one run: one row per record, one column per selected value.
// A grouped report's records come sorted by their groups, outermost first.
struct ReportData {
    QStringList columns;                 // "TABLE.FIELD" upper case, or "%NAME" of an SQL expression
    std::vector<QVariantList> rows;
    int column(const QString &key) const { return columns.indexOf(key); }

    // Per group level (outermost first): each record's group value and the
    // first and last record of the group it belongs to.
    struct GroupLevel {
        std::vector<QVariant> values;
        std::vector<int> first, last;
    };
    std::vector<GroupLevel> groups;
};

// The pages of a run as the engine lays them out: what is drawn where, in
// points from each page's top left. render() paints exactly these.
struct PageItem {
    enum Kind { Text, Line, Rect, Image, Pie };
    Kind kind = Text;
    QRectF rect;             // lines run from the top left to the bottom right
    QString text;            // texts; graphs: the category of a bar, point or slice
    QString object;          // the name of the object drawn (empty for a section's background)
    QString section;         // the name of the section it belongs to
    FontSpec font;
    int align = 0;           // 0 left, 1 centre, 2 right
    QColor color;            // ink (invalid: none)
    QColor fill;             // fill (invalid: none)
    QImage image;
    int startAngle = 0, spanAngle = 0; // pie slices, in sixteenths of a degree
};
struct PageModel {
    QSizeF pageSize;         // points
    QList<QList<PageItem>> pages;
};

class Report : public std::enable_shared_from_this<Report> {
public:
    explicit Report(TemplateDef definition);
    ~Report();

    const TemplateDef &definition() const { return def_; }
    TemplateDef &definition() { return def_; }
    QString fileName() const { return def_.fileName; }
    QString folder() const;

    QString title() const { return def_.title; }
    void setTitle(const QString &title) { def_.title = title; }
    QString comments() const { return def_.comments; }
    QString recordSelectionFormula() const { return def_.selection; }
    void setRecordSelectionFormula(const QString &formula) { def_.selection = formula; }

    // Sections and their objects (0-based here).
    int sectionCount() const { return int(def_.sections.size()); }
    Section &section(int index) { return def_.sections[index]; }
    // Sets a formatting value of a section by name; "BackColor" is the only one.
    void setSectionFormat(int index, const QString &name, const QString &value);

    // Parameters and formulas by name, ignoring case; null when none.
    ParameterDef *parameter(const QString &name);
    FormulaDef *formula(const QString &name);
    QList<ParameterDef> &parameters() { return def_.parameters; }
    void setParameterValue(const QString &name, const QVariant &value, int valueType);

    // The sub-report of that name: the template file of that name beside this
    // one. Opened once per report. Throws TemplateError.
    std::shared_ptr<Report> openSubreport(const QString &name);

    // The database: the template's tables, the connection it reads through.
    QStringList tableNames() const;
    void logOn(db::Connection *connection);
    db::Connection *connection() const { return connection_; }
    // Checks every table and every field the report uses against the
    // database. Throws ReportError naming the first missing table or column.
    void verifyDatabase();

    // Report-level switches passed through by the callers.
    void setSwitch(const QString &name, bool on) { switches_[name.toLower()] = on; }
    bool switchOn(const QString &name) const { return switches_.value(name.toLower()); }

    ExportOptions &exportOptions() { return export_; }

    // The condition and values the record-selection formula gives (empty
    // condition for none). Throws ReportError with the formula's position.
    struct Where {
        QString sql;
        QVariantList params;
    };
    Where selectionCondition();
    // The select of the report's records. Throws ReportError.
    QString selectText(Where *where = nullptr);
    // Reads the records. Throws ReportError (no connection, a bad formula, a database error).
    ReportData fetch();
    // The records of this report as a sub-report of Main at Main's record
    // MainRow: its own selection and, per link "{Sub.F} = {Main.F}", the
    // field equal to the main record's value (no records when that is null).
    ReportData fetchLinked(const QStringList &links, Report &main, const ReportData &mainData, int mainRow);

    // Lays out every page. Throws ReportError (and TemplateError for a
    // sub-report that cannot be read) before anything is drawn.
    PageModel layout();
    // Draws every page on Device (a PDF writer, a printer). Returns the
    // number of pages. The pages are laid out first: a report that fails
    // draws nothing.
    int render(QPagedPaintDevice &device);
    // Paints one page of a layout.
    static void paintPage(QPainter &painter, const QList<PageItem> &items);
    // Writes the export the options describe. Throws ReportError; a refused
    // format or destination writes nothing. The file is written whole or not
    // at all. For the Excel codes the file's extension becomes ".xlsx" (the
    // options' file name is updated).
    void exportReport();
    // Of the last export of separated values without a text delimiter, the
    // first value it wrote that splits its record (see SplitValue); none
    // when every value reads back whole, and after any other export.
    const std::optional<SplitValue> &splitValue() const { return split_; }

    struct Private;
    Private *d_private() const { return d.get(); }

private:
    TemplateDef def_;
    db::Connection *connection_ = nullptr;
    ExportOptions export_;
    std::optional<SplitValue> split_;
    QHash<QString, bool> switches_;
    QHash<QString, std::shared_ptr<Report>> subreports_;
    std::unique_ptr<Private> d;
};

// The engine application: opens template files.
class Application {
public:
    // Throws TemplateError when the file cannot be read.
    std::shared_ptr<Report> openReport(const QString &path);
    static int version() { return 1; }
};

} // namespace pennant::report
