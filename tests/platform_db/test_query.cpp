// Query: binding, reading every column type, prepared re-execution, errors.

#include "DbFixture.h"

#include <QRandomGenerator>

#include <limits>

namespace pennant::db::testing {
namespace {

// Runs Query against a live database: values go in as parameters and come back through the
// getters, and statements are re-run, described, made to fail and used again after a reconnect.
// SetUp builds the table TYPES, with one nullable column per kind of value, so a test can insert
// an ID and just the column it is about. A test makes a Transaction on conn() and then its queries
// on that. A statement starts the transaction itself when none is active, so start() is called
// just where ownership of the transaction is the point.
class QueryTest : public DbTest
{
protected:
    void SetUp() override
    {
        // ID alone is "not null", which lets the tests leave out the other columns. The scales
        // matter to the expected values further down: N keeps 2 decimals, N4 keeps 4 and DC keeps
        // 3.
        exec({"create table TYPES ("
              " ID integer not null primary key,"
              " SI smallint, I integer, BI bigint, F float, DP double precision,"
              " N numeric(15,2), N4 numeric(18,4), DC decimal(9,3),"
              " C char(5), VC varchar(50), OC varchar(10) character set octets,"
              " D date, T time, TS timestamp, B boolean,"
              " TB blob sub_type text, BB blob sub_type binary)"});
    }
};

QByteArray randomBytes(int n)
{
    // The array starts uninitialized, so the loop must fill it to the end. The fixed seed gives
    // the same bytes on every run, and a failing blob case can be repeated.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

QString bigText()
{
    QString s;
    // The piece mixes characters of one to four bytes in UTF-8, and the clef takes two UTF-16
    // units. Text that is wrongly cut or joined inside a character on its way through a blob would
    // therefore come back different.
    const QString piece = QStringLiteral("Größe ✓ 𝄞 line\n");
    // Whole pieces are added, so the text cannot end inside a surrogate pair.
    while (s.size() < 1024 * 1024)
        s += piece;
    return s;
}

struct RoundTrip
{
    const char *column;
    // An invalid QVariant binds NULL, and as the expected value it says that NULL must come back.
    QVariant in;
    QVariant expected;   // as asVariant() gives it back
    QString text;        // as asString() gives it back; null: not checked
};

TEST_F(QueryTest, EveryTypeRoundTrips)
{
    const qint64 big = std::numeric_limits<qint64>::max();
    const qint64 small = std::numeric_limits<qint64>::min();
    // A megabyte of binary and over a million characters of text make the blob cases long as well
    // as empty and tiny.
    const QByteArray mb = randomBytes(1024 * 1024);
    const QString text = bigText();
    // A Numeric is a count of units and a scale: {123456789012345, 2} is 1234567890123.45. Decimal
    // columns come back from asVariant() as double, which cannot hold the 18 digits of the large
    // N4 case exactly, so there the text column is what proves the value exact. Rounding goes by
    // the column's scale: -1.0005 in DC, with 3 decimals, becomes -1.001.
    const QList<RoundTrip> cases = {
        {"SI", 32767, 32767, "32767"},
        {"SI", -32768, -32768, "-32768"},
        {"SI", QVariant(), QVariant(), ""},
        {"I", std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), "2147483647"},
        {"I", std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), "-2147483648"},
        {"I", QStringLiteral("42"), 42, "42"},                    // text converted by the engine
        {"BI", qlonglong(big), qlonglong(big), "9223372036854775807"},
        {"BI", qlonglong(small), qlonglong(small), "-9223372036854775808"},
        {"BI", QVariant(), QVariant(), ""},
        {"F", 1.5, 1.5, "1.5"},
        {"DP", 0.1, 0.1, "0.1"},
        {"DP", -1e300, -1e300, "-1e+300"},
        {"N", 1234.56, 1234.56, "1234.56"},
        {"N", -0.05, -0.05, "-0.05"},
        {"N", 0.005, 0.01, "0.01"},                                  // rounded half away from zero
        {"N", 7, 7.0, "7.00"},
        {"N", QStringLiteral("12.5"), 12.5, "12.50"},
        {"N", QVariant::fromValue(Numeric{123456789012345, 2}), 1234567890123.45, "1234567890123.45"},
        {"N4", QVariant::fromValue(Numeric{999999999999999999LL, 4}), 99999999999999.9999, "99999999999999.9999"},
        {"N4", QVariant::fromValue(Numeric{-5, 4}), -0.0005, "-0.0005"},
        {"DC", -1.0005, -1.001, "-1.001"},
        {"C", QStringLiteral("ab"), QStringLiteral("ab"), "ab"},      // CHAR padding removed
        {"C", QStringLiteral(""), QStringLiteral(""), ""},
        {"VC", QStringLiteral("Ünïcødé ✓ 𝄞 ÆØÅ"), QStringLiteral("Ünïcødé ✓ 𝄞 ÆØÅ"), "Ünïcødé ✓ 𝄞 ÆØÅ"},
        {"VC", QStringLiteral(""), QStringLiteral(""), ""},
        {"VC", 17, QStringLiteral("17"), "17"},
        {"OC", QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3), {}},
        {"D", QDate(1899, 12, 30), QDate(1899, 12, 30), "1899-12-30"},
        {"D", QDate(1850, 1, 1), QDate(1850, 1, 1), "1850-01-01"},
        {"D", QDate(1, 1, 1), QDate(1, 1, 1), "0001-01-01"},
        {"D", QDate(9999, 12, 31), QDate(9999, 12, 31), "9999-12-31"},
        {"D", QDate(2024, 2, 29), QDate(2024, 2, 29), "2024-02-29"},
        {"D", QStringLiteral("2024-03-01"), QDate(2024, 3, 1), "2024-03-01"},
        {"D", QDate(), QVariant(), ""},                               // an empty date is NULL
        {"T", QTime(23, 59, 59, 999), QTime(23, 59, 59, 999), "23:59:59.999"},
        {"T", QTime(0, 0), QTime(0, 0), "00:00:00"},
        {"TS", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "1899-12-30 00:00:00"},
        {"TS", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)), "2024-05-06 07:08:09.123"},
        {"TS", QDate(2001, 2, 3), QDateTime(QDate(2001, 2, 3), QTime(0, 0)), "2001-02-03 00:00:00"},
        {"TS", QStringLiteral("2020-01-02 03:04:05"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), "2020-01-02 03:04:05"},
        {"B", true, true, "true"},
        {"B", false, false, "false"},
        {"B", QVariant(), QVariant(), ""},
        {"TB", QStringLiteral(""), QStringLiteral(""), ""},            // 0 bytes, not NULL
        {"TB", QStringLiteral("x"), QStringLiteral("x"), "x"},
        {"TB", text, text, text},
        {"TB", QVariant(), QVariant(), ""},
        {"BB", QByteArray(""), QByteArray(""), {}},
        {"BB", QByteArray(1, '\0'), QByteArray(1, '\0'), {}},
        {"BB", mb, mb, {}},
    };

    Transaction tr(conn());
    int id = 0;
    for (const RoundTrip &c : cases) {
        ++id;
        // The value is cut to 40 characters to keep the megabyte cases out of the failure message.
        SCOPED_TRACE(QStringLiteral("case %1: %2 <- %3").arg(id).arg(QLatin1String(c.column), c.in.toString().left(40)).toStdString());
        // A column name cannot be a parameter, so it is put into the SQL text and the statement is
        // built anew for each case.
        Query ins(tr, QStringLiteral("insert into TYPES (ID, %1) values (:ID, :V)").arg(QLatin1String(c.column)));
        ins.setParam("ID", id);
        // The SQL says :V and the call says "v": parameter names are found whatever their case.
        ins.setParam("v", c.in);
        EXPECT_EQ(ins.execute(), 1);

        // The select runs in the same transaction as the insert, so it sees the row before the
        // commit.
        Query sel(tr, QStringLiteral("select %1 from TYPES where ID = :ID").arg(QLatin1String(c.column)));
        sel.setParam("ID", id);
        sel.open();
        // open() already stands on the first row, without a call of next(). The getters below need
        // that row, hence an assertion that ends the test.
        ASSERT_FALSE(sel.eof());
        EXPECT_EQ(sel.isNull(0), !c.expected.isValid());
        const QVariant got = sel.asVariant(0);
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            // The types are compared first because QVariant's == converts between number types: an
            // int 42 and a qlonglong 42 would count as equal.
            EXPECT_EQ(got.metaType(), c.expected.metaType()) << got.metaType().name();
            if (c.expected.typeId() == QMetaType::Double) {
                EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
            } else {
                EXPECT_TRUE(got == c.expected) << got.toString().left(80).toStdString();
            }
        }
        // A null QString, written {} in the cases, skips this check. The "" of the NULL and empty
        // cases is empty but not null, so for them asString() is still compared.
        if (!c.text.isNull()) {
            EXPECT_EQ(sel.asString(0), c.text);
        }
        // ID is the primary key, so there is one row and no second.
        EXPECT_FALSE(sel.next());
    }
    tr.commit();
}

TEST_F(QueryTest, ExactNumericsAndNullGetters)
{
    // The values are literals in the SQL, so the engine stores them without parameter binding, and
    // this test is about reading alone.
    exec({"insert into TYPES (ID, N, N4, I) values (1, -0.05, 12345678901234.5678, null)"});
    Transaction tr(conn());
    Query q(tr, "select n, N4, i, vc, d, ts, b from TYPES");
    q.open();
    // -0.05 at scale 2 is -5 units.
    EXPECT_EQ(q.asNumeric("n").units, -5);
    EXPECT_EQ(q.asNumeric("N").scale, 2);
    // These 18 digits are more than a double holds exactly; units and text give them back whole.
    EXPECT_EQ(q.asNumeric("n4"), (Numeric{123456789012345678LL, 4}));
    EXPECT_EQ(q.asString("N4"), QStringLiteral("12345678901234.5678"));
    EXPECT_EQ(q.asInt("N"), 0);  // -0.05 rounds to 0
    // NULL: typed getters give empty values, isNull tells them apart.
    EXPECT_TRUE(q.isNull("I"));
    EXPECT_EQ(q.asInt("I"), 0);
    EXPECT_EQ(q.asString("VC"), QString());
    EXPECT_FALSE(q.asDate("D").isValid());
    EXPECT_FALSE(q.asDateTime("TS").isValid());
    EXPECT_FALSE(q.asBool("B"));
    EXPECT_FALSE(q.asVariant("I").isValid());
    // An unknown column is an error, not a silent 0 as for NULL.
    EXPECT_THROW(q.asInt("NOPE"), DbError);
}

TEST_F(QueryTest, DatesAgreeWithTheEngine)
{
    Transaction tr(conn());
    // The engine converts the text :T to a date by itself. Column 0 compares that with :D and so
    // checks how a QDate is bound; column 1 checks how a date is read. A plain round trip would
    // miss an error of the same size in both directions, because the two would cancel out.
    Query q(tr, "select cast(:T as date) = :D, cast(:T as date) from rdb$database");
    for (const QDate &d : {QDate(1899, 12, 30), QDate(1858, 11, 17), QDate(1600, 3, 1), QDate(2000, 2, 29), QDate(2038, 1, 20)}) {
        q.setParam("T", d.toString(Qt::ISODate));
        q.setParam("D", d);
        // Opening again runs the statement with the new values; the cursor of the round before
        // need not be closed by hand.
        q.open();
        EXPECT_TRUE(q.asBool(0)) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(q.asDate(1), d);
    }
    // The engine stores 1/10000 s: milliseconds survive, the tenth of a millisecond is dropped.
    Query t(tr, "select cast('2020-01-01 10:20:30.1237' as timestamp) from rdb$database");
    t.open();
    EXPECT_EQ(t.asDateTime(0), QDateTime(QDate(2020, 1, 1), QTime(10, 20, 30, 123)));
}

TEST_F(QueryTest, PreparedOnceExecutedManyTimes)
{
    Transaction tr(conn());
    Query ins(tr, "insert into TYPES (ID, VC, N, D) values (:ID, :Name, :Amount, :Day)");
    ins.prepare();
    // Positions count from 0 in the order of the text: ID, Name, Amount, Day.
    for (int i = 1; i <= 500; ++i) {
        ins.setParam(0, i);
        ins.setParam(1, QStringLiteral("name %1").arg(i));
        ins.setParam(2, i / 100.0);
        ins.setParam(3, QDate(2000, 1, 1).addDays(i));
        ins.run();
    }
    // A value of another kind after the first executions switches that parameter to text once.
    ins.setParam(0, 501);
    // Parameters 1 and 2 are not set again, so row 501 gets "name 500" and 5.00 from the last
    // round.
    ins.setParam(3, QStringLiteral("2001-01-01"));
    ins.execute();
    EXPECT_TRUE(ins.isPrepared());

    Query agg(tr, "select count(*), sum(N), max(D), min(VC) from TYPES");
    agg.open();
    // 500 rows from the loop and one after it. Their amounts are (1 + ... + 500) / 100 = 1252.50,
    // and the kept 5.00 makes 1257.50.
    EXPECT_EQ(agg.asInt(0), 501);
    EXPECT_EQ(agg.asString(1), QStringLiteral("1257.50"));  // row 501 kept :Amount = 5.00
    // Day 500 after 2000-01-01: the leap year takes 366, and 134 more lead to 15 May 2001. Row 501
    // has an earlier date and does not change the maximum.
    EXPECT_EQ(agg.asDate(2), QDate(2001, 5, 15));
    EXPECT_EQ(agg.asString(3), QStringLiteral("name 1"));

    Query upd(tr, "update TYPES set N = N + 1 where ID <= :Max");
    upd.setParam("MAX", 10);
    EXPECT_EQ(upd.execute(), 10);
    tr.commit();
}

TEST_F(QueryTest, ParametersByNameAndByPosition)
{
    Transaction tr(conn());
    Query q(tr, "select cast(:A as integer) + cast(:B as integer) + cast(:A as integer) from rdb$database"
                " where :A is not null");
    // A repeated name counts once per appearance: A, B, A and the A of the condition.
    ASSERT_EQ(q.paramCount(), 4);
    EXPECT_EQ(q.paramName(1), QStringLiteral("B"));
    EXPECT_EQ(q.paramIndex("b"), 1);
    // By position: the i-th parameter in the text, whatever its name.
    q.setParams({1, 10, 100, 0});
    q.open();
    // 1 + 10 + 100. The fourth value, 0, goes to the condition, where it need only be something
    // other than NULL.
    EXPECT_EQ(q.asInt(0), 111);
    // By name: every appearance.
    q.setParam("a", 5);
    q.open();
    // 5 + 10 + 5: :B still has the 10 from the call by position, as opening a query does not clear
    // its parameters.
    EXPECT_EQ(q.asInt(0), 20);
    q.clearParams();
    q.setParam("B", 1);
    q.open();
    EXPECT_TRUE(q.eof());  // :A is NULL now
    EXPECT_THROW(q.setParam("Missing", 1), DbError);
    EXPECT_THROW(q.setParam(9, 1), DbError);
}

TEST_F(QueryTest, FieldMetadata)
{
    Transaction tr(conn());
    Query q(tr, "select ID, N as Amount, C, TB, BB, 1 + 1 as Two from TYPES");
    // The query is not opened: its fields can be described without running it, and TYPES has no
    // rows here.
    ASSERT_EQ(q.fieldCount(), 6);
    // Names that are not quoted come back in upper case, as the engine stores them.
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "AMOUNT", "C", "TB", "BB", "TWO"}));
    EXPECT_EQ(q.field(0).type, FieldType::Integer);
    EXPECT_FALSE(q.field(0).nullable);
    EXPECT_EQ(q.field(1).type, FieldType::Numeric);
    EXPECT_EQ(q.field(1).scale, 2);
    // The field goes by its alias, AMOUNT, while column and table still tell where it comes from.
    // The expression TWO comes from no table.
    EXPECT_EQ(q.field(1).column, QStringLiteral("N"));
    EXPECT_EQ(q.field(1).table, QStringLiteral("TYPES"));
    EXPECT_EQ(q.field(2).type, FieldType::Char);
    EXPECT_EQ(q.field(2).length, 5);
    EXPECT_EQ(q.field(3).type, FieldType::TextBlob);
    EXPECT_EQ(q.field(4).type, FieldType::BinaryBlob);
    EXPECT_TRUE(q.field(5).table.isEmpty());
    EXPECT_EQ(q.fieldIndex("amount"), 1);
    EXPECT_EQ(q.kind(), StatementKind::Select);
}

TEST_F(QueryTest, ReturningAndProcedures)
{
    exec({"create sequence GEN_TYPES_ID",
          "create procedure TWICE (X integer) returns (Y integer) as begin Y = :X * 2; end"});
    Transaction tr(conn());
    Query ins(tr, "insert into TYPES (ID, VC) values (next value for GEN_TYPES_ID, :V) returning ID");
    ins.setParam("V", "a");
    // execute() also leaves the returned row to be read, so no open() follows it; the procedure
    // below works the same way.
    EXPECT_EQ(ins.execute(), 1);
    ASSERT_FALSE(ins.eof());
    EXPECT_EQ(ins.asInt("ID"), 1);

    Query proc(tr, "execute procedure TWICE :X");
    proc.setParam("X", 21);
    proc.execute();
    EXPECT_EQ(proc.asInt("Y"), 42);

    // The insert took 1, so the next value is 2. A step of 10 leads to 12, and a step of 0 reads
    // the current value without moving it.
    EXPECT_EQ(nextGeneratorValue(tr, "GEN_TYPES_ID"), 2);
    EXPECT_EQ(nextGeneratorValue(tr, "gen_types_id", 10), 12);
    EXPECT_EQ(nextGeneratorValue(tr, "GEN_TYPES_ID", 0), 12);
    // What is given must be the name of a sequence: a name with more SQL behind it ends in a
    // DbError, just as an unknown one does.
    EXPECT_THROW(nextGeneratorValue(tr, "GEN_TYPES_ID, 1) from rdb$database; --"), DbError);
    EXPECT_THROW(nextGeneratorValue(tr, "NO_SUCH_GEN"), DbError);
}

TEST_F(QueryTest, EngineErrorsKeepTheirTextAndLeaveNoTransaction)
{
    Transaction tr(conn());
    // An invalid value marks a statement without :V. The engine's text is looked for as a part of
    // the message, without regard to case.
    struct Bad
    {
        const char *sql;
        QVariant value;
        const char *engineText;
        int sqlCode;
    };
    const Bad cases[] = {
        {"selec * from TYPES", {}, "Token unknown", -104},
        {"select * from NO_SUCH_TABLE", {}, "Table unknown", -204},
        {"insert into TYPES (ID, I) values (1, :V)", QStringLiteral("abc"), "conversion error from string \"abc\"", -303},
        {"insert into TYPES (ID, C) values (1, :V)", QStringLiteral("too long for five"), "string right truncation", -802},
        {"insert into TYPES (ID, SI) values (1, :V)", 70000, "numeric value is out of range", -303},
        {"insert into TYPES (ID) values (null)", {}, "ID", -625},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.sql);
        Query q(tr);
        // This stands outside the try: setting faulty SQL must not throw, and the error belongs to
        // the steps that follow.
        q.setSql(QString::fromUtf8(c.sql));
        try {
            // Setting a parameter the statement does not have would throw a DbError of its own and
            // hide the one expected.
            if (c.value.isValid())
                q.setParam("V", c.value);
            q.execute();
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.engineText), Qt::CaseInsensitive)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.sql))) << e.what();  // the SQL is named
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << e.what();
            EXPECT_TRUE(e.isFromEngine());
        }
        // The statement started the transaction; its failure rolled it back again.
        EXPECT_FALSE(tr.isActive());
    }
    // A transaction the caller started stays the caller's.
    tr.start();
    // With start() called beforehand, the failed insert leaves the transaction active, and ending
    // it is left to the caller.
    Query q(tr, "insert into TYPES (ID) values (null)");
    EXPECT_THROW(q.execute(), DbError);
    EXPECT_TRUE(tr.isActive());
    tr.rollback();
}

// A whole-number parameter never rounds a value with a fraction: the value is
// refused, naming the parameter, and nothing is written. A whole value of any
// kind still goes in; decimal columns keep rounding to their scale.
TEST_F(QueryTest, AFractionIsNeverRoundedIntoAWholeNumber)
{
    struct Case
    {
        const char *column;
        QVariant value;
        QVariant stored;  // invalid: refused
    };
    // 2.0000001 shows that nothing close to a whole number is let through. 1e15 + 0.5 is still
    // exact in a double, so its fraction really reaches the check. Numeric{150, 2} is 1.50 and
    // refused; Numeric{200, 2} is 2.00 and goes in as 2.
    const Case cases[] = {
        {"I", 1.5, {}},
        {"I", -0.25, {}},
        {"SI", 2.0000001, {}},
        {"BI", 1e15 + 0.5, {}},
        {"I", QStringLiteral("1.5"), {}},
        {"I", QStringLiteral(" 7.25 "), {}},
        {"I", QVariant::fromValue(Numeric{150, 2}), {}},
        {"I", 2.0, 2},
        {"I", -3.0, -3},
        {"I", QVariant::fromValue(Numeric{200, 2}), 2},
        {"I", QStringLiteral("4"), 4},
        {"SI", float(5), 5},
        {"N", 0.005, 0.01},  // a decimal column rounds to its scale
    };
    Transaction tr(conn());
    // The rows get IDs from 101 up, which leaves 1 and 2 free for the second half, where "ID < 3"
    // keeps these rows out of the counts.
    int id = 100;
    for (const Case &c : cases) {
        ++id;
        SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(QLatin1String(c.column), c.value.toString()).toStdString());
        Query ins(tr, QStringLiteral("insert into TYPES (ID, %1) values (:ID, :V)").arg(QLatin1String(c.column)));
        ins.setParam("ID", id);
        ins.setParam("V", c.value);
        if (!c.stored.isValid()) {
            try {
                ins.execute();
                ADD_FAILURE() << "the value was taken";
            } catch (const DbError &e) {
                // The message counts parameters from 1, unlike paramIndex(), so :V is number 2
                // after :ID.
                EXPECT_TRUE(e.message().contains(QStringLiteral("parameter 2 (:V) takes whole numbers only"))) << e.what();
            }
            continue;
        }
        EXPECT_EQ(ins.execute(), 1);
        Query sel(tr, QStringLiteral("select %1 from TYPES where ID = :ID").arg(QLatin1String(c.column)));
        sel.setParam("ID", id);
        sel.open();
        EXPECT_DOUBLE_EQ(sel.asDouble(0), c.stored.toDouble());
    }
    // A refused statement can leave no transaction active, so the state is asked before
    // committing.
    if (tr.isActive())
        tr.commit();

    // In a condition: "= 1.5" on a whole-number column is refused, never
    // "= 2"; cast, the parameter compares exactly what was given.
    exec({"insert into TYPES (ID, I) values (1, 1)", "insert into TYPES (ID, I) values (2, 2)"});
    Transaction rd(conn());
    Query eq(rd, "select count(*) from TYPES where ID < 3 and I = :V");
    eq.setParam("V", 1.5);
    EXPECT_THROW(eq.open(), DbError);
    struct Compared
    {
        const char *op;
        double value;
        int rows;
    };
    // The rows hold 1 and 2. Against 1.5 none is equal, one is greater, one is less and both
    // differ; against 2.0 one is equal.
    for (const Compared &c : {Compared{"=", 1.5, 0}, Compared{">", 1.5, 1}, Compared{"<", 1.5, 1},
                              Compared{"<>", 1.5, 2}, Compared{"=", 2.0, 1}}) {
        Query q(rd, QStringLiteral("select count(*) from TYPES where ID < 3 and I %1 Cast(:V as Double Precision)")
                        .arg(QLatin1String(c.op)));
        q.setParam("V", c.value);
        q.open();
        EXPECT_EQ(q.asInt(0), c.rows) << c.op << ' ' << c.value;
    }
}

TEST_F(QueryTest, StatementsSurviveReconnect)
{
    Transaction tr(conn());
    Query q(tr, "select count(*) from TYPES");
    q.open();
    EXPECT_EQ(q.asInt(0), 0);
    // Closing ends the transaction and drops the prepared statement, but tr and q remain usable
    // objects.
    conn().close();
    EXPECT_FALSE(tr.isActive());
    EXPECT_FALSE(q.isPrepared());
    // Without a connection the query throws; it does not reconnect by itself.
    EXPECT_THROW(q.open(), DbError);
    conn().open(db.params());
    // The query kept its SQL text, and tr, bound to the same connection object, can be started
    // again.
    q.open();  // prepares again
    EXPECT_EQ(q.asInt(0), 0);
}

} // namespace
} // namespace pennant::db::testing

namespace pennant::db::testing {
namespace {

// What a text parameter holds is the column's length in characters, in
// whatever character set, also after the layer has widened it for a longer
// value; other types hold none.
TEST_F(QueryTest, ATextParameterTellsTheCharactersItsColumnHolds)
{
    Transaction tr(conn());
    Query q(tr, "insert into TYPES (ID, C, VC, OC) values (:ID, :C, :VC, :OC)");
    // An integer parameter holds no characters, which 0 stands for.
    EXPECT_EQ(q.paramCharacters(0), 0);
    EXPECT_EQ(q.paramCharacters(1), 5);
    EXPECT_EQ(q.paramCharacters(2), 50);
    // In the character set octets a character is one byte, so 10 means 10 bytes.
    EXPECT_EQ(q.paramCharacters(3), 10);
    q.setParams({9001, "abc", QString(60, QLatin1Char('x')), "o"});
    EXPECT_THROW(q.execute(), DbError);  // the value is longer than the column
    // Binding 60 characters must not change the answer: it is the column's 50, not the length of
    // the value last bound.
    EXPECT_EQ(q.paramCharacters(2), 50);
    // Four parameters have the positions 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(q.paramCharacters(4), DbError);
}

} // namespace
} // namespace pennant::db::testing
