// The formula language: selection formulas become parameterised conditions;
// formula fields are worked out; faults are refused with their position.

#include <platform/report/Formula.h>

#include <gtest/gtest.h>

using namespace pennant::report;

namespace {

// The three lookups decide which names a formula may use. A lookup that returns nullopt gets the
// formula refused at that name's position, as {T.X}, {@Missing} and {?Nope} show below.
SqlContext context()
{
    SqlContext c;
    c.field = [](const QString &t, const QString &f) -> std::optional<ResolvedColumn> {
        // Both parts are upper-cased before the comparison, so {t.s} finds T.S; a key added here
        // must therefore be written in capitals.
        const QString key = (t + u'.' + f).toUpper();
        if (key == u"T.N")
            return ResolvedColumn{QStringLiteral("t.\"N\""), ValueKind::Number};
        if (key == u"T.S")
            return ResolvedColumn{QStringLiteral("t.\"S\""), ValueKind::Text};
        if (key == u"T.D")
            return ResolvedColumn{QStringLiteral("t.\"D\""), ValueKind::Date};
        return std::nullopt;
    };
    // A formula is handed over as its source text, not as SQL: {@big} is replaced by the condition
    // for {T.N} > 100, and its 100 comes first in the parameters. "Loop" names itself, so
    // expanding it has no end unless the repeat is noticed.
    c.formula = [](const QString &name) -> std::optional<QString> {
        if (name.compare(QLatin1String("Big"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("{T.N} > 100");
        if (name == u"Loop")
            return QStringLiteral("{@Loop}");
        return std::nullopt;
    };
    c.parameter = [](const QString &name) -> std::optional<QVariant> {
        if (name == u"Lang")
            return QVariant(QStringLiteral("FR"));
        return std::nullopt;
    };
    // The day is fixed because expected parameters are worked out from it: Last7Days counts today
    // as its seventh day, 6 to 12 March, and AllDatesToYesterday stops at 11 March.
    c.today = QDate(2008, 3, 12); // a Wednesday
    return c;
}

} // namespace

TEST(SelectionFormula, BecomesAConditionWithEveryValueAParameter)
{
    struct Case {
        const char *formula;
        // Each literal's cast follows from its kind: 3 is BIGINT, 2.5 is DOUBLE PRECISION, a text
        // is VARCHAR of its own length. 'O''BRIEN' is unescaped first, so it counts 7 characters.
        // A plus sign turns into || between texts and stays + between numbers.
        const char *sql;
        // The values stand in the order of the question marks. In a like pattern * becomes % and ?
        // becomes _, while a typed _ or % gets a backslash: A*b?_% turns into A%b_\_\%, the 8
        // characters of its VARCHAR(8).
        QVariantList params;
    } cases[] = {
        {"{T.N} in [3,7,9]", "(t.\"N\" IN (CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT)))", {3, 7, 9}},
        {"{T.N} in (1,3)", "(t.\"N\" IN (CAST(? AS BIGINT), CAST(? AS BIGINT)))", {1, 3}},
        {"{T.D} in [CDATE(2008,3,1) to CDATE(2008,3,31)]", "(t.\"D\" BETWEEN CAST(? AS DATE) AND CAST(? AS DATE))",
         {QDate(2008, 3, 1), QDate(2008, 3, 31)}},
        {"UpperCase({T.S})='O''BRIEN'", "(UPPER(t.\"S\") = CAST(? AS VARCHAR(7)))", {QStringLiteral("O'BRIEN")}},
        {"LowerCase({t.s}) = \"x\"", "(LOWER(t.\"S\") = CAST(? AS VARCHAR(1)))", {QStringLiteral("x")}},
        {"IsNull({T.S}) or not ({T.N} <> 2.5)", "((t.\"S\" IS NULL) OR (NOT (t.\"N\" <> CAST(? AS DOUBLE PRECISION))))",
         {2.5}},
        {"{T.S}='T'", "(t.\"S\" = CAST(? AS VARCHAR(1)))", {QStringLiteral("T")}},
        {"{T.S} startswith 'Ab'", "(t.\"S\" STARTING WITH CAST(? AS VARCHAR(2)))", {QStringLiteral("Ab")}},
        {"{T.S} like 'A*b?_%'", "(t.\"S\" LIKE CAST(? AS VARCHAR(8)) ESCAPE '\\')", {QStringLiteral("A%b_\\_\\%")}},
        {"{T.D} = #01/03/2008#", "(t.\"D\" = CAST(? AS DATE))", {QDate(2008, 3, 1)}},
        {"{T.D} >= CurrentDate", "(t.\"D\" >= CAST(? AS DATE))", {QDate(2008, 3, 12)}},
        {"{T.D} in Last7Days", "(t.\"D\" BETWEEN CAST(? AS DATE) AND CAST(? AS DATE))",
         {QDate(2008, 3, 6), QDate(2008, 3, 12)}},
        {"{T.D} in AllDatesToYesterday", "(t.\"D\" <= CAST(? AS DATE))", {QDate(2008, 3, 11)}},
        {"{T.D} in allDatesFromTomorrow", "(t.\"D\" >= CAST(? AS DATE))", {QDate(2008, 3, 13)}},
        {"{@big} and {T.S} = {?Lang}", "((t.\"N\" > CAST(? AS BIGINT)) AND (t.\"S\" = CAST(? AS VARCHAR(2))))",
         {100, QStringLiteral("FR")}},
        {"({T.N} + 1) * 2 = 8", "(((t.\"N\" + CAST(? AS BIGINT)) * CAST(? AS BIGINT)) = CAST(? AS BIGINT))", {1, 2, 8}},
        {"{T.S} + 'x' = 'ax'", "((t.\"S\" || CAST(? AS VARCHAR(1))) = CAST(? AS VARCHAR(2)))",
         {QStringLiteral("x"), QStringLiteral("ax")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        const SqlCondition out = selectionToSql(QString::fromUtf8(c.formula), context());
        EXPECT_EQ(out.sql.toStdString(), std::string(c.sql));
        EXPECT_EQ(out.params, c.params);
    }
    // Blank text is accepted and means no condition at all, so the caller gets empty SQL and not
    // an error.
    EXPECT_TRUE(selectionToSql(QStringLiteral(" \r\n "), context()).sql.isEmpty());
}

TEST(SelectionFormula, RefusesWhatItDoesNotKnowWithThePosition)
{
    struct Case {
        const char *formula;
        // Positions count characters from 1. A formula that ends too soon is reported one past its
        // last character: "{T.N} in [3,7" has 13 characters, so the position is 14. A text left
        // open is reported at its opening quote.
        int position;
        const char *words;
    } cases[] = {
        {"{T.N} in [3,7", 14, "\"]\" is expected"},
        {"{T.X} = 1", 1, "{T.X} is not known"},
        {"{Other.N} = 1", 1, "{Other.N} is not known"},
        {"{T.S} = 'open", 9, "not closed"},
        {"{T.N} = 1; drop table T", 10, "\";\" is not allowed"},
        {"{T.N} = 1 --", 13, "ends too early"},
        {"{T.N}", 1, "a condition is expected"},
        {"Shell('rm') = 1", 1, "\"Shell\" is not a known function"},
        {"{T.D} in NextCentury", 10, "not a date range"},
        {"{T.D} = CDATE(2008,2,30)", 9, "is not a date"},
        {"{T.D} = CDATE({T.N},1,1)", 15, "whole numbers"},
        {"{@Missing} = 1", 1, "{@Missing} is not known"},
        {"{@Loop}", 1, "refers to itself"},
        {"{?Nope} = 1", 1, "{?Nope} is not known"},
        {"{T.N} = PageNumber", 9, "cannot be used in a selection formula"},
        {"{T.S} like {T.S}", 12, "quoted pattern"},
        {"{T.D} = #32/01/2008#", 9, "is not a date"},
        {"{T N} = 1", 1, "{Table.Field}"},
        {"", 1, "empty"},
        {"({T.N} = 1) and", 16, "ends too early"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        try {
            const QString f = QString::fromUtf8(c.formula);
            // The empty formula goes straight to the parser, because selectionToSql takes blank
            // text as no condition and would not refuse it.
            if (f.isEmpty())
                parseFormula(f);
            else
                selectionToSql(f, context());
            ADD_FAILURE() << "accepted";
        } catch (const FormulaError &e) {
            EXPECT_EQ(e.position(), c.position) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.words))) << e.what();
        }
    }
}

TEST(SelectionFormula, NamedDateRanges)
{
    const QDate today(2008, 3, 12); // Wednesday
    struct Case {
        const char *name;
        // Both ends belong to the range, and a null date is an open end. Next30Days runs from 12
        // March to 30 days later, 11 April; the last full week is Sunday 2 to Saturday 8 March.
        QDate from, to;
    } cases[] = {
        {"Next30Days", today, QDate(2008, 4, 11)},
        {"AllDatesToYesterday", {}, QDate(2008, 3, 11)},
        {"AllDatesToToday", {}, today},
        {"AllDatesFromToday", today, {}},
        {"AllDatesFromTomorrow", QDate(2008, 3, 13), {}},
        {"Calendar1stHalf", QDate(2008, 1, 1), QDate(2008, 6, 30)},
        {"Calendar2ndHalf", QDate(2008, 7, 1), QDate(2008, 12, 31)},
        {"Last7Days", QDate(2008, 3, 6), today},
        {"LastFullMonth", QDate(2008, 2, 1), QDate(2008, 2, 29)},
        {"LastFullWeek", QDate(2008, 3, 2), QDate(2008, 3, 8)},
    };
    for (const Case &c : cases) {
        QDate from, to;
        // A name that is not recognised ends the test here, since the two dates would then mean
        // nothing.
        ASSERT_TRUE(namedDateRange(QString::fromUtf8(c.name), today, &from, &to)) << c.name;
        EXPECT_EQ(from, c.from) << c.name;
        EXPECT_EQ(to, c.to) << c.name;
    }
}

TEST(FormulaField, IsWorkedOutForARecordAndPage)
{
    EvalContext e;
    e.pageNumber = 2;
    e.totalPageCount = 5;
    // The table is ignored, and every field but Surname is the whole number 12. Division still
    // keeps its fraction: 12 / 8 is 1.5, which two decimals show as 1.50.
    e.field = [](const QString &, const QString &f) -> QVariant {
        return f == u"Surname" ? QVariant(QStringLiteral("Smith")) : QVariant(qlonglong(12));
    };
    struct Case {
        const char *formula;
        // In ToText the second argument is the number of decimals and the third the thousands
        // separator: 12 * 1000 with 1 and ',' gives 12,000.0.
        QVariant value;
    } cases[] = {
        {"'Page '+ToText(PageNumber,0)+' of '+ToText(TotalPageCount,0)", QStringLiteral("Page 2 of 5")},
        {"'La página '+ToText(PageNumber,0)+' de '+ToText(TotalPageCount,0)", QStringLiteral("La página 2 de 5")},
        {"UpperCase({P.Surname}) & '!'", QStringLiteral("SMITH!")},
        {"{P.N} * 2 + 1", qlonglong(25)},
        {"ToText({P.N} / 8, 2)", QStringLiteral("1.50")},
        {"{P.N} in [10 to 12] and {P.Surname} startswith 'Sm'", true},
        {"IsNull({P.Surname})", false},
        {"CDATE(2008,3,1) + 1", QDate(2008, 3, 2)},
        {"'Goals'+chr(13)+'For'", QStringLiteral("Goals\rFor")},
        {"ToText({P.N},0,'')", QStringLiteral("12")},
        {"ToText({P.N} * 1000,1,',')", QStringLiteral("12,000.0")},
        {"ToText(-1234567,0,',')", QStringLiteral("-1,234,567")},
        // Whole numbers whose result leaves the 64-bit range are worked out as decimals.
        {"5343371213885057705 * 6666666", 5343371213885057705.0 * 6666666.0},
        {"9223372036854775807 + 1", 9223372036854775808.0},
        {"-9223372036854775807 - 2", -9223372036854775809.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(evaluate(parseFormula(QString::fromUtf8(c.formula)), e), c.value) << c.formula;
}
