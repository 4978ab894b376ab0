// Report parameters: the slots a report's parameters take, the selection
// formula of the filled slots, when a run asks, and the join with the
// template's own formula.

#include "RunFixture.h"

#include "core/EPYCException.h"
#include "reports/ReportParameters.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ReportOuterWindows.h"
#include "reports/forms/ReportParametersForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace pennant;
using namespace pennant::testing;

namespace {

// Follows report parameters from their rows to the selection formula a run uses. The first tests
// call the text functions directly, on parameter rows and slot values built in memory by the small
// builders here and joined by ParamID. The later ones drive the parameters window against rows
// inserted by their fixture: SetupForReport fills the slots, picks or typed text give them values,
// and btnOKClick comes before GetSelection reads the formula. List slots (keys or dates) and
// choice slots stay apart all the way, and lists come first in the formula.
TReportParam param(int id, const char *kind, const char *table, const char *field, const char *dataType = "",
                   const char *selType = "")
{
    TReportParam p;
    p.ParamID = id;
    p.ParamName = QStringLiteral("Param %1").arg(id);
    p.DisplayType = QString::fromUtf8(kind);
    p.TableName = QString::fromUtf8(table);
    p.FieldName = QString::fromUtf8(field);
    p.DataType = QString::fromUtf8(dataType);
    p.SelType = QString::fromUtf8(selType);
    return p;
}

TParamSlotValue keys(int id, QStringList k)
{
    TParamSlotValue v;
    v.ParamID = id;
    v.Keys = std::move(k);
    return v;
}

// Serves date slots and choice slots alike: a date range uses both texts, a choice fills the first
// and leaves Second empty.
TParamSlotValue boxes(int id, const char *first, const char *second = "")
{
    TParamSlotValue v;
    v.ParamID = id;
    v.First = QString::fromUtf8(first);
    v.Second = QString::fromUtf8(second);
    return v;
}

QMap<int, TReportParam> catalogue()
{
    QMap<int, TReportParam> m;
    for (const TReportParam &p :
         {param(1, "T", "Teams", "Team_ID", "", "select Team_ID, Name from Teams;2;Team ID,Team"),
          param(2, "D", "T", "F"), param(3, "C", "T", "F", "B", "True;False"), param(4, "C", "T", "F", "T"),
          param(5, "C", "T", "F", "I"), param(6, "C", "T", "F", "X"), param(7, "T", "Playraw", "Club_ID")})
        m.insert(p.ParamID, p);
    return m;
}

} // namespace

TEST(ReportSelection, BuildSelectionCases)
{
    struct Case {
        const char *what;
        QList<TParamSlotValue> lists, choices;
        const char *expected;
    };
    // Keys are judged one by one: A1 and O'Neil are quoted, with the inner quote doubled, while "
    // 4 " is trimmed and stays a bare number in the same list. Dates are read day first, so
    // 01/03/2008 becomes CDATE(2008,3,1). One filled date box gives "=", whichever box it is; two
    // filled boxes give "in [...]", even when one of them is no date and drops out. For type B,
    // "true" in any case gives 'T' and "Yes" gives 'F'. The last case shows that terms follow the
    // order of the slots, not of the ids: 7 stands before 2.
    const QList<Case> cases = {
        {"keys 3,7,9", {keys(1, {"3", "7", "9"})}, {}, "{Teams.Team_ID} in [3,7,9]"},
        {"no keys", {keys(1, {})}, {}, ""},
        {"text keys quoted", {keys(1, {"A1", "O'Neil", " 4 "})}, {}, "{Teams.Team_ID} in ['A1','O''Neil',4]"},
        {"a range", {boxes(2, "01/03/2008", "31/03/2008")}, {}, "{T.F} in [CDATE(2008,3,1) to CDATE(2008,3,31)]"},
        {"only the second date", {boxes(2, "", "01/02/2008")}, {}, "{T.F} = CDATE(2008,2,1)"},
        {"only the first date", {boxes(2, "5/3/2008")}, {}, "{T.F} = CDATE(2008,3,5)"},
        {"a range with a bad date", {boxes(2, "01/02/2008", "soon")}, {}, "{T.F} in [CDATE(2008,2,1)]"},
        {"'B' true", {}, {boxes(3, "tRUe")}, "{T.F}='T'"},
        {"'B' Yes", {}, {boxes(3, "Yes")}, "{T.F}='F'"},
        {"'T' Smith", {}, {boxes(4, "Smith")}, "UpperCase({T.F})='SMITH'"},
        {"'T' with a quote doubled", {}, {boxes(4, "O'Brien")}, "UpperCase({T.F})='O''BRIEN'"},
        {"'T' blank", {}, {boxes(4, "   ")}, ""},
        {"'I' untrimmed text kept", {}, {boxes(5, "12")}, "{T.F}=12"},
        {"other data type", {}, {boxes(6, "x")}, ""},
        {"an id without a row", {keys(99, {"1"})}, {}, ""},
        {"two rows joined",
         {keys(7, {"12", "15"}), boxes(2, "01/03/2008", "31/03/2008")},
         {boxes(4, "a")},
         "{Playraw.Club_ID} in [12,15] and {T.F} in [CDATE(2008,3,1) to CDATE(2008,3,31)] and UpperCase({T.F})='A'"},
    };
    const QMap<int, TReportParam> params = catalogue();
    for (const Case &c : cases)
        EXPECT_EQ(BuildSelection(c.lists, c.choices, params), QString::fromUtf8(c.expected)) << c.what;
}

// Input that cannot become a term must raise, because leaving the term out would run the report on
// more records than were asked for. 31/02/2008 has the right layout but is no day of the calendar;
// 2008-03-01 is a real day in the wrong layout.
TEST(ReportSelection, BadSingleDatesAndIntegersAreRefused)
{
    const QMap<int, TReportParam> params = catalogue();
    EXPECT_THROW(BuildSelection({boxes(2, "31/02/2008")}, {}, params), EPYCException);
    EXPECT_THROW(BuildSelection({boxes(2, "", "2008-03-01")}, {}, params), EPYCException);
    // a range of which neither date is valid gives no empty range
    EXPECT_THROW(BuildSelection({boxes(2, "soon", "later")}, {}, params), EPYCException);
    // an integer choice is a number, never more formula
    EXPECT_THROW(BuildSelection({}, {boxes(5, "1 or {T.G}=2")}, params), EPYCException);
    try {
        CrystalDateText(QStringLiteral("soon"));
        // Reached when nothing was thrown; without it a missing exception would pass unnoticed, as
        // the check of the message sits in the handler.
        FAIL();
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "'soon' is not a valid date");
    }
}

TEST(ReportSelection, SlotsTakenByTheParameterList)
{
    QMap<int, TReportParam> params;
    for (int id : {12, 15, 20, 21, 22, 23, 24})
        params.insert(id, param(id, "T", "T", "F"));
    for (int id : {30, 31, 32, 33})
        params.insert(id, param(id, "C", "T", "F", "T"));
    // Kind Z is neither a list nor a choice, so this parameter has a row but may take no slot.
    params.insert(40, param(40, "Z", "T", "F"));

    // Text that is no number, ids of zero or below and ids without a row (77) are passed over
    // without using up a slot, so 15 lands directly after 12.
    TParamSlots s = AssignParamSlots({"12", "x", "0", "15", "-3", "77"}, params);
    EXPECT_EQ(s.ListSlots, (QList<int>{12, 15}));
    EXPECT_TRUE(s.ChoiceSlots.isEmpty());

    // There are five list slots and three choice slots. The sixth list, 23, and the fourth choice,
    // 33, are dropped, yet 30 after the dropped list still gets its place: a full kind does not
    // end the assignment.
    s = AssignParamSlots({"12", "15", "20", "21", "22", "23", "30", "40", "31", "32", "33"}, params);
    EXPECT_EQ(s.ListSlots, (QList<int>{12, 15, 20, 21, 22}));
    EXPECT_EQ(s.ChoiceSlots, (QList<int>{30, 31, 32}));
}

// Both sides are bracketed when both have text, so that an "or" inside one cannot take in the
// other. The own formula that already starts and ends with a bracket, "({A}=1) or ({B}=2)", must
// be wrapped too, since its outer brackets are not a pair. An own formula of blanks and line
// breaks counts as none.
TEST(ReportSelection, JoinWithTheTemplatesOwnFormula)
{
    struct Case {
        const char *own, *selection, *expected;
    } cases[] = {
        {"", "{T.F}=1", "{T.F}=1"},
        {" \n\r\n ", "{T.F}=1", "{T.F}=1"},
        {"{Teams.Grade}=1", "", "{Teams.Grade}=1"},
        {"{Teams.Grade}=1", "{T.F}=1", "({Teams.Grade}=1) and ({T.F}=1)"},
        {"({A}=1) or ({B}=2)", "{T.F}=1", "(({A}=1) or ({B}=2)) and ({T.F}=1)"},
        {"{A}=1", "{V}=5\n", "({A}=1) and ({V}=5)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JoinSelection(QString::fromUtf8(c.own), QString::fromUtf8(c.selection)), QString::fromUtf8(c.expected))
            << c.own;
}

TEST(ReportSelection, WhenARunAsks)
{
    TReportParamRow view;
    view.ReportID = 1;
    view.ViewNo = 2;
    view.ReportFilter = QStringLiteral("{Matches.Comp_ID}=5");
    view.ParamsReqd = QStringLiteral("F");
    view.ParamReqd = QStringLiteral("T");
    QString selection;
    // For a row with a view number the view's ParamsReqd decides, although the report's ParamReqd
    // says T. The view's filter is handed back even when nothing is asked, as the run still has to
    // apply it.
    EXPECT_FALSE(ReportNeedsParameters(view, selection));
    EXPECT_EQ(selection, "{Matches.Comp_ID}=5\n");

    view.ParamsReqd = QStringLiteral("T");
    selection.clear();
    EXPECT_TRUE(ReportNeedsParameters(view, selection));
    // The filter keeps its line break and " and " follows it; the two checks below show that an
    // empty side adds no "and".
    EXPECT_EQ(JoinParameterText(selection, QStringLiteral("{T.F}=1")), "{Matches.Comp_ID}=5\n and {T.F}=1");
    EXPECT_EQ(JoinParameterText(selection, QString()), selection);
    EXPECT_EQ(JoinParameterText(QString(), QStringLiteral("{T.F}=1")), "{T.F}=1");

    // No view number is set here, so ParamReqd decides, and without a filter the selection stays
    // empty.
    TReportParamRow report;
    report.ParamReqd = QStringLiteral("F");
    selection.clear();
    EXPECT_FALSE(ReportNeedsParameters(report, selection));
    EXPECT_TRUE(selection.isEmpty());
    // many parameter lines still ask
    report.ParamReqd = QStringLiteral("T");
    // Twelve lines are more than the eight slots there are, which must not keep the run from
    // asking.
    for (int i = 1; i <= 12; ++i)
        report.ParamDetails += QStringLiteral("%1\n").arg(i);
    EXPECT_TRUE(ReportNeedsParameters(report, selection));
}

// Gives the window tests a list (901), a date (902) and a choice (903), a report 7 that uses all
// three, and a report 8 that asks for parameters but names none.
class ParametersWindow : public RunTest {
public:
    void SetUp() override
    {
        exec(QStringLiteral("insert into REPORTPARAMS (PARAMID, DISPLAYNAME, DISPLAYNAME_FR, SELECTION_TYPE, DISPLAYTYPE, "
                            "TABLENAME, FIELDNAME, DATATYPE) values (901, 'Teams', 'Equipes', "
                            "'select Team_ID, Name from Teams where Team_ID > 0 order by Name;1;Team ID,Team', 'T', 'Matches', 'Team_1', "
                            "null)"));
        // Has no French name, so a French window must fall back to DISPLAYNAME.
        exec(QStringLiteral("insert into REPORTPARAMS (PARAMID, DISPLAYNAME, DISPLAYTYPE, TABLENAME, FIELDNAME) values "
                            "(902, 'Match dates', 'D', 'Matches', 'Match_Date')"));
        exec(QStringLiteral("insert into REPORTPARAMS (PARAMID, DISPLAYNAME, SELECTION_TYPE, DISPLAYTYPE, TABLENAME, "
                            "FIELDNAME, DATATYPE) values (903, 'Round', '1;2;3', 'C', 'Matches', 'RoundNo', 'I')"));
        // PARAM_DETAILS holds one id per line, joined with ascii_char(10) because an SQL literal
        // has no escape for a line break. The "x" line must be skipped: 901 and 902 take the first
        // two list slots and 903 the first choice slot.
        exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, FILENAME, PARAM_REQD, PARAM_DETAILS) values "
                            "(7, 'Matches', 'Matches.rpt', 'T', '901' || ascii_char(10) || 'x' || ascii_char(10) || '902' "
                            "|| ascii_char(10) || '903')"));
        exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, FILENAME, PARAM_REQD) values (8, 'Bare', 'B.rpt', 'T')"));
        exec(QStringLiteral("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, PARAMSREQD) values (8, 1, 'V', 'T')"));
    }
};

TEST_F(ParametersWindow, SlotsShowTheirParametersInTheInterfaceLanguage)
{
    // Must be set before SetupForReport, which chooses the label texts.
    Globals().InterfaceLanguage = QStringLiteral("FR");
    TReportParametersForm form;
    form.SetupForReport(7);
    EXPECT_EQ(form.windowTitle(), "Select Report Parameters");
    // The form is never shown here, so isVisible() would be false for all its children; isHidden()
    // tells what the setup itself hid.
    EXPECT_FALSE(form.ListSlots[0].Group->isHidden());
    EXPECT_EQ(form.ListSlots[0].Label->text(), "Equipes");
    EXPECT_EQ(form.ListSlots[0].Tag, 901);
    EXPECT_TRUE(form.ListSlots[0].Second->isHidden());
    EXPECT_EQ(form.ListSlots[1].Label->text(), "Match dates");
    EXPECT_FALSE(form.ListSlots[1].Second->isHidden());
    EXPECT_TRUE(form.ListSlots[2].Group->isHidden());
    EXPECT_EQ(form.ChoiceSlots[0].Tag, 903);
    EXPECT_EQ(form.ChoiceSlots[0].Box->count(), 3);
    EXPECT_TRUE(form.ChoiceSlots[1].Group->isHidden());
}

TEST_F(ParametersWindow, TheWindowIsAsHighAsItsSlotsWithNoRoomUnderTheButtons)
{
    // Report 9 has no choice parameter and report 7 has one, so the height is checked with and
    // without a choice row.
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, NAME, FILENAME, PARAM_REQD, PARAM_DETAILS) values "
                        "(9, 'Two lists', 'Matches.rpt', 'T', '901' || ascii_char(10) || '902')"));
    for (const int report : {9, 7}) {
        SCOPED_TRACE(report);
        TReportParametersForm form;
        form.SetupForReport(report);
        form.show();
        // Layout and resize events have to be handled before the geometry is read.
        QCoreApplication::processEvents();
        // Maps the button's lower edge into the form's coordinates. In a form 300 high whose
        // button ends at 291, 9 pixels lie below it; the check allows the layout's bottom margin
        // and 2 more.
        const int below = form.height() - form.btnOK->mapTo(&form, QPoint(0, form.btnOK->height())).y();
        EXPECT_LE(below, form.layout()->contentsMargins().bottom() + 2);
        // A size kept from another report's window does not stretch it.
        form.resize(form.width(), form.height() + 100);
        QCoreApplication::processEvents();
        EXPECT_LE(form.height() - form.btnOK->mapTo(&form, QPoint(0, form.btnOK->height())).y(),
                  form.layout()->contentsMargins().bottom() + 2);
        form.close();
    }
}

TEST_F(ParametersWindow, PickingFillsTheKeysAndCancellingKeepsThem)
{
    TReportParametersForm form;
    form.SetupForReport(7);
    {
        ModalDriver driver;
        // The step is queued before PickClick, which does not come back until the picker is
        // closed.
        driver.then<TParamExpertForm>([](TParamExpertForm &f) {
            EXPECT_EQ(f.windowTitle(), "Please select one or more records");
            // The count is of the rows the filter shows.
            const QString all = f.RecordsLabel->text();
            f.FilterEdit->setText(QStringLiteral("Team 2"));
            EXPECT_EQ(f.RecordsLabel->text(), "1 record");
            f.FilterEdit->setText(QStringLiteral("no such team"));
            EXPECT_EQ(f.RecordsLabel->text(), "0 records");
            f.FilterEdit->clear();
            EXPECT_EQ(f.RecordsLabel->text(), all);
            // Rows count from 0 in name order, so 1, 3 and 5 are the teams with the keys 2, 4 and
            // 6 expected in the formula below. The filter is cleared first so that all rows are
            // there to select.
            f.SelectRows({1, 3, 5});
            clickLater(f.btnOK);
        });
        form.PickClick(form.ListSlots[0].PickFirst);
        EXPECT_TRUE(driver.done());
    }
    EXPECT_EQ(form.ListSlots[0].First->count(), 3);
    EXPECT_EQ(form.ListSlots[0].First->currentText(), "2");
    EXPECT_EQ(form.ListSlots[0].Descriptions->currentText(), "Team 2");
    EXPECT_EQ(form.ListSlots[0].Count->text(), "3 selected");
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnCancel); });
        form.PickClick(form.ListSlots[0].PickFirst);
    }
    EXPECT_EQ(form.ListSlots[0].Count->text(), "3 selected");
    form.ListSlots[1].First->setEditText(QStringLiteral("01/03/2008"));
    form.ChoiceSlots[0].Box->setEditText(QStringLiteral("2"));
    form.btnOKClick();
    QString text;
    form.GetSelection(text);
    // The typed date stands in the first box alone and gives "=", and the round is unquoted
    // because its data type is I.
    EXPECT_EQ(text, "{Matches.Team_1} in [2,4,6] and {Matches.Match_Date} = CDATE(2008,3,1) and {Matches.RoundNo}=2");
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // a date box that is no date keeps the window open
    TReportParametersForm again;
    // A fresh form is needed, as the first one already has the result Accepted.
    again.SetupForReport(7);
    again.ListSlots[1].First->setEditText(QStringLiteral("first of March"));
    again.btnOKClick();
    EXPECT_NE(again.result(), QDialog::Accepted);
    // BuildSelection raises this text as an exception; the window has to turn it into a message.
    EXPECT_EQ(dialogs.asked().last().text, "'first of March' is not a valid date");
}

// A date row's pick opens the date dialog on the box's date, captioned by
// the prompt's first line; the date chosen is written as dd/mm/yyyy, and no
// date (the dialog's 0) empties the box.
TEST_F(ParametersWindow, PickingADateWritesItIntoItsBoxAndNoDateEmptiesIt)
{
    struct DateWindows final : ReportOuterWindows {
        void editNewMessage(QWidget *, int, const QString &, const QString &, const QString &, const QString &) override {}
        QString entityEmailAddress(int, int) override { return {}; }
        bool zipAttachmentFiles(const QString &, const QString &) override { return false; }
        int addMemberWithWizard() override { return 0; }
        void mailExport(const QString &, const QString &, const QString &) override {}
        // Records the box's text and the caption as "text|caption" and returns the prepared
        // answers in order, then null dates once they run out.
        QDate pickDate(const QString &dateText, const QString &caption) override
        {
            asked << dateText + u'|' + caption;
            return answers.isEmpty() ? QDate() : answers.takeFirst();
        }
        QStringList asked;
        QList<QDate> answers;
    } windows;
    ReportOuterWindows *before = InstallReportOuterWindows(&windows);
    TReportParametersForm form;
    form.SetupForReport(7);
    auto &dates = form.ListSlots[1];
    dates.First->setEditText(QStringLiteral("01/03/2008"));
    // One answer for each pick below: the first box, the second box, and a null date for the
    // second box again.
    windows.answers = {QDate(2008, 3, 15), QDate(2008, 4, 2), QDate()};
    form.PickClick(dates.PickFirst);
    form.PickClick(dates.PickSecond);
    EXPECT_EQ(dates.First->currentText(), "15/03/2008");
    EXPECT_EQ(dates.Second->currentText(), "02/04/2008");
    // The second entry starts with "|" because that box was still empty when its pick was made.
    EXPECT_EQ(windows.asked, QStringList({"01/03/2008|Please select one or more records",
                                          "|Please select one or more records"}));
    form.PickClick(dates.PickSecond);
    EXPECT_EQ(dates.Second->currentText(), "");
    form.btnOKClick();
    QString text;
    form.GetSelection(text);
    // With the second box emptied the range is gone, and the formula is back to a single date.
    EXPECT_EQ(text, "{Matches.Match_Date} = CDATE(2008,3,15)");
    // The installed object is a local of this test, so the previous one must be put back before it
    // goes out of scope.
    InstallReportOuterWindows(before);
}

// The window still opens and OK still lets the run go on, with an empty selection. The flag is
// cleared in both REPORTS and REPORTVIEWS, since a view decides by its own PARAMSREQD and would
// otherwise ask again.
TEST_F(ParametersWindow, AReportWithoutParametersStopsAskingAndRunsUnfiltered)
{
    TReportParamRow r;
    r.ReportID = 8;
    r.ParamReqd = QStringLiteral("T");
    ModalDriver driver;
    driver.then<TReportParametersForm>([](TReportParametersForm &f) { clickLater(f.btnOK); });
    QString selection;
    EXPECT_TRUE(AskReportParameters(selection, r));
    EXPECT_TRUE(selection.isEmpty());
    // Stops the test here, because first() on an empty list is invalid.
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().first().text.startsWith("There are no parameters defined for this report"));
    EXPECT_EQ(row(QStringLiteral("select PARAM_REQD from REPORTS where REPORT_ID = 8")).value(0).toString(), "F");
    EXPECT_EQ(row(QStringLiteral("select PARAMSREQD from REPORTVIEWS where REPORTID = 8")).value(0).toString(), "F");
}
