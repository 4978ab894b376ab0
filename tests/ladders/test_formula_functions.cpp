/*
 * Checks the formula language from outside, by evaluating short formulas and comparing the outcome
 * as text. Each table row becomes a test of its own and goes through expectFormula, which gets the
 * formula, the variables it may use and what should come out. A second, separate test leaves the
 * formulas aside and calls FormulaDateTime directly, taking thousands of dates to text, to a stamp
 * and back. The rows share no state, so a variable created or freed in one formula has to be set
 * up again in the next.
 */
#include "FormulaCase.h"

#include "ladders/FormulaDateTime.h"
#include "ladders/TCalcul.h"

using pennant::FormulaDateTime;
using pennant::TCalcul;

namespace {

// Every built-in function, with the defaults and limits of its arguments.
const FormulaCase FunctionCases[] = {
    // mathematics
    {"cos(0)", "", "1", nullptr, 1},
    {"sin(0)", "", "0", nullptr, 1},
    {"tg(0)", "", "0", nullptr, 1},
    {"ctg(1)", "", "0.642092615934", nullptr, 1},
    {"ctg(0)", "", "0", nullptr, 1},
    {"abs(-2.5)", "", "2.5", nullptr, 1},
    {"sign(-0.5)", "", "-1", nullptr, 1},
    {"sign(-0.0000001)", "", "0", nullptr, 1},
    {"sign(0.00000001)", "", "0", nullptr, 1},
    {"sign(0.00000002)", "", "1", nullptr, 1},
    {"sqrt(16)", "", "4", nullptr, 1},
    {"sqrt(2)", "", "1.414213562373", nullptr, 1},
    {"sqrt(-1)", "", nullptr, "invalid formule", 0},
    {"ln(1)", "", "0", nullptr, 1},
    {"ln(0)", "", nullptr, "invalid formule", 0},
    {"exp(1)", "", "2.718281828459", nullptr, 1},
    {"exp(1000)", "", nullptr, "invalid formule", 0},
    {"arcsin(1)", "", "1.570796326795", nullptr, 1},
    {"arcsin(2)", "", nullptr, "invalid formule", 0},
    {"arccos(1)", "", "0", nullptr, 1},
    {"arctg(1)", "", "0.785398163397", nullptr, 1},
    {"arcctg(0)", "", "1.570796326795", nullptr, 1},
    {"sh(1)", "", "1.175201193644", nullptr, 1},
    {"ch(0)", "", "1", nullptr, 1},
    {"th(1)", "", "0.761594155956", nullptr, 1},
    {"cth(1)", "", "1.313035285499", nullptr, 1},
    {"cth(0)", "", nullptr, "invalid formule", 0},
    {"heaviside(0)", "", "1", nullptr, 1},
    {"H(-1)", "", "0", nullptr, 1},
    {"frac(-2.75)", "", "-0.75", nullptr, 1},
    {"trunc(-2.75)", "", "-2", nullptr, 1},
    {"not(1)", "", "0", nullptr, 1},
    {"not(0.5)", "", "1", nullptr, 1},
    {"logic(0.5)", "", "0", nullptr, 1},
    {"logic(2)", "", "1", nullptr, 1},
    {"numeric(\"1 234,5\")", "", "1234.5", nullptr, 1},
    {"numeric(\"x1\")", "", nullptr, "Error, convert to numeric value:x1", 0},
    // variables
    {"existvar(\"x\")", "x=1", "1", nullptr, 1},
    {"existvar(\"X\")", "x=1", "1", nullptr, 1},
    {"existvar(\"y\")", "x=1", "0", nullptr, 1},
    {"freevar(\"x\") + existvar(\"x\")", "x=1", "1", nullptr, 1},
    {"freevar(\"nope\")", "x=1", "0", nullptr, 1},
    {"freevar(\"x\"); x", "x=1", nullptr, "Unknown variable:x", 0},
    {"eval(\"1+2\")", "", "3", nullptr, 1},
    {"eval(\"[2*3]\")", "", "6", nullptr, 1},
    {"eval(f)", "f=\"x*2\"\nx=4", "8", nullptr, 1},
    {"eval(\"\"\"a\"\"\")", "", "\"a\"", nullptr, 2},
    {"eval(\"y:=5\") + existvar(\"y\")", "", "5", nullptr, 1},
    {"eval(\"1+\")", "", nullptr, "? operand ", 0},
    // texts
    {"length(\"abc\")", "", "3", nullptr, 1},
    {"length(\"\")", "", "0", nullptr, 1},
    {"trim(\"  a b  \")", "", "\"a b\"", nullptr, 2},
    {"trimleft(\"  a \")", "", "\"a \"", nullptr, 2},
    {"trimright(\"  a \")", "", "\"  a\"", nullptr, 2},
    {"char(65)", "", "\"A\"", nullptr, 2},
    {"char(228)", "", "\"ä\"", nullptr, 2},
    {"char(-1)", "", nullptr, "invalid formule", 0},
    {"ascii(\"A\")", "", "65", nullptr, 1},
    {"ascii(\"\")", "", "", nullptr, 1},
    {"upper(\"straße\")", "", "\"STRASSE\"", nullptr, 2},
    {"lower(\"ÄB\")", "", "\"äb\"", nullptr, 2},
    {"string(1+1)", "", "\"2\"", nullptr, 2},
    {"copy(\"abcdef\",2,3)", "", "\"bcd\"", nullptr, 2},
    {"copy(\"abcdef\",3)", "", "\"cdef\"", nullptr, 2},
    {"copy(\"abc\",0,2)", "", "\"ab\"", nullptr, 2},
    {"copy(\"abc\",5,1)", "", "\"\"", nullptr, 2},
    {"copy(\"abc\",1,0)", "", "\"\"", nullptr, 2},
    {"copy(\"  abc  \",1,2)", "", "\"ab\"", nullptr, 2},
    {"copy(s,2,1)", "s=\"xyz\"", "\"y\"", nullptr, 2},
    {"copyto(\"abcdef\",2,3)", "", "\"bc\"", nullptr, 2},
    {"copyto(\"abcdef\",4)", "", "\"def\"", nullptr, 2},
    {"copyto(\"abcdef\",4,2)", "", "\"\"", nullptr, 2},
    {"pos(\"cd\",\"abcdef\")", "", "3", nullptr, 1},
    {"pos(\"x\",\"abc\")", "", "0", nullptr, 1},
    {"delete(\"abcdef\",2,3)", "", "\"aef\"", nullptr, 2},
    {"delete(\"abcdef\",0,3)", "", "\"abcdef\"", nullptr, 2},
    {"delete(\"abcdef\",3)", "", "\"ab\"", nullptr, 2},
    {"insert(\"abc\",\"xy\",9)", "", "\"abcxy\"", nullptr, 2},
    {"insert(\"abc\",\"xy\",2)", "", "\"axybc\"", nullptr, 2},
    {"insert(\"abc\",\"xy\",-3)", "", "\"xyabc\"", nullptr, 2},
    {"insert(\"\",\"xy\",5)", "", "\"xy\"", nullptr, 2},
    {"replace(\"aAa\",\"a\",\"b\")", "", "\"bbb\"", nullptr, 2},
    {"replace(\"aAa\",\"a\",\"b\",0,0)", "", "\"bAa\"", nullptr, 2},
    {"replace(\"aAa\",\"a\",\"b\",1,0)", "", "\"bAb\"", nullptr, 2},
    {"replace(\"aAa\",\"A\",\"b\",0)", "", "\"bAa\"", nullptr, 2},
    {"replace(\"abc\",\"b\")", "", nullptr, "Not enough params", 0},
    {"iff(1>0,\"yes\",\"no\")", "", "\"yes\"", nullptr, 2},
    {"iff(2,\"yes\",\"no\")", "", "\"no\"", nullptr, 2},
    {"iff(1,2)", "", nullptr, "Not enough params", 0},
    // numbers in several arguments
    {"maxval(3,9,2)", "", "9", nullptr, 1},
    {"minval(3,9,2)", "", "2", nullptr, 1},
    {"sumval(1,2,3,4,5,6,7)", "", "28", nullptr, 1},
    {"avgval(1,2)", "", "1.5", nullptr, 1},
    {"maxval(7)", "", "7", nullptr, 1},
    {"minval()", "", nullptr, "Error, not enough params", 0},
    {"sumval(1,\"a\")", "", nullptr, "Error, convert to numeric value:a", 0},
    {"numbase(255,16)", "", "\"FF\"", nullptr, 2},
    {"numbase(5,2)", "", "\"101\"", nullptr, 2},
    {"numbase(5,1)", "", "\"101\"", nullptr, 2},
    {"numbase(0,10)", "", "\"0\"", nullptr, 2},
    {"numbase(-1,16)", "", "\"FFFFFFFF\"", nullptr, 2},
    {"basenum(\"FF\",16)", "", "255", nullptr, 1},
    {"basenum(\"ff\",16)", "", "255", nullptr, 1},
    {"basenum(\"0010\",2)", "", "2", nullptr, 1},
    {"basenum(\"0\",16)", "", "", nullptr, 1},
    {"basenum(\"9\",2)", "", "9", nullptr, 1},
    {"basenum(\"G\",16)", "", "", nullptr, 1},
    // calls inside calls, in every position
    {"maxval(1,minval(5,3))", "", "3", nullptr, 1},
    {"maxval(minval(5,3),1)", "", "3", nullptr, 1},
    {"sumval(1,maxval(2,3),4)", "", "8", nullptr, 1},
    {"copy(copy(\"abcdef\",2,4),2,2)", "", "\"cd\"", nullptr, 2},
    {"iff(1,copy(\"abc\",1,2),\"z\")", "", "\"ab\"", nullptr, 2},
    {"copy(\"a,b\",1,(2))", "", "\"a,\"", nullptr, 2},
    {"length(copy(\"abcdef\",2,3))", "", "3", nullptr, 1},
    {"sumval(1,2) * sumval(3,4)", "", "21", nullptr, 1},
    // date-time texts and stamps
    {"stamptodatestr(strtostamp(\"2024/2/30\"))", "", "\"2024/03/01\"", nullptr, 2},
    {"lastday(strtostamp(\"2024/02/10\"))", "", "29", nullptr, 1},
    {"lastday(strtostamp(\"2023/02/10\"))", "", "28", nullptr, 1},
    {"lastday(strtostamp(\"0001/01/01\"))", "", "0", nullptr, 1},
    {"weekday(\"2024/06/02\")", "", "7", nullptr, 1},
    {"weekday(\"2024/06/03\")", "", "1", nullptr, 1},
    {"strtostamp(\"2024/13/1\")", "", "45658", nullptr, 1},
    {"strtostamp(\"2025/01/01\")", "", "45658", nullptr, 1},
    {"strtostamp(\"2024/1/0\")", "", "45291", nullptr, 1},
    {"stamptodatestr(45291)", "", "\"2023/12/31\"", nullptr, 2},
    {"stamptodatestr(strtostamp(\"2024/0/15\"))", "", "\"2023/12/15\"", nullptr, 2},
    {"stamptodatestr(strtostamp(\"2024/1/40\"))", "", "\"2024/02/09\"", nullptr, 2},
    {"stamptodatestr(strtostamp(\"2024 / 3\"))", "", "\"2024/03/01\"", nullptr, 2},
    {"stamptodatestr(strtostamp(\"0/5/5\"))", "", "\"0001/01/01\"", nullptr, 2},
    {"strtostamp(\"1899/12/30\")", "", "0", nullptr, 1},
    {"strtostamp(\"abc\")", "", "0", nullptr, 1},
    {"strtostamp(\"12:00\")", "", "0.5", nullptr, 1},
    {"stamptotimestr(strtostamp(\"10:70\"))", "", "\"11:10:00.000\"", nullptr, 2},
    {"stamptostr(strtostamp(\"-1:00\"))", "", "\"1899/12/29 23:00:00.000\"", nullptr, 2},
    {"stamptostr(strtostamp(\"2024/01/10 -1:00\"))", "", "\"2024/01/09 23:00:00.000\"", nullptr, 2},
    {"stamptostr(strtostamp(\"1899/12/29 06:00\"))", "", "\"1899/12/29 06:00:00.000\"", nullptr, 2},
    {"strtostamp(\"1899/12/29 06:00\")", "", "-1.25", nullptr, 1},
    {"stamptostr(-1.25)", "", "\"1899/12/29 06:00:00.000\"", nullptr, 2},
    {"stamptostr(strtostamp(\"2024/06/02 13:45:30.250\"))", "", "\"2024/06/02 13:45:30.250\"", nullptr, 2},
    {"stamptotimestr(strtostamp(\"23:59:59.999\"))", "", "\"23:59:59.999\"", nullptr, 2},
    {"month(\"2024/06/02\")", "", "6", nullptr, 1},
    {"year(\"2024/06/02\")", "", "2024", nullptr, 1},
    {"day(\"2024/06/02\")", "", "2", nullptr, 1},
    {"hour(\"2024/06/02 13:45:30.250\")", "", "13", nullptr, 1},
    {"minute(\"2024/06/02 13:45:30.250\")", "", "45", nullptr, 1},
    {"sec(\"2024/06/02 13:45:30.250\")", "", "30", nullptr, 1},
    {"hour(\"-1:00\")", "", "23", nullptr, 1},
    {"year(\"10000/01/01\")", "", nullptr, "invalid formule", 0},
    {"stamptodatestr(3000000)", "", nullptr, "invalid formule", 0},
};

// Empty, as it only ties the tests to FormulaCase. What a row needs travels in the row itself:
// variables are given as text, one assignment per line. With f="x*2" and x=4, eval(f) first
// fetches the text x*2 and then evaluates it, giving 8.
class FormulaFunctions : public testing::TestWithParam<FormulaCase>
{
};

// A row expects either a result or an error. With a result the error is null and the last number
// is 1 for a numeric result or 2 for a text, and a text is written with its quotes. With an error
// the result is null and the last number is 0. A numeric result may also be empty, as for ascii of
// an empty text.
TEST_P(FormulaFunctions, GiveTheResultOrTheError)
{
    // Some rows fix conventions that are easy to break. Text positions start at 1; copy takes a
    // count and copyto an end position, so from "abcdef" with 2 and 3 they give "bcd" and "bc".
    // Date parts out of range carry over: month 13 of 2024 is January 2025, and day 0 of January
    // is 31 December. Before day 0 the fraction still runs forward from midnight, so -1.25 is 29
    // December 1899 at 06:00, not 18:00 on the day before.
    expectFormula(GetParam());
}

// Tests are named by their position in the table, starting at 0, so cos(0) is
// Cases/FormulaFunctions.GiveTheResultOrTheError/0. A row put in the middle renumbers those after
// it, which matters to a filter that picks tests by number.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaFunctions, testing::ValuesIn(FunctionCases));

// Stamps and texts agree over a long run of days, months and years.
TEST(FormulaDateTime, DatesRoundTripThroughStamps)
{
    // The earliest date used, far before day 0, so the loop begins with negative stamps: 1 January
    // of year 1 is -693593.
    const QDate start(1, 1, 1);
    // Big steps up to 1800 keep the run short; after that 13 days puts at least two dates in each
    // month, leap years included, for roughly 230,000 dates. Neither step is a multiple of 7, so
    // the weekday changes each time. The loop ends before the year 9999.
    for (QDate date = start; date.year() < 9999; date = date.addDays(date.year() < 1800 ? 997 : 13)) {
        const QString text = FormulaDateTime::dateText(date);
        // The result may be empty for a text that cannot be read, so it is tested before it is
        // used.
        const auto stamp = FormulaDateTime::textToStamp(text);
        // Ends the whole test at the first failure, because the lines below dereference the stamp.
        ASSERT_TRUE(stamp) << text.toStdString();
        // A stamp counts days from 30 December 1899, so that 31 December 2023 is 45291. Comparing
        // doubles exactly is fine here: whole days of this size have an exact double value.
        EXPECT_EQ(*stamp, double(QDate(1899, 12, 30).daysTo(date))) << text.toStdString();
        // This overload takes the stamp, not the date, and can fail, unlike the one used above.
        const auto back = FormulaDateTime::dateText(*stamp);
        ASSERT_TRUE(back);
        // Closes the circle. The stamp was checked against Qt's calendar above, so a difference
        // here points to the way back from stamp to text.
        EXPECT_EQ(*back, text);
        // Both sides count from Monday as 1 to Sunday as 7, the same numbering the weekday rows of
        // the table expect. Dates before 1899 matter most, as a remainder taken from a negative
        // stamp could come out negative.
        EXPECT_EQ(FormulaDateTime::decode(*stamp)->weekday, date.dayOfWeek()) << text.toStdString();
    }
}

} // namespace
