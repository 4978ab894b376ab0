/*
 * Runs the postcode import on rows held in memory and checks it from three sides: the outcome
 * returned, the POSTCODE rows in the database, and the log written through the hooks. The fixture
 * turns log lines into number|name strings, the same shape the queries build, so log and table
 * compare directly. Both runs in the test share one log and one table, so the last check covers
 * the first run's rows too.
 */
#include "MemberFixture.h"

#include "import/PostcodeImport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pennant::testing {

class PostcodeImportTest : public MemberTest
{
protected:
    PostcodeImportOutcome run(const office::SheetRows &data)
    {
        PostcodeImportHooks hooks;
        hooks.LogFile = logDir.filePath("PostcodeImportLog.txt");
        hooks.Progress = [this](const QString &text) { progress << text; };
        return RunPostcodeImport(conn(), "/data/postcodes.csv", data, hooks);
    }
    // The keys the log says were stored, in order.
    QStringList loggedKeys()
    {
        QFile f(logDir.filePath("PostcodeImportLog.txt"));
        f.open(QIODevice::ReadOnly);
        QStringList keys;
        // The name group is greedy, so a name may itself hold " - ". A line ending in ", 7 - Kew
        // successfully added" becomes 7|Kew.
        const QRegularExpression added(QStringLiteral(", (\\d+) - (.*) successfully added"));
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
            const QRegularExpressionMatch m = added.match(line);
            if (m.hasMatch())
                keys << m.captured(1) + '|' + m.captured(2);
        }
        return keys;
    }

    QTemporaryDir logDir;
    QStringList progress;
};

TEST_F(PostcodeImportTest, EveryRowAddedAndLoggedWithItsKey)
{
    const office::SheetRows data = {
        {"Kew", "3101", "VIC", "Inner East", "KEW"},
        {"Ryde", "2112", "NSW", "North", ""},
        {"A suburb whose name is far too long for the column", "123456789012345678", "WA", "", "ABCDEFGHIJKLM"},
    };
    PostcodeImportOutcome outcome = run(data);
    EXPECT_EQ(outcome.Added, 3);
    EXPECT_FALSE(outcome.Stopped);
    const QStringList stored = column("select NO_||'|'||NAME from POSTCODE order by NO_");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(loggedKeys(), stored);
    // Long values are cut, not refused: 18 digits become 15 and a 13-letter abbreviation 10. The
    // empty region comes back as empty text rather than "-", so it is not stored as null.
    EXPECT_EQ(column("select POSTCODE||'|'||STATE||'|'||coalesce(REGION,'-')||'|'||ABBREV from POSTCODE order by NO_").value(2),
              "123456789012345|WA||ABCDEFGHIJ");
    EXPECT_EQ(progress.first(), "Importing record 1 Kew");
    EXPECT_EQ(progress.last(), "Import complete");

    // The same file again: three more, nothing matched; the log gives the new keys.
    outcome = run(data);
    EXPECT_EQ(outcome.Added, 3);
    const QStringList all = column("select NO_||'|'||NAME from POSTCODE order by NO_");
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(loggedKeys(), all);
}

} // namespace pennant::testing
