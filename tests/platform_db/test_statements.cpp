// The one-statement helpers and the one-action transactions.

#include "DbFixture.h"

#include <platform/db/Run.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Statements.h>
#include "platform/db/UpperCase.h"

#include <stdexcept>

namespace pennant::db::testing {
namespace {

// Tests the helpers that run one SQL statement and turn its result into a plain value, a list or a
// row count, on a small table filled before each test. They are called with a transaction, with a
// run that keeps its prepared statements, or with the connection itself, and the tests check what
// each way sees and leaves behind. Further tests cover actions that commit or vanish as a whole,
// savepoints that undo one part of an action, and the program's upper-casing against the engine's.
// The fixture's own scalar reads outside the transaction under test, so it shows committed rows
// only.
class StatementsTest : public DbTest
{
protected:
    void SetUp() override
    {
        // Firebird lets a new table be used only after its creation is committed, so this stays in
        // a separate call ahead of the inserts.
        exec({"create table T (ID integer not null primary key, NAME varchar(20), AMOUNT numeric(9,2))"});
        // The tests count on these values: ID 2 has null in both other columns, and the IDs above
        // 1 add up to 5.
        exec({"insert into T values (1, 'one', 1.50)",
              "insert into T values (2, null, null)",
              "insert into T values (3, 'three', 3.25)"});
    }
};

TEST_F(StatementsTest, ScalarsGiveTheFirstColumnAndEmptyValuesForNoRowOrNull)
{
    Transaction tr(conn());
    // The column is filled in by arg(), the ID stays a parameter. The text is therefore the same
    // for every ID, which is what lets a run reuse the statement.
    const QString byId = QStringLiteral("select %1 from T where ID=?");
    struct Case { int id; QVariant value; QString asText; };
    const Case cases[] = {
        {1, QStringLiteral("one"), QStringLiteral("one")},
        {2, QVariant(), QString()},   // NULL
        {9, QVariant(), QString()},   // no row
    };
    OwnRun own(tr);  // the same through a run's statements, prepared once
    db::Run &run = own.run;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(db::scalar(tr, byId.arg("NAME"), {c.id}), c.value);
        EXPECT_EQ(db::scalar(run, byId.arg("NAME"), {c.id}), c.value);
        EXPECT_EQ(db::scalarString(tr, byId.arg("NAME"), {c.id}), c.asText);
        // Asks for the ID, not the NAME: row 2 exists although its NAME is null, and only 9 has no
        // row.
        EXPECT_EQ(db::exists(tr, byId.arg("ID"), {c.id}), c.id != 9);
    }
    // Three passes with one text count as one preparation; the calls made on tr do not add to it.
    EXPECT_EQ(run.statements.prepared(), 1);
    // Leaves out row 2 and so touches 1 and 3; the next call leaves out row 1 and touches 2 and 3.
    // Both share one text, which brings the count to 2: one select, one update.
    EXPECT_EQ(db::exec(run, "update T set NAME=NAME where ID<>?", {2}), 2);
    EXPECT_EQ(db::exec(run, "update T set NAME=NAME where ID<>?", {1}), 2);
    EXPECT_EQ(run.statements.prepared(), 2);
    EXPECT_EQ(db::scalarInt(tr, "select count(*) from T"), 3);
    EXPECT_EQ(db::scalarInt64(tr, "select sum(ID) from T where ID > ?", {1}), 5);
    EXPECT_DOUBLE_EQ(db::scalarDouble(tr, "select AMOUNT from T where ID=?", {3}), 3.25);
    // AMOUNT is null in row 2, and the integer form turns that into 0, so a caller cannot tell it
    // from a stored zero.
    EXPECT_EQ(db::scalarInt(tr, "select AMOUNT from T where ID=?", {2}), 0);
    EXPECT_EQ(db::intColumn(tr, "select ID from T where ID <> ? order by ID desc", {2}), (QList<int>{3, 1}));
    EXPECT_EQ(db::stringColumn(tr, "select coalesce(NAME, '-') from T order by ID"),
              (QStringList{"one", "-", "three"}));
    EXPECT_EQ(db::exec(tr, "update T set NAME=? where ID >= ?", {QStringLiteral("x"), 2}), 2);
    EXPECT_EQ(db::exec(tr, "delete from T where ID=?", {9}), 0);
}

TEST_F(StatementsTest, AnActionCommitsOnceOrKeepsNothing)
{
    // The value returned by the work comes back through inAction. The count is taken inside the
    // action and includes its own new row: 3 + 1 = 4.
    const int kept = db::inAction(conn(), [](Transaction &tr) {
        db::exec(tr, "insert into T (ID, NAME) values (?, ?)", {4, QStringLiteral("four")});
        return db::scalarInt(tr, "select count(*) from T");
    });
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(scalar("select NAME from T where ID=4").toString(), "four");

    // A failure part-way keeps nothing of the action, and the caller sees it.
    EXPECT_THROW(db::inAction(conn(), [](Transaction &tr) {
                     // This insert succeeds first, so that there is something to lose when the
                     // next one fails.
                     db::exec(tr, "insert into T (ID) values (5)");
                     db::exec(tr, "insert into T (ID) values (1)");   // duplicate key
                 }),
                 DbError);
    EXPECT_THROW(db::inAction(conn(), [](Transaction &tr) {
                     db::exec(tr, "insert into T (ID) values (6)");
                     // An exception that is not a DbError must undo the action too and reach the
                     // caller with its type unchanged.
                     throw std::runtime_error("given up");
                 }),
                 std::runtime_error);
    EXPECT_EQ(scalar("select count(*) from T where ID in (5, 6)").toInt(), 0);
}

TEST_F(StatementsTest, AReadOnlyTransactionRefusesWritesAndEndsAfterwards)
{
    EXPECT_EQ(db::readOnly(conn(), [](Transaction &tr) { return db::scalarInt(tr, "select count(*) from T"); }), 3);
    // The delete would match all three rows, so the count below shows that none of them went.
    EXPECT_THROW(db::readOnly(conn(), [](Transaction &tr) { return db::exec(tr, "delete from T"); }), DbError);
    EXPECT_EQ(scalar("select count(*) from T").toInt(), 3);
}

TEST_F(StatementsTest, AOneValueReadOnTheConnectionSeesOnlyWhatIsCommitted)
{
    Transaction writer(conn());
    TransactionGuard guard(writer);
    // Both changes stay uncommitted until guard.commit(), so the reads below must still find 'one'
    // and three rows.
    db::exec(writer, "update T set NAME='changed' where ID=1");
    db::exec(writer, "insert into T values (4, 'four', null)");
    // Each read runs in a read-only transaction of its own: the open write is
    // not seen, and the read leaves nothing open that would hold the writer.
    EXPECT_EQ(db::scalar(conn(), "select NAME from T where ID=?", {1}), QVariant(QStringLiteral("one")));
    EXPECT_EQ(db::scalar(conn(), "select NAME from T where ID=?", {2}), QVariant());
    EXPECT_EQ(db::scalarInt(conn(), "select count(*) from T"), 3);
    EXPECT_EQ(db::scalarInt(conn(), "select AMOUNT from T where ID=?", {9}), 0);
    // A missing row reads as 0 above, but a statement that cannot run has to throw and not pass
    // for a zero.
    EXPECT_THROW(db::scalarInt(conn(), "select count(*) from NO_SUCH_TABLE"), DbError);
    guard.commit();
    EXPECT_EQ(db::scalarInt(conn(), "select count(*) from T"), 4);
    EXPECT_EQ(db::scalar(conn(), "select NAME from T where ID=?", {1}), QVariant(QStringLiteral("changed")));
}

} // namespace
} // namespace pennant::db::testing

namespace pennant::db::testing {
namespace {

TEST_F(StatementsTest, ASavepointKeepsOrUndoesItsPartAndTheActionGoesOn)
{
    Transaction tr(conn());
    TransactionGuard action(tr);
    // One savepoint object serves every pass of the loop, so each run has to leave it ready to be
    // set again.
    Savepoint line(tr, QStringLiteral("TEST_LINE"));
    struct Case { int id; bool fails; };
    const Case lines[] = {{10, false}, {11, true}, {12, false}, {13, true}};
    int failed = 0;
    for (const Case &c : lines) {
        try {
            const int written = line.run([&] {
                // The row goes in before the failure is provoked. For 11 and 13 it is therefore
                // the savepoint that has to remove it, not the failed insert.
                db::exec(tr, "insert into T (ID, NAME) values (?, 'line')", {c.id});
                if (c.fails)
                    db::exec(tr, "insert into T (ID) values (1)");   // duplicate key: the line fails
                return c.id;
            });
            // Reached only when the work did not throw; run hands back what the work returned.
            EXPECT_EQ(written, c.id);
        } catch (const DbError &) {
            ++failed;
        }
    }
    // Work that throws something else is undone as well.
    EXPECT_THROW(line.run([&] {
                     db::exec(tr, "insert into T (ID) values (14)");
                     throw std::runtime_error("given up");
                 }),
                 std::runtime_error);
    // The steps apart: set, then undo when the failure shows later.
    line.set();
    // Row 10 was kept by the loop with the name 'line'. The undo must take back this update
    // without removing the row itself.
    db::exec(tr, "update T set NAME='changed' where ID=10");
    line.undo();
    action.commit();
    EXPECT_EQ(failed, 2);
    // 11 and 13 failed on the duplicate key and 14 on the thrown error, which leaves 10 and 12.
    // The limit of 10 keeps the three starting rows out of the list.
    EXPECT_EQ(scalar("select list(ID, ',') from (select ID from T where ID >= 10 order by ID)").toString(), "10,12");
    EXPECT_EQ(scalar("select NAME from T where ID=10").toString(), "line");
}

} // namespace
// The program's upper case is the database's: names compared with Upper() or
// with the stored upper-case copies match whatever letters they hold.
TEST_F(StatementsTest, UpperCaseIsTheDatabasesUpperForEveryLetter)
{
    Transaction tr(conn());
    // The cast gives the parameter a type and a length, and RDB$DATABASE holds a single row, so
    // exactly one value comes back.
    const auto engine = [&](const QString &text) {
        return db::scalarString(tr, "select Upper(cast(? as varchar(8000))) from RDB$DATABASE", {text});
    };
    struct Case { const char *text, *upper; } cases[] = {
        {"Großmann", "GROßMANN"},      // the sharp s stays one letter
        {"ẞ", "ẞ"},                    // the capital sharp s
        {"ışık", "IŞIK"},              // Turkish dotless i
        {"İnci", "İNCI"},              // Turkish dotted capital I
        {"ﬁnn ﬂo", "ﬁNN ﬂO"},          // ligatures keep their one letter
        {"élodie ærø çağ", "ÉLODIE ÆRØ ÇAĞ"},
        {"ÉLODIE", "ÉLODIE"},          // accented capitals stay
        {"ǆ ǅ", "Ǆ Ǆ"},                // digraphs
        {"o'brien-smith 2", "O'BRIEN-SMITH 2"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Program and engine are each held to the written expectation, so a mistake they had in
        // common would still show.
        EXPECT_EQ(db::upperCase(QString::fromUtf8(c.text)), QString::fromUtf8(c.upper));
        EXPECT_EQ(engine(QString::fromUtf8(c.text)), QString::fromUtf8(c.upper));
    }
    // Every letter of the scripts names are written in, one block at a time.
    for (const auto &[from, to] : {std::pair{0x00A0, 0x024F}, std::pair{0x0370, 0x052F}, std::pair{0x0530, 0x058F},
                                   std::pair{0x10A0, 0x10FF}, std::pair{0x1E00, 0x1FFF}, std::pair{0x2C00, 0x2D2F},
                                   std::pair{0xA640, 0xA7FF}, std::pair{0xFB00, 0xFB17}, std::pair{0xFF21, 0xFF5A}}) {
        QString block;
        // Symbols and unassigned codes inside a range are skipped, for example the multiplication
        // sign U+00D7. The highest range ends at U+FF5A, so each letter fits one 16-bit QChar.
        for (char32_t c = char32_t(from); c <= char32_t(to); ++c)
            if (QChar::isLetter(c))
                block += QChar(char16_t(c));
        SCOPED_TRACE(QString::number(from, 16).toStdString());
        const QString mine = db::upperCase(block), theirs = engine(block);
        // The comparison below goes by position, which means something only while each letter
        // keeps its length; one that grew to two would shift all that follow.
        EXPECT_EQ(mine.size(), theirs.size());
        // A size mismatch does not stop the test, so the shorter length bounds the index.
        // ADD_FAILURE does not stop it either, and every differing letter of the block gets
        // reported.
        for (qsizetype i = 0; i < std::min(mine.size(), theirs.size()); ++i)
            if (mine.at(i) != theirs.at(i))
                ADD_FAILURE() << "U+" << QString::number(block.at(i).unicode(), 16).toStdString() << ": program U+"
                              << QString::number(mine.at(i).unicode(), 16).toStdString() << ", database U+"
                              << QString::number(theirs.at(i).unicode(), 16).toStdString();
    }
}

} // namespace pennant::db::testing
