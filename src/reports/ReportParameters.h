#pragma once
// Report parameters and the record-selection formula.
//
// A report of the catalogue may ask for parameters before it runs: a list of
// records ('T'), a date range ('D') or one choice from a fixed list ('C'),
// each filtering one report field {Table.Field}. The filled rows become one
// formula in the report engine's language:
//
//   {Playraw.Club_ID} in [12,15] and {Matches.Match_Date} in [CDATE(2008,3,1) to CDATE(2008,3,31)]
//
// The parameter window is reports/forms/ReportParametersForm.h; everything it
// decides without a window is here: which parameters take which slot, the
// formula of the filled slots, and when a run asks at all. The runner joins
// the result with the template's own formula through JoinSelection.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pennant {

namespace db {
class Connection;
class Transaction;
}

// One row of REPORTPARAMS, with the label and the offer in the interface language.
struct TReportParam {
    int ParamID = 0;
    QString ParamName;   // DisplayName_<L>, else DisplayName
    QString SelType;     // Selection_Type_<L>, else Selection_Type
    QString DisplayType; // 'T' record list, 'D' date range, 'C' choice
    QString TableName;
    QString FieldName;
    QString DataType;    // choices: 'B' yes/no, 'T' text, 'I' integer

    // "{" + TableName + "." + FieldName + "}"
    QString Field() const { return QStringLiteral("{") + TableName + u'.' + FieldName + u'}'; }
};

inline constexpr int ListSlotCount = 5;
inline constexpr int ChoiceSlotCount = 3;

// What one slot of the window holds when OK is pressed.
struct TParamSlotValue {
    int ParamID = 0;     // the slot's tag; 0: the slot is not used
    QStringList Keys;    // list rows: the keys picked
    QString First;       // date rows: the first box; choice rows: the box's text
    QString Second;      // date rows: the second box
};

// The parameters of a report (`REPORTS.Param_Details`, one id per line); empty
// when the report has no row or no text.
QStringList ReportParamList(db::Connection &connection, int reportId);
// A report without parameters: the report and its views stop asking for
// them (Param_Reqd / ParamsReqd 'F'), in the caller's transaction.
void ClearParametersRequired(db::Transaction &tr, int reportId);
// Every REPORTPARAMS row, by id, in the language given ("EN", "FR", "ES";
// anything else reads the plain columns).
QMap<int, TReportParam> ReadReportParams(db::Connection &connection, const QString &language);

// Which parameters the window shows, in order: each line read as a number
// (0 when it is not one); lines not above 0 and ids without a row are
// skipped; 'T' and 'D' take the next of the five list/date slots, 'C' the
// next of the three choice slots; other kinds and parameters beyond the
// slots are not shown.
struct TParamSlots {
    QList<int> ListSlots;   // ParamIDs, at most five
    QList<int> ChoiceSlots; // at most three
};
TParamSlots AssignParamSlots(const QStringList &paramList, const QMap<int, TReportParam> &params);

// The prompt a list or date slot's pick buttons carry: "Please select one or
// more records", a line break, then SelType with every ";" a line break.
QString PickPrompt(const QString &selType);

// A date typed or picked as dd/mm/yyyy, written for the engine:
// "CDATE(2008,3,5)". Throws EPYCException "'<Text>' is not a valid date"
// when the text is no date in that form.
QString CrystalDateText(const QString &dateText);
bool IsDateText(const QString &dateText);

// The record-selection formula of the filled slots: list/date slots 1 to 5
// then choice slots 1 to 3, one condition each at most, joined by " and ".
// A slot whose id has no row adds nothing. Throws EPYCException when a single
// date box holds no date or an integer choice holds no whole number.
QString BuildSelection(const QList<TParamSlotValue> &listSlots, const QList<TParamSlotValue> &choiceSlots,
                       const QMap<int, TReportParam> &params);

// What a report run needs to decide on its parameters: the row of the
// report (or of one of its views) in the runner's list.
struct TReportParamRow {
    int ReportID = 0;
    int ViewNo = 0;
    QString ReportFilter; // the view's fixed formula
    QString ParamsReqd;   // of the view: 'F' never asks
    QString ParamReqd;    // of the report: 'F' asks nothing
    QString ParamDetails;
};

// The first steps of asking: a view's filter (its lines, each ended by a
// line break) goes into Selection; true when the parameter window is
// needed, false when the report runs with Selection as it is.
bool ReportNeedsParameters(const TReportParamRow &row, QString &selection);
// Selection after the window ended with OK and gave Text: Text when
// Selection is empty; else Selection + " and " + Text when Text is not empty.
QString JoinParameterText(const QString &selection, const QString &text);

// The formula a run hands to the engine: the template's own formula Own and
// the run's Selection. Own blank: Selection; Selection blank: Own; else
// "(" + Own + ") and (" + Selection + ")".
QString JoinSelection(const QString &own, const QString &selection);

} // namespace pennant
