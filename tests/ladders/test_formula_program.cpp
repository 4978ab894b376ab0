/*
 * Tests the parts beneath the evaluator: reading and writing numbers, compiling a formula once,
 * and the variable list it is evaluated against. Several tests work by comparison, computing a
 * value along a short way and a longer one and demanding identical results, over random input from
 * fixed seeds. A FormulaProgram is compiled once and then evaluated against a FormulaVariables
 * list, which supplies the values and also takes up the assignments. TCalcul, which is given its
 * variables as text, serves as the reference for that pair and as the entry point for the formulas
 * that must be refused.
 */
#include "ladders/FormulaNumber.h"
#include "ladders/FormulaProgram.h"
#include "ladders/FormulaVariables.h"
#include "ladders/TCalcul.h"

#include <gtest/gtest.h>

#include <random>

using pennant::FormulaNumber;
using pennant::FormulaProgram;
using pennant::FormulaResult;
using pennant::FormulaVariables;
using pennant::TCalcul;

namespace {

// The shortcut the evaluator takes for a number is exactly what writing the
// number as text and reading it back gives.
TEST(FormulaNumbers, NormalisingEqualsWritingAndReading)
{
    // A fixed seed repeats the same sequence from run to run, so a failure can be reproduced.
    std::mt19937_64 random(20240602);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-16, 18);
    for (int i = 0; i < 200000; ++i) {
        // The magnitudes reach from about 1e-16, far below the twelve decimals that are written,
        // up to 1e18, where numbers are written with an exponent.
        const double x = unit(random) * std::pow(10.0, exponent(random));
        const QString written = FormulaNumber::toText(x);
        const double read = FormulaNumber::parse(written).value();
        // Stays null unless normalise() fills it in. A null text means that the caller has to
        // write the returned number itself, and line by line both ways must give the same
        // characters, as the last assertion of the loop checks.
        QString text;
        const double normalised = FormulaNumber::normalise(x, &text);
        ASSERT_EQ(normalised, read) << written.toStdString();
        ASSERT_EQ(text.isNull() ? FormulaNumber::toText(normalised) : text, written);
    }
    // halves of the last decimal go the text's way
    for (const double x : {0.0000000000005, 1.0000000000005, 2047.0000000000005, 0.1 + 0.2, 1e-13, -1e-13}) {
        QString text;
        const double normalised = FormulaNumber::normalise(x, &text);
        EXPECT_EQ(normalised, FormulaNumber::parse(FormulaNumber::toText(x)).value());
    }
}

TEST(FormulaNumbers, ReadAndWrite)
{
    struct Case
    {
        const char *text;
        // Without a value the text must be refused. A number too large for a double is refused as
        // well (1e400), while one too small becomes zero (1e-400).
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12", 12.0},   {" -1.5 ", -1.5}, {"+2", 2.0},      {"1,25", 1.25},   {"1e3", 1000.0}, {"2.5E-1", 0.25},
        {"", {}},       {"   ", {}},      {".5", {}},       {"5.", {}},       {"1e", {}},      {"1.2.3", {}},
        {"0x10", {}},   {"inf", {}},      {"1 2", {}},      {"١", {}},        {"1e400", {}},   {"1e-400", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormulaNumber::parse(QString::fromUtf8(c.text)), c.value) << c.text;
    // very long numbers read in full
    EXPECT_EQ(FormulaNumber::parse(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0.0);
    EXPECT_EQ(FormulaNumber::parse(QStringLiteral("-0.") + QString(400, u'0') + u'1'), -0.0);
    // 1e300 still fits into a double, whose limit is near 1.8e308, and 1e400 does not. The length
    // of the text is not what decides: 400 leading zeros before 1.5 do no harm.
    EXPECT_EQ(FormulaNumber::parse(QStringLiteral("1") + QString(300, u'0')), 1e300);
    EXPECT_EQ(FormulaNumber::parse(QStringLiteral("1") + QString(400, u'0')), std::nullopt);
    EXPECT_EQ(FormulaNumber::parse(QString(400, u'0') + QStringLiteral("1.5")), 1.5);

    EXPECT_EQ(FormulaNumber::toText(3), QStringLiteral("3"));
    EXPECT_EQ(FormulaNumber::toText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(FormulaNumber::toText(1.0 / 3), QStringLiteral("0.333333333333"));
    // Rounded to twelve decimals this is zero, and it must be written without the minus sign.
    EXPECT_EQ(FormulaNumber::toText(-0.0000000000001), QStringLiteral("0"));
    EXPECT_EQ(FormulaNumber::toText(-2.5), QStringLiteral("-2.5"));
    // Fifteen digits are still written out in full. From 1e15 on the exponent form appears, as in
    // the next line.
    EXPECT_EQ(FormulaNumber::toText(123456789012345.0), QStringLiteral("123456789012345"));
    EXPECT_EQ(FormulaNumber::toText(1.5e20), QStringLiteral("1.5e+20"));
}

// Commas between the arguments of a call become "),(" and the call's own brackets are doubled, so
// that an argument stands as a bracketed expression. Commas in a quoted text or in a set are left
// alone. A comma outside a call is rewritten too, which gives the unbalanced "1),(2"; the language
// table expects "Invalid formula (..)" for "1,2".
TEST(FormulaProgram, BracketsTheArgumentsOfCalls)
{
    const std::pair<const char *, const char *> cases[] = {
        {"copy(s,1,2)", "copy((s),(1),(2))"},
        {"f(a,g(b,c))", "f((a),(g((b),(c))))"},
        {"f(g(a,b),c)", "f((g((a),(b))),(c))"},
        {"f(a,g(b,c),d)", "f((a),(g((b),(c))),(d))"},
        {"copy(\"a,b\",1)", "copy((\"a,b\"),(1))"},
        {"x in [1,2]", "x in [1,2]"},
        {"1+2", "1+2"},
        {"1,2", "1),(2"},
    };
    for (const auto &[formula, bracketed] : cases)
        EXPECT_EQ(FormulaProgram::bracketArguments(QString::fromUtf8(formula)), QString::fromUtf8(bracketed))
            << formula;
    // 101 calls opened inside one another and never closed: no bracketed text comes back.
    QString deep;
    for (int i = 0; i < 101; ++i)
        deep += QStringLiteral("f(1,");
    EXPECT_FALSE(FormulaProgram::bracketArguments(deep));
}

// A statistic formula compiled once and evaluated row after row gives what the
// evaluator gives when each row is loaded as text.
TEST(FormulaProgram, CompiledOnceEvaluatedPerRow)
{
    const FormulaProgram program = FormulaProgram::compile(QStringLiteral("stat1*6+stat2/4-Stat3"));
    ASSERT_TRUE(program.compiled());
    FormulaVariables vars(QStringLiteral("x=1\nstat1=0\nstat2=0\nstat3=0"));
    // The positions are looked up once, without regard to case, and stay valid in the loop because
    // setNumber changes a line's value and neither adds nor removes lines.
    const int s1 = vars.indexOf(u"stat1"), s2 = vars.indexOf(u"STAT2"), s3 = vars.indexOf(u"stat3");

    TCalcul calc;
    calc.Formula = program.formula();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> goals(0, 40);
    for (int row = 0; row < 2000; ++row) {
        // The thirds have endless decimals, so the two ways agree only if setNumber rounds as the
        // text does: 1/3 must count as 0.333333333333 in both.
        const double a = goals(random), b = goals(random) * 0.37, c = goals(random) / 3.0;
        vars.setNumber(s1, a);
        vars.setNumber(s2, b);
        vars.setNumber(s3, c);
        const FormulaResult fast = program.evaluate(vars);
        ASSERT_TRUE(fast.ok()) << fast.errorText().toStdString();

        // The three values go into a single arg() call, which fills the place markers in one pass.
        calc.SetVariables(QStringLiteral("x=1\nstat1=%1\nstat2=%2\nstat3=%3")
                              .arg(FormulaNumber::toText(a), FormulaNumber::toText(b), FormulaNumber::toText(c)));
        QString slow;
        calc.Calculate(slow);
        ASSERT_FALSE(calc.HasError());
        ASSERT_EQ(fast.text(), slow) << "row " << row;
    }
}

// Arithmetic over plain numbers is done on doubles; over other operands the
// general way. Both give the same results.
TEST(FormulaProgram, ArithmeticOnDoublesMatchesTheGeneralWay)
{
    const FormulaProgram onDoubles = FormulaProgram::compile(QStringLiteral("(a*6+b)/c-a^2"));
    // The values drawn below are never negative, so abs() changes no number and only makes the
    // operands something other than plain variables.
    const FormulaProgram general = FormulaProgram::compile(QStringLiteral("(abs(a)*6+abs(b))/abs(c)-abs(a)^2"));
    FormulaVariables vars(QStringLiteral("a=0\nb=0\nc=0"));
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    // The small scales matter for c, the divisor: the language table expects 1/0.000000001 to give
    // 0, and both ways have to treat such divisors alike.
    std::uniform_int_distribution<int> scale(-9, 7);
    for (int i = 0; i < 20000; ++i) {
        for (int v = 0; v < 3; ++v)
            vars.setNumber(v, value(random) * std::pow(10.0, scale(random)));
        const FormulaResult x = onDoubles.evaluate(vars);
        const FormulaResult y = general.evaluate(vars);
        // Failing is allowed, but only for both together and with the same message.
        ASSERT_EQ(x.ok(), y.ok());
        if (x.ok())
            ASSERT_EQ(x.value(), y.value()) << vars.lines().toStdString();
        else
            ASSERT_EQ(x.errorText(), y.errorText());
    }
}

// One program meets a list whose lines are replaced, removed and added between evaluations, so it
// has to find its variables by name in the list as it is now.
TEST(FormulaProgram, FindsVariablesAgainWhenLinesChange)
{
    const FormulaProgram program = FormulaProgram::compile(QStringLiteral("a+b"));
    FormulaVariables vars(QStringLiteral("a=1\nb=2"));
    EXPECT_EQ(program.evaluate(vars).value(), QStringLiteral("3"));

    vars.setLines(QStringLiteral("b=20\nA=10"));
    EXPECT_EQ(program.evaluate(vars).value(), QStringLiteral("30"));

    vars.remove(u"a");
    const FormulaResult missing = program.evaluate(vars);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.errorText(), QStringLiteral("Unknown variable:a"));

    vars.append(QStringLiteral("a"), QStringLiteral("5"));
    vars.append(QStringLiteral("a"), QStringLiteral("500")); // the first line of a name wins
    EXPECT_EQ(program.evaluate(vars).value(), QStringLiteral("25"));

    // another list with the same lines, and a copy of the program
    FormulaVariables other = vars;
    // Changing the copied list must not reach the first one: 5+1 = 6 here, and still 5+20 = 25
    // there.
    other.setValue(other.indexOf(u"b"), QStringLiteral("1"));
    const FormulaProgram copy = program;
    EXPECT_EQ(copy.evaluate(other).value(), QStringLiteral("6"));
    EXPECT_EQ(program.evaluate(vars).value(), QStringLiteral("25"));
}

// The assignments are kept in vars and feed the next evaluation. After round i, n is i and total
// has grown by 2*i: 2, 6, 12, 20, 30, which is i*(i+1).
TEST(FormulaProgram, AssignmentsWorkOnEveryEvaluation)
{
    const FormulaProgram program = FormulaProgram::compile(QStringLiteral("n:=n+1; total:=total+n*2; total"));
    FormulaVariables vars(QStringLiteral("n=0\ntotal=0"));
    for (int i = 1; i <= 5; ++i) {
        const FormulaResult r = program.evaluate(vars);
        ASSERT_TRUE(r.ok()) << r.errorText().toStdString();
        EXPECT_EQ(r.number(), i * (i + 1));
    }
    // Still two lines, since the assignments replaced the existing ones. lines() ends the last
    // line with a line feed even though the input had none.
    EXPECT_EQ(vars.lines(), QStringLiteral("n=5\ntotal=30\n"));
}

// "\r\n", "\r" and "\n" all end a line, and the final one adds no sixth line. A line without "="
// and an empty line are kept and counted. The value drops the blank and the quotes of b, but the
// line itself is given back unchanged.
TEST(FormulaProgram, VariablesKeepTheirLines)
{
    FormulaVariables vars(QStringLiteral("a=1\r\nb= \"x y\"\rnoequals\n\nc=\n"));
    EXPECT_EQ(vars.count(), 5);
    EXPECT_EQ(vars.value(1), QStringLiteral("x y"));
    EXPECT_EQ(vars.kind(1), 2);
    EXPECT_EQ(vars.kind(0), 1);
    EXPECT_EQ(vars.kind(4), 2);
    EXPECT_EQ(vars.lines(), QStringLiteral("a=1\nb= \"x y\"\nnoequals\n\nc=\n"));
    vars.setNumber(0, 2.0 / 3);
    vars.setNumber(4, 7);
    EXPECT_EQ(vars.lineList().value(0), QStringLiteral("a=0.666666666667"));
    EXPECT_EQ(vars.lineList().value(4), QStringLiteral("c=7"));
}

// Inputs meant to exhaust the stack, the memory or the time end in an error.
TEST(FormulaProgram, HostileFormulasEndInAnError)
{
    struct Case
    {
        QString formula;
        const char *error; // nullptr: must succeed
    };
    // A literal on its own is kept as written, so 5001 digits succeed. Adding 1 forces the
    // conversion to a double, which fails.
    const QString longNumber = QStringLiteral("1") + QString(5000, u'0');
    // The limits are met in different ways. The three levels of eval stay shallow but multiply to
    // 60*60*60 = 216000 evaluations of y, so it is the amount of work that is refused. Doubling
    // ten characters twenty times would give 10*2^20 = 10485760 characters. The self-calling eval,
    // the long sum and the chained assignments run into the nesting limit, while 50 brackets or
    // 300 additions must still work.
    const Case cases[] = {
        {QString(50, u'(') + u'1' + QString(50, u')'), nullptr},
        {QString(5000, u'(') + u'1' + QString(5000, u')'), "Formula nested too deeply"},
        {QStringLiteral("1") + QStringLiteral("+1").repeated(300), nullptr},
        {QStringLiteral("1") + QStringLiteral("+1").repeated(100000), "Formula nested too deeply"},
        {QStringLiteral("sin(").repeated(3000) + u'1' + QString(3000, u')'), "Formula nested too deeply"},
        {longNumber, nullptr},
        {longNumber + QStringLiteral("+1"), "Error, convert to numeric value:1e5000"},
        {QStringLiteral("x:=\"eval(x)\"; eval(x)"), "Formula nested too deeply"},
        {QStringLiteral("x:=\"eval(x)|eval(x)|eval(x)|eval(x)\"; eval(x)"), "Formula nested too deeply"},
        {QStringLiteral("y:=\"1\"; x:=\"%1\"; w:=\"%2\"; (%3)")
             .arg(QStringList(60, QStringLiteral("eval(y)")).join(u'|'),
                  QStringList(60, QStringLiteral("eval(x)")).join(u'|'),
                  QStringList(60, QStringLiteral("eval(w)")).join(u'|')),
         "Formula too complex"},
        {QStringLiteral("a:=\"0123456789\"") + QStringLiteral("; a:=a|a").repeated(20) + QStringLiteral("; length(a)"),
         "Text too long"},
        {QStringLiteral("a:=") + QStringLiteral("b:=").repeated(100) + QStringLiteral("1; a"),
         "Formula nested too deeply"},
        {QString(FormulaProgram::MaxFormulaLength + 1, u'1'), "Formula too long"},
    };
    for (const Case &c : cases) {
        // A new evaluator for each case, so that the variables assigned by one formula are not
        // there for the next.
        TCalcul calc;
        calc.Formula = c.formula;
        QString result;
        calc.Calculate(result);
        if (c.error) {
            EXPECT_TRUE(calc.HasError()) << c.formula.left(60).toStdString();
            // This message repeats the number as it was written, "1000...", so the table's text
            // for it only selects the branch and the start of the real message is compared
            // instead.
            if (QByteArray(c.error).startsWith("Error, convert"))
                EXPECT_TRUE(calc.ErrorText().startsWith(QStringLiteral("Error, convert to numeric value:1000")));
            else
                EXPECT_EQ(calc.ErrorText().toStdString(), c.error) << c.formula.left(60).toStdString();
        } else {
            EXPECT_FALSE(calc.HasError()) << c.formula.left(60).toStdString() << ": "
                                          << calc.ErrorText().toStdString();
        }
    }
}

} // namespace
