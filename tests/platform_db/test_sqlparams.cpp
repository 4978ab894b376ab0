// The :Name parameter scanner.

#include <platform/db/SqlParams.h>

#include <gtest/gtest.h>

using pennant::db::parseSqlParams;

namespace {

// Checks which colons in an SQL text become parameters and which stay as plain text. Each row of
// the table holds an input, the rewritten SQL and the names found, and one loop parses every input
// and compares both results. In every row the names line up one to one, in order, with the
// question marks of the expected SQL, so a new row has to keep that balance. A separate test
// covers the call with scanning switched off.
struct Case
{
    const char *what;
    const char *in;
    const char *out;
    // One entry per occurrence with its spelling kept, so :V, :V, :v give V, V, v. A bare question
    // mark takes an empty entry, which keeps later names at their right position.
    QStringList names;
};

// Two rows are easily misread. In a::b the first colon has no name after it and stays, while the
// second starts :b, giving a:?. In seq'x' the q ends a longer word; taken as a Q-string opener it
// would wait for a closing x' and swallow :A.
const Case kCases[] = {
    {"plain names", "select * from T where A = :A and B = :Bee_2",
     "select * from T where A = ? and B = ?", {"A", "Bee_2"}},
    {"same name twice", "update T set X = :V where Y = :V or Z = :v",
     "update T set X = ? where Y = ? or Z = ?", {"V", "V", "v"}},
    {"colon inside a literal", "select ':A' || :B from T where C = 'x:y''s :z'",
     "select ':A' || ? from T where C = 'x:y''s :z'", {"B"}},
    {"colon inside a quoted identifier", "select \"Odd:Name\", \"a\"\"b:c\" from T where D = :D",
     "select \"Odd:Name\", \"a\"\"b:c\" from T where D = ?", {"D"}},
    {"line comment", "select 1 -- :notAParam\nfrom T where A = :A",
     "select 1 -- :notAParam\nfrom T where A = ?", {"A"}},
    {"block comment", "select /* :x\n :y */ :Real from T", "select /* :x\n :y */ ? from T", {"Real"}},
    {"bare question marks keep their place", "insert into T values (?, :B, ?)",
     "insert into T values (?, ?, ?)", {"", "B", ""}},
    {"OLD_ prefix is just a name", "update T set A = :A where ID = :OLD_ID",
     "update T set A = ? where ID = ?", {"A", "OLD_ID"}},
    {"colon not followed by a name", "select a from T where b = ':' and c = :1", "select a from T where b = ':' and c = :1", {}},
    {"dollar inside a name", "select :A$B from T", "select ? from T", {"A$B"}},
    {"adjacent to operators", "select * from T where A=:A||:B", "select * from T where A=?||?", {"A", "B"}},
    {"unterminated literal is kept whole", "select 'abc :X", "select 'abc :X", {}},
    {"PSQL definition is not scanned",
     "create or alter procedure P (A int) returns (B int) as begin B = :A; suspend; end",
     "create or alter procedure P (A int) returns (B int) as begin B = :A; suspend; end", {}},
    {"trigger definition after a comment is not scanned",
     "/* note */ CREATE TRIGGER TR for T before insert as begin new.X = :y; end",
     "/* note */ CREATE TRIGGER TR for T before insert as begin new.X = :y; end", {}},
    {"execute block: only the header",
     "execute block (X int = :X) returns (Y int) as declare Z int; begin Z = :X; Y = :Z; suspend; end",
     "execute block (X int = ?) returns (Y int) as declare Z int; begin Z = :X; Y = :Z; suspend; end", {"X"}},
    {"Q-string literal", "select q'{it's :x}', Q'!a:b!' from T where c = :C",
     "select q'{it's :x}', Q'!a:b!' from T where c = ?", {"C"}},
    {"a name ending in q is no Q-string", "select seq'x' from T where a = :A", "select seq'x' from T where a = ?", {"A"}},
    {"double colon", "select a::b from T", "select a:? from T", {"b"}},
    {"unicode text and names", "select 'é:ü' from T where Ä = :Größe", "select 'é:ü' from T where Ä = ?", {"Größe"}},
};

TEST(SqlParams, TableOfCases)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        // The table holds UTF-8 bytes, so both input and expectation are decoded before names such
        // as Größe are compared.
        const auto parsed = parseSqlParams(QString::fromUtf8(c.in));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.out));
        EXPECT_EQ(parsed.names, c.names);
    }
}

TEST(SqlParams, SwitchedOffLeavesTextAlone)
{
    // With scanning on, this text would become "select ? from T" with the name A.
    const auto parsed = parseSqlParams(QStringLiteral("select :A from T"), false);
    EXPECT_EQ(parsed.sql, QStringLiteral("select :A from T"));
    EXPECT_TRUE(parsed.names.isEmpty());
}

} // namespace
