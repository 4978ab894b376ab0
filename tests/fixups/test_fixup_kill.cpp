// The schema conversions of an older database, run by their upgrade lines as
// the program runs them, killed (SIGKILL) at chosen moments and run again in
// a new process: the database they end with is the one an uninterrupted run
// gives (objects, types, defaults, keys, indexes and rows, dates and times
// included), and the engine's validation finds no error in it.
//
// The helper program kills itself just before a chosen commit: each moment
// is picked by the statement that commit would have made lasting, from the
// list of commits an uninterrupted run writes.

#include "FixupTestSupport.h"
#include "TestDatabase.h"
#include "../support/DatabaseFacts.h"
#include "../support/KillableRun.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;

namespace {

using HelperRun = pennant::test::HelperOutcome;

// Runs the helper over Database with the upgrade lines of Program (and the
// arguments More); it is over when this returns.
HelperRun runHelper(const QString &program, const QString &database, const QStringList &more = {})
{
    return pennant::test::runHelperToEnd(QStringLiteral(FIXUP_KILL_HELPER), QStringList{program, database} + more);
}

struct DatabaseState
{
    test::Facts schema;
    QStringList rows;
};

DatabaseState stateOf(const QString &database)
{
    db::Connection c;
    c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    return {test::schemaFacts(c), test::rowFacts(c, true)};
}

void expectSameDatabase(const DatabaseState &now, const DatabaseState &reference)
{
    for (auto it = reference.schema.cbegin(); it != reference.schema.cend(); ++it)
        test::expectSameRows(it.key(), now.schema.value(it.key()), it.value(), "the uninterrupted run");
    test::expectSameRows(QStringLiteral("rows"), now.rows, reference.rows, "the uninterrupted run");
}

class FixupKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::TestDatabase old{test::TestDatabase::Kind::Template};
        test::MakeOldShape(old.connection());
        // The conversions' upgrade lines, after the database's level.
        int builtTo = 0;
        {
            db::Transaction tr(old.connection());
            db::Query q(tr, QStringLiteral("Select BUILT_TO from VERSIONIB"));
            q.open();
            builtTo = q.asInt(0);
        }
        old.connection().close();
        QStringList lines;
        for (const char *name : {"UpdateMemberTable", "UpdateOtherFields", "UpdateCompFields", "UpdateExtraFields",
                                 "UpdateVenueFields", "ExtraBooleanFields", "FixAllDates"})
            lines << QStringLiteral("%1,R,%2").arg(++builtTo).arg(QLatin1String(name));
        QFile list(program.filePath(QStringLiteral("primerlistIB.cfg")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        list.close();
        oldShape = work.filePath(QStringLiteral("old.fdb"));
        ASSERT_TRUE(QFile::copy(old.path(), oldShape));
    }

    QString copyOfOldShape(const QString &name)
    {
        const QString path = work.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(oldShape, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    test::TempDir work, program;
    QString oldShape;
};

TEST_F(FixupKillTest, ConversionsKilledBeforeACommitAreFinishedByTheNextRun)
{
    // The uninterrupted run and the list of its commits.
    const QString referenceDatabase = copyOfOldShape(QStringLiteral("reference.fdb"));
    const HelperRun full = runHelper(program.path(), referenceDatabase, {QStringLiteral("list")});
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    QStringList commits;  // the last statement of commit n at n - 1
    const QRegularExpression commitLine(QStringLiteral("^commit (\\d+): (.*)$"), QRegularExpression::MultilineOption);
    for (auto m = commitLine.globalMatch(full.out); m.hasNext();) {
        const auto match = m.next();
        ASSERT_EQ(match.captured(1).toInt(), commits.size() + 1);
        commits << match.captured(2);
    }
    ASSERT_TRUE(full.out.contains(QStringLiteral("commits %1\n").arg(commits.size()))) << full.out.toStdString();
    std::printf("an uninterrupted run: %d commit(s)\n", int(commits.size()));
    const DatabaseState reference = stateOf(referenceDatabase);
    {
        // It converted what the old shape had: types, domains and defaults,
        // the member details moved, the empty dates cleared.
        db::Connection c;
        c.open({referenceDatabase, QStringLiteral("SYSDBA"), {}, {}, 15});
        EXPECT_EQ(test::rowsOf(c, QStringLiteral(
                                      "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name), f.rdb$field_type,"
                                      " iif(rf.rdb$field_source starting with 'RDB$', '', rf.rdb$field_source),"
                                      " rf.rdb$default_source from rdb$relation_fields rf join rdb$fields f"
                                      " on f.rdb$field_name = rf.rdb$field_source where trim(rf.rdb$relation_name)"
                                      " || '.' || trim(rf.rdb$field_name) in ('MATCHES.MATCH_DATE', 'MATCHES.ENDTIME',"
                                      " 'ARCHMATC.MATCH_TIME', 'COMPDATES.ROUNDDATE', 'PLAYRAW.DATE_OF_BIRTH',"
                                      " 'MATCHES.INCLUDE_IN_STATS', 'ARCHMATC.INCLUDE_IN_STATS', 'PLAYRAW.MAILINGLIST',"
                                      " 'PLAYRAW.DECEASED', 'PLAYRAW.PLAYER_ACTIVE', 'PLAYRAW.COACH_REGNO')"))
                      .join(QLatin1Char('\n'))
                      .toStdString(),
                  "ARCHMATC.INCLUDE_IN_STATS|14|TF_BOOLEAN|<null>\n"
                  "ARCHMATC.MATCH_TIME|13||<null>\n"
                  "COMPDATES.ROUNDDATE|12||<null>\n"
                  "MATCHES.ENDTIME|13||<null>\n"
                  "MATCHES.INCLUDE_IN_STATS|14|TF_BOOLEAN|Default 'T'\n"
                  "MATCHES.MATCH_DATE|12||<null>\n"
                  "PLAYRAW.DATE_OF_BIRTH|12||<null>\n"
                  "PLAYRAW.DECEASED|14|TF_BOOLEAN|<null>\n"
                  "PLAYRAW.MAILINGLIST|14|TF_BOOLEAN|Default 'T'");
        EXPECT_EQ(test::rowsOf(c, QStringLiteral("select (select count(*) from PLAYERDETAILS), (select count(*) from"
                                                 " COACHDETAILS), (select count(*) from MATCHES where DATE2 is null),"
                                                 " (select count(*) from MATCHES where MATCH_ID > 9000 and"
                                                 " INCLUDE_IN_STATS is null) from RDB$DATABASE")),
                  QStringList{QStringLiteral("13|3|8|0")});  // and the template's member 0
    }
    EXPECT_EQ(test::validationErrors(referenceDatabase).toStdString(), std::string());

    // The moments: just before the commit of the first statement of each kind.
    const std::pair<const char *, const char *> moments[] = {
        {"member details copied", "^Insert into PLAYERDETAILS"},
        {"old member columns dropped", "^Alter Table PLAYRAW DROP PLAYER_ACTIVE"},
        {"nulls of a flag set", "^Update \\w+ Set \\w+\\s*= '[TF]' where \\w+ is NULL"},
        {"a flag into the domain", "Type TF_BOOLEAN$"},
        {"a flag's default", "Set Default 'T'$"},
        {"a date in place", "Alter MATCH_DATE Type DATE$"},
        {"an index made again", "^Create Index ONDATETIME"},
        {"a key made again", "Add Constraint PK_COMPDATES"},
        {"empty dates cleared", "=NULL where"},
    };
    for (const auto &[what, pattern] : moments) {
        const QRegularExpression statement(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
        qsizetype at = 0;
        while (at < commits.size() && !statement.match(commits.at(at)).hasMatch())
            ++at;
        SCOPED_TRACE(what);
        if (at == commits.size()) {
            ADD_FAILURE() << "no commit of " << pattern;
            continue;
        }
        const int commit = int(at) + 1;
        SCOPED_TRACE(QStringLiteral("killed before commit %1: %2").arg(commit).arg(commits.at(at)).toStdString());
        const QString database = copyOfOldShape(QStringLiteral("work.fdb"));
        const HelperRun killed = runHelper(program.path(), database, {QStringLiteral("kill"), QString::number(commit)});
        ASSERT_TRUE(killed.killed) << killed.out.toStdString() << killed.errors.toStdString();
        ASSERT_TRUE(killed.out.contains(QStringLiteral("killed before commit %1:").arg(commit))) << killed.out.toStdString();

        const HelperRun rerun = runHelper(program.path(), database);
        ASSERT_EQ(rerun.exitCode, 0) << rerun.errors.toStdString();
        expectSameDatabase(stateOf(database), reference);
        EXPECT_EQ(test::validationErrors(database).toStdString(), std::string());
    }
}

} // namespace
