/*
 * Runs formulas through the evaluator and compares the outcome with literal expectations, mostly
 * by way of one table. A row holds the formula, the variable lines it starts from, the expected
 * result, the expected error and the kind of the result: 1 for a number, 2 for a text, 0 where an
 * error is expected. The table is used twice, once as a parameterised suite and once more in a
 * loop under German locale settings, so a row added to it is checked in both. The tests after it
 * drive TCalcul directly, for what outlives a single calculation: variables, errors and a reused
 * object.
 */
#include "FormulaCase.h"

#include "ladders/TCalcul.h"

#include <QLocale>
#include <QRegularExpression>

#include <clocale>

using pennant::TCalcul;

namespace {

// The language: tokens, how operators bind, literals, variables, assignments,
// statements and every error message.
const FormulaCase LanguageCases[] = {
    // how operators bind: "+" and "-" below everything else, all of which bind equally, left to right
    {"1+2*3", "", "7", nullptr, 1},
    {"1+3>2", "", "2", nullptr, 1},
    {"1 > 0 and 0", "", "0", nullptr, 1},
    {"2*3^2", "", "18", nullptr, 1},
    {"2^3^2", "", "64", nullptr, 1},
    {"2^(3)", "", "8", nullptr, 1},
    {"10-2-3", "", "5", nullptr, 1},
    {"100/10/5", "", "2", nullptr, 1},
    {"(1+2)*3", "", "9", nullptr, 1},
    {"2 * 3 div 4", "", "1", nullptr, 1},
    // signs: a minus at the start or after "(" joins a number; otherwise it negates the whole term
    {"-2^2", "", "4", nullptr, 1},
    {"-x^2", "x=2", "-4", nullptr, 1},
    {"(-3)", "", "-3", nullptr, 1},
    {"- 3 + 1", "", "-2", nullptr, 1},
    {"1--2", "", "3", nullptr, 1},
    {"+5", "", "5", nullptr, 1},
    {"-2*3", "", "-6", nullptr, 1},
    {"2*-3", "", nullptr, "? operand ", 0},
    // numbers: literals stay as written, arithmetic writes twelve decimals at most
    {"1.50", "", "1.50", nullptr, 1},
    {"1.50+0", "", "1.5", nullptr, 1},
    {"10/4", "", "2.5", nullptr, 1},
    {"1/0", "", "0", nullptr, 1},
    {"1/0.000000001", "", "0", nullptr, 1},
    {"7 div 2", "", "3", nullptr, 1},
    {"-7 div 2", "", "-3", nullptr, 1},
    {"7 div 0", "", "0", nullptr, 1},
    {"-7 mod 2", "", "-1", nullptr, 1},
    {"7 mod (-2)", "", "1", nullptr, 1},
    {"2.9999999 div 1", "", "3", nullptr, 1},
    {"1/3", "", "0.333333333333", nullptr, 1},
    {"2/3", "", "0.666666666667", nullptr, 1},
    {"1/3*3", "", "0.999999999999", nullptr, 1},
    {"0.1+0.2", "", "0.3", nullptr, 1},
    {"1.5e3+0", "", "1500", nullptr, 1},
    {"2.5E-1*4", "", "1", nullptr, 1},
    {"1000000*1000000*1000", "", "1e+15", nullptr, 1},
    // comparisons: "=" and "<>" compare texts; the others numbers, or texts when not both are numbers
    {"1.0 = 1", "", "0", nullptr, 1},
    {"(1.0+0) = 1", "", "1", nullptr, 1},
    {"\"b\" > \"a\"", "", "1", nullptr, 1},
    {"\"a\" = \"a\"", "", "1", nullptr, 1},
    {"\"a\" <> \"A\"", "", "1", nullptr, 1},
    {"\"apple\" < \"Banana\"", "", "1", nullptr, 1},
    {"\"a\" < \"A\"", "", "1", nullptr, 1},
    {"\"10\" > \"9\"", "", "1", nullptr, 1},
    {"2 >= 2", "", "1", nullptr, 1},
    {"2 <= 1", "", "0", nullptr, 1},
    {"\"x\" < 1", "", "0", nullptr, 1},
    // truth values: "true" is a number of at least 1; the right side is skipped when the left decides
    {"3 and 0", "", "0", nullptr, 1},
    {"0 or 2", "", "1", nullptr, 1},
    {"0.5 or 0", "", "0", nullptr, 1},
    {"0 and nosuch", "", "0", nullptr, 1},
    {"1 or nosuch", "", "1", nullptr, 1},
    // texts, concatenation, masks
    {"\"ab\" | \"cd\"", "", "\"abcd\"", nullptr, 2},
    {"1 || 2", "", "\"12\"", nullptr, 2},
    {"\"say \"\"hi\"\"\"", "", "\"say \"hi\"\"", nullptr, 2},
    // ("like" and "wildcard" leave the kind to the formula: with a double quote in it, text)
    {"\"Smith\" like \"sm%\"", "", "\"1\"", nullptr, 2},
    {"\"Smith\" like \"S_ith\"", "", "\"1\"", nullptr, 2},
    {"\"Smith\" like \"S_th\"", "", "\"0\"", nullptr, 2},
    {"name like pattern", "name=\"Smith\"\npattern=\"%IT_\"", "1", nullptr, 1},
    {"\"report.txt\" wildcard \"*.TXT\"", "", "\"1\"", nullptr, 2},
    {"\"ab\" wildcard \"a?c\"", "", "\"0\"", nullptr, 2},
    {"file wildcard \"*a*b*\"", "file=\"xxaxxbxx\"", "\"1\"", nullptr, 2},
    // sets
    {"x in [1,2,3]", "x=2", "1", nullptr, 1},
    {"x in [1,2,3]", "x=2.0", "1", nullptr, 1},
    {"x in [1,2,3]", "x=4", "0", nullptr, 1},
    {"x in [1, 2, 3]", "x=3", "1", nullptr, 1},
    {"x in [1.0,2.00]", "x=2", "1", nullptr, 1},
    {"\"b\" in [\"a\",\"b\"]", "", "1", nullptr, 1},
    {"x in [1,2] and 1", "x=1", "1", nullptr, 1},
    {"5 in 3", "", nullptr, "Invalid parameter for operation in [..]", 0},
    {"x in [1,2", "x=1", nullptr, "Invalid set parameter [..]", 0},
    // variables: names without regard to case, quoted and empty values are texts
    {"x", "", nullptr, "Unknown variable:x", 0},
    {"x", "x=\"abc\"", "\"abc\"", nullptr, 2},
    {"x", "x=", "\"\"", nullptr, 2},
    {"x", "x=1.50", "1.50", nullptr, 1},
    {"x", "x=  7", "7", nullptr, 1},
    {"STAT1*2", "stat1=4", "8", nullptr, 1},
    {"x+1", "x=1\nX=5", "2", nullptr, 1},
    {"x|y", "x=\"a\"\ny=1", "\"a1\"", nullptr, 2},
    {"{stat1}*2", "stat1=4", "8", nullptr, 1},
    {"y + z", "", nullptr, "Unknown variable:y", 0},
    // assignments and statements
    {"a:=2; a*3", "", "6", nullptr, 1},
    {"a := 2", "", nullptr, "Unknown variable:a", 0},
    {"a := 2", "a=5", "5", nullptr, 1},
    {"a:=1; b:=a+1; a+b", "", "3", nullptr, 1},
    {"a:=\"x\"; a", "", "\"x\"", nullptr, 2},
    {"a:=\"x;y\"; a", "", "\"x;y\"", nullptr, 2},
    {"1;2", "", "2", nullptr, 1},
    {"1+1 ; ;", "", "2", nullptr, 1},
    // the kind of a result: the operation decides, else whether the formula holds a double quote
    {"length(\"abc\")", "", "3", nullptr, 1},
    {"copy(\"abcdef\",2,3)", "", "\"bcd\"", nullptr, 2},
    // what ends a formula, and errors
    {"1 # 2", "", "1", nullptr, 1},
    {"(1+2", "", nullptr, "Invalid formula (..)", 0},
    {"1+2)", "", nullptr, "Invalid formula (..)", 0},
    {"", "", nullptr, "? operand ", 0},
    {"{", "", nullptr, "? operand ", 0},
    {"1+", "", nullptr, "? operand ", 0},
    {"1 2", "", nullptr, "Invalid expression", 0},
    {"1.", "", nullptr, "Wrong number in 1.", 0},
    {"1e+", "", nullptr, "Wrong number in 1e+", 0},
    {"\"abc", "", nullptr, "String value end error", 0},
    {"foo(1)", "", nullptr, "Invalid function foo(...)", 0},
    {"Foo(1)", "", nullptr, "Invalid function Foo(...)", 0},
    {"'a'", "", nullptr, "invalid formule", 0},
    {"2^-1", "", nullptr, "Invalid values", 0},
    {"2^(1+1)", "", nullptr, "invalid formule", 0},
    {"\"x\" + 1", "", nullptr, "Error, convert to numeric value:x", 0},
    {"x * 2", "x=1,5", "3", nullptr, 1},
    {"x * 2", "x=", nullptr, "Error, convert to numeric value:", 0},
    {"5 mod 0", "", nullptr, "invalid formule", 0},
    {"copy(\"abc\")", "", nullptr, "Not enough params", 0},
    {"maxval()", "", nullptr, "Error, not enough params", 0},
    {"1,2", "", nullptr, "Invalid formula (..)", 0},
    {"sqrt(-1)", "", nullptr, "invalid formule", 0},
    {"10^400", "", nullptr, "invalid formule", 0},
    {"1e400 + 1", "", nullptr, "Error, convert to numeric value:1e400", 0},
    {"2147483648 div 1", "", nullptr, "invalid formule", 0},
    {"x + y", "x=\"a\"", nullptr, "Error, convert to numeric value:a", 0},
    {"nosuch > 1", "", nullptr, "Unknown variable:nosuch", 0},
};

// Empty on purpose: it only ties the table's row type to the suite, so that GetParam() hands the
// test one FormulaCase and a failing row is reported as a test of its own.
class FormulaLanguage : public testing::TestWithParam<FormulaCase>
{
};

TEST_P(FormulaLanguage, GivesTheResultOrTheError)
{
    expectFormula(GetParam());
}

// ValuesIn copies the rows, and the generated test names end in the row's index. A row inserted in
// the middle therefore renumbers the ones after it, which matters to anyone who filters by test
// name.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaLanguage, testing::ValuesIn(LanguageCases));

// Assignments made by a formula are read back from the list afterwards. A name that exists has its
// line replaced, so b stays second, while the new name a gets a line of its own. The result is
// that of the last statement, 2*3 = 6.
TEST(FormulaEvaluator, AssignmentsStayInTheVariableList)
{
    TCalcul calc;
    calc.SetVariables(QStringLiteral("x=1\nb=\"old\""));
    calc.Formula = QStringLiteral("a:=2; b:=\"new\"; a*3");
    QString result;
    calc.Calculate(result);
    ASSERT_FALSE(calc.HasError()) << calc.ErrorText().toStdString();
    EXPECT_EQ(result, QStringLiteral("6"));
    // QStringList::value() gives an empty string for a missing index, so a list that came out too
    // short fails the comparisons below instead of stopping the program.
    const QStringList lines = calc.Variables().lineList();
    EXPECT_EQ(lines.value(0), QStringLiteral("x=1"));
    EXPECT_EQ(lines.value(1), QStringLiteral("b=\"new\"")); // replaced where it was
    EXPECT_TRUE(lines.contains(QStringLiteral("a=2")));
    // Lines whose names begin with "@@" must not show up among the variables a caller reads back.
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("@@"))) << line.toStdString();
}

// The list starts with an outdated date and with no now or time at all. The calculation has to
// replace the first and supply the other two, in the formula's view as well as in the list read
// afterwards.
TEST(FormulaEvaluator, RefreshesDateNowAndTimeAtEachCalculation)
{
    TCalcul calc;
    calc.SetVariables(QStringLiteral("date=\"1999/01/01\""));
    // The brackets are needed because "=" and "and" bind equally, left to right. Without them
    // "length(now) = 23 and length(time) = 12" would first give 1 for the "and" and then compare
    // that 1 with 12, which is 0. The lengths are those of "2024/06/02 13:45:30.250", 10+1+12 =
    // 23, and of its time part, 12.
    calc.Formula = QStringLiteral("(length(now) = 23) and (length(time) = 12) and (weekday(date) >= 1)");
    QString result;
    calc.Calculate(result);
    ASSERT_FALSE(calc.HasError()) << calc.ErrorText().toStdString();
    EXPECT_EQ(result, QStringLiteral("1"));
    const QString lines = calc.GetVariables();
    EXPECT_FALSE(lines.contains(QStringLiteral("1999/01/01")));
    // The variables come back as one text with a line for each, so "^" and "$" need the multiline
    // option to match at the line ends and not just at the ends of the whole text.
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("^date=\"\\d{4}/\\d{2}/\\d{2}\"$"),
                                                 QRegularExpression::MultilineOption)));
    EXPECT_TRUE(lines.contains(QRegularExpression(
        QStringLiteral("^now=\"\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\"$"),
        QRegularExpression::MultilineOption)));
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("^time=\"\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\"$"),
                                                 QRegularExpression::MultilineOption)));
}

// One TCalcul is used throughout, because the point is what a failed calculation leaves behind for
// the next one.
TEST(FormulaEvaluator, ACalculationAfterAnErrorStartsClean)
{
    TCalcul calc;
    // A marker: after the failure below it must still be there, which shows that Calculate leaves
    // the caller's text alone when it ends in an error.
    QString result = QStringLiteral("before");
    calc.Formula = QStringLiteral("nosuch + 1");
    calc.Calculate(result);
    EXPECT_TRUE(calc.HasError());
    EXPECT_EQ(result, QStringLiteral("before"));
    // After an error the kind reads as number, although the table writes 0 in that place for its
    // error rows.
    EXPECT_EQ(calc.ResultKind(), 1);

    calc.Formula = QStringLiteral("\"a\" | 1");
    calc.Calculate(result);
    EXPECT_FALSE(calc.HasError());
    EXPECT_TRUE(calc.ErrorText().isEmpty());
    EXPECT_EQ(result, QStringLiteral("\"a1\""));
    EXPECT_EQ(calc.ResultKind(), 2);

    // the same formula again, now compiled already, against new values
    calc.Formula = QStringLiteral("x*2");
    // The values differ from round to round, giving 0, 2 and 4, so a result or variable kept from
    // the round before would be noticed.
    for (int i = 0; i < 3; ++i) {
        calc.SetVariables(QStringLiteral("x=") + QString::number(i));
        calc.Calculate(result);
        EXPECT_EQ(result, QString::number(2 * i));
    }
}

// An error raised before a comparison is not forgiven by the comparison's
// fall-back to comparing texts.
TEST(FormulaEvaluator, AComparisonKeepsAnEarlierError)
{
    // Comparing "b" with "a" as numbers fails and is then done on texts, which discards the
    // conversion error. The unknown variable to the left was found earlier, and its error has to
    // survive that.
    expectFormula({"nosuch + (\"b\" > \"a\")", "", nullptr, "Unknown variable:nosuch", 0});
    // The counterpart: two comparisons that both fall back to texts leave no error of their own,
    // and the sum is 1 + 0 = 1.
    expectFormula({"(\"b\" > \"a\") + (\"a\" > \"b\")", "", "1", nullptr, 1});
}

// The same cases on a workstation with German number and date conventions.
TEST(FormulaEvaluator, ResultsDoNotDependOnTheLocale)
{
    // setlocale with a null pointer only asks for the current setting. The text it returns may be
    // overwritten by the next call, so it is copied into a string before the locale is changed.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A default-constructed QLocale takes on the default in force at this moment, so it has to be
    // made before setDefault below.
    const QLocale savedDefault;
    // When the locale is not installed, setlocale returns null and changes nothing. The test then
    // goes on with the Qt half alone instead of failing on such a machine.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!german)
        std::printf("de_DE.UTF-8 is not installed here; checking with the German Qt locale only\n");

    for (const FormulaCase &c : LanguageCases) {
        // The whole table runs inside one test here, so the formula is attached to failure
        // messages to tell which row went wrong.
        SCOPED_TRACE(c.formula);
        expectFormula(c);
    }
    // Cases where language conventions could show through: letters outside ASCII in upper-casing
    // and ordering ("Ä" has a higher code than "B" yet must sort before it), a number with a blank
    // between its digits and a decimal comma, a time stamp read and written back, and both decimal
    // signs in one sum, 1,25 + 1.25 = 2.5.
    const FormulaCase more[] = {
        {"upper(\"straße\")", "", "\"STRASSE\"", nullptr, 2},
        {"\"Äpfel\" < \"Birnen\"", "", "1", nullptr, 1},
        {"numeric(\"1 234,5\")", "", "1234.5", nullptr, 1},
        {"stamptostr(strtostamp(\"2024/06/02 13:45:30.250\"))", "", "\"2024/06/02 13:45:30.250\"", nullptr, 2},
        {"x+y", "x=1,25\ny=1.25", "2.5", nullptr, 1},
    };
    for (const FormulaCase &c : more) {
        SCOPED_TRACE(c.formula);
        expectFormula(c);
    }

    // Both locales belong to the whole process, so without these two lines the tests that run
    // later in it would see German settings.
    QLocale::setDefault(savedDefault);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
