#pragma once
// The layout of the printed ladder, shared by the ladder view's print and the
// competition picker's ladder print, without the report engine.
//
// The two custom ladder templates ("CustomladderPtrt_O.rpt" upright for up to
// 13 template columns, "CustomladderLdsc_O.rpt" across the page above that)
// carry value cells "Field1".."Field<MaxFields>", headings "header1".., the
// position cell "posn" and, in the view's print, "roundnumber". The layout
// says what each of them becomes:
//
//   TLadderReportInput in;
//   in.formulas = formulas; in.captions = captions;    // from BuildLadderReportSQL
//   in.formulaFields = {{"posn", "..."}, {"Field1", ""}, ...};  // the template's, in order
//   in.leftEdge = <left of Field1>; in.rightEdge = <right of Field<MaxFields>>;
//   in.view = TLadderReportView{...};                  // or in.picker = ...
//   const TLadderReportLayout l = LadderReportLayout(in);
//
// Geometry: the cells share the room between the edges equally; a column
// whose formula shows two decimals ("},2") then grows by a fifth, one with one
// decimal ("},1") by a tenth, the others giving up the extra in equal parts.
// A lone column has nobody to give up room and keeps the whole width.
// Cells and headings beyond the template's column count are emptied.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennant {

// The template file for that many columns.
QString LadderReportFileName(int columns);
// The last value cell of that template: 20 across, 13 upright.
int LadderReportMaxFields(int columns);
// Font size of the cells: 7 from 17 columns across and from 12 upright, else 8.
int LadderReportFontSize(int columns);

struct TLadderPrintColumn
{
    QString formula;
    int left = 0;
    int width = 0;
};

// The cells between LeftEdge and RightEdge (report units), widened as above.
QList<TLadderPrintColumn> LadderReportColumns(const QStringList &formulas, int leftEdge, int rightEdge);

// A caption as a heading formula: quoted, one word a line ("'Goals'+chr(13)+'For'").
QString LadderHeaderFormula(const QString &caption);
// A text as a quoted formula text (a quote inside doubled).
QString LadderQuotedText(const QString &text);

// The ladder view's print.
struct TLadderReportView
{
    int compId = 0;
    QString ladderName;       // Comp.Ladder_Name, for the title
    int round = 0;
    bool filtered = false;    // a pooled view (rows filtered by group)
    int groupKey = 0;         // multiple of 100: every pool of the stage
    int startGroup = 0;
    int endGroup = 0;
    QString groupName;        // the current row's group, for one pool
    QString allPoolsText = QStringLiteral("All Pools");
    int mode = 2;             // 0 with all results, 1 with last round results, 2 without
};

// The competition picker's print.
struct TLadderReportPick
{
    QList<int> compIds;
    bool includeAllRounds = false;
    int resultsKind = 2;      // 0 all results, 1 last round results, 2 none
    bool onePerPage = false;
    QString associationName;  // IDCTRL Registration_Name, for the title
};

struct TLadderReportInput
{
    QStringList formulas;   // one per template column
    QStringList captions;   // seven fixed captions, then one per template column
    // The template's formula fields in collection order: name and text.
    QList<QPair<QString, QString>> formulaFields;
    int leftEdge = 0;       // left of "Field1" (0 when missing)
    int rightEdge = 0;      // right of "Field<MaxFields>" (0 when missing)
    std::optional<TLadderReportView> view;
    std::optional<TLadderReportPick> picker;
};

// What one formula field becomes.
struct TLadderReportField
{
    QString name;           // as the template spells it
    QString text;
    bool placed = false;    // font size, left and width below apply
    int fontSize = 0;
    int left = 0;
    int width = 0;
};

struct TLadderReportLayout
{
    QString fileName;
    bool landscape = false;
    int maxFields = 13;
    int fontSize = 8;
    QString title;          // before the terminology
    QList<TLadderPrintColumn> columns;
    QList<TLadderReportField> fields;   // the formula fields that change, in collection order
    QString selection;                  // the main report's record selection
    // The matches sub-report (sub-report 1): shown with results only; its
    // selection is the printed competitions' matches (their shown pools) up
    // to the round for all results, of the round for the last round's.
    bool showMatches = false;
    QString matchSelection;
    int showResults = 3;                // "ShowResults": 1 all, 2 last round, 3 none
    bool startNewPage = false;          // "StartNewPage"
};

TLadderReportLayout LadderReportLayout(const TLadderReportInput &in);

// The picker's main selection for the chosen competitions.
QString LadderPrintSelection(const QList<int> &compIds, bool includeAllRounds);
// "ShowResults" for a results kind (0 all, 1 last round, 2 none).
int LadderShowResultsValue(int resultsKind);

} // namespace pennant
