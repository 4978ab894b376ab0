// Members from a spreadsheet: a CSV file of 5,000 new members (names, date of
// birth, suburb, postal code, e-mail) read, checked and imported as the
// importer window runs it, in one transaction with a savepoint per member row
// (member, details, club and season rows, the action log row), against the
// floor of that work: the very rows the import wrote, read back once, inserted
// again member by member, each member's rows under a savepoint as the import
// takes it, through one prepared statement per table in one transaction. What
// the floor leaves out is the program's own work: reading the file, the field
// list, the duplicate look-up of each name, the keys drawn and the club and
// season procedure's reads (the import is run once, the floor three times).
// Between runs the new members are removed with the timing paused. Ends with
// "ratio member-import: <import / floor>".

#include "../BenchMain.h"

#include <core/MaindataModule.h>
#include <import/MemberImport.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/office/SheetReader.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 5000;
constexpr int kSeason = 901;
const char *const kTables[] = {"PLAYRAW", "PLAYERDETAILS", "MEMBERCLUBS", "MEMBERSEASONS", "MEMACTIONS"};

Connection *g_conn = nullptr;
std::unique_ptr<TMaindataModule> g_module;
QString g_file;
int g_firstNewId = 0;

// One table's rows as the import wrote them: its insert and the values, by member.
struct TableRows
{
    QString insert;
    QHash<int, QList<QVariantList>> rows;
};
QList<TableRows> g_written;
QList<int> g_members; // the members written, in the order of their keys

QByteArray memberFile()
{
    // The columns of the member field list: first name, middle name, surname,
    // title, gender, preferred name, date of birth, address 1 and 2, suburb,
    // state, postal code, country, phone, work phone, mobile, e-mail.
    QByteArray out = "First Name,Middle Name,Surname,Title,Gender,Preferred Name,Date of Birth,Address 1,Address 2,"
                     "Suburb,State,Post Code,Country,Phone,Work Phone,Mobile,Email\n";
    for (int i = 1; i <= kMembers; ++i)
        out += QStringLiteral("First%1,,Surname%1,,%2,,%3/%4/19%5,%1 Long Road,,Kew,VIC,3101,,0390001%6,,,"
                              "m%1@club.example\n")
                   .arg(i)
                   .arg(i % 2 ? "M" : "F")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(60 + i % 40)
                   .arg(i % 1000, 3, 10, QLatin1Char('0'))
                   .toUtf8();
    return out;
}

void exec(Connection &conn, const QString &sql, const QVariantList &params = {})
{
    Transaction tr(conn);
    Query q(tr, sql);
    q.setParams(params);
    q.execute();
    tr.commit();
}

void removeNewMembers()
{
    Transaction tr(*g_conn);
    for (const char *table : {"MEMACTIONS", "MEMBERSEASONS", "MEMBERCLUBS", "PLAYERDETAILS", "PLAYRAW"}) {
        Query q(tr, QStringLiteral("delete from %1 where PLAYER_ID >= ?").arg(QLatin1String(table)));
        q.setParams({g_firstNewId});
        q.execute();
    }
    tr.commit();
}

MemberImportOutcome importFile()
{
    office::SheetRows sheet;
    office::SheetError error;
    if (!office::ReadSheet(g_file, &sheet, &error))
        throw std::runtime_error(error.text().toStdString());
    QList<ImportField> fields;
    {
        Transaction tr(*g_conn);
        fields = LoadImportFields(tr, 1, QStringLiteral("EN"));
        tr.commit();
    }
    const ImportColumnCheck check = CheckImportColumns(SheetImportKind::Members, SheetColumnCount(sheet), int(fields.size()));
    MemberImportSettings settings;
    settings.DefaultSeason = kSeason;
    settings.DefaultStatus = 0;
    settings.UserId = QStringLiteral("bench");
    return RunMemberImport(*g_conn, g_file, ImportDataRows(sheet, check.Columns), fields, settings, {});
}

// After one import: every row it wrote, with the insert that writes it again.
void keepWrittenRows()
{
    Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
    for (const char *table : kTables) {
        QStringList columns;
        {
            Query q(tr, "select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on "
                        "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ? and "
                        "f.RDB$COMPUTED_BLR is null order by rf.RDB$FIELD_POSITION");
            q.setParams({QString::fromLatin1(table)});
            for (q.open(); !q.eof(); q.next())
                columns << q.asString(0);
        }
        TableRows written;
        written.insert = QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(QLatin1String(table), columns.join(','), QStringList(columns.size(), "?").join(','));
        Query rows(tr, QStringLiteral("select %1 from %2 where PLAYER_ID >= ?").arg(columns.join(','), QLatin1String(table)));
        rows.setParams({g_firstNewId});
        const int memberColumn = int(columns.indexOf(QStringLiteral("PLAYER_ID")));
        for (rows.open(); !rows.eof(); rows.next()) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i)
                values << rows.asVariant(i);
            const int member = values.at(memberColumn).toInt();
            if (QLatin1String(table) == QLatin1String("PLAYRAW"))
                g_members << member;
            written.rows[member] << values;
        }
        g_written << written;
    }
}

void enterData(Connection &conn)
{
    // The member keys and the action log's counter are taken through the data module, as in the program.
    g_module = std::make_unique<TMaindataModule>();
    g_module->MainFIBDatabase.open({conn.database(), "SYSDBA", {}, {}, 15});
    g_conn = &g_module->MainFIBDatabase;
    exec(conn, "insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (?, '2031', 1)", {kSeason});
    Transaction tr(conn);
    Query top(tr, "select coalesce(max(PLAYER_ID), 0) + 1 from PLAYRAW");
    top.open();
    g_firstNewId = top.asInt(0);
    tr.commit();
}

// Runs first: the rows its first run writes are the floor's.
void BM_MemberImport(benchmark::State &state)
{
    for (auto _ : state) {
        const MemberImportOutcome outcome = importFile();
        state.PauseTiming();
        if (outcome.Failed || outcome.LastRow != kMembers)
            state.SkipWithError("the import did not add every member");
        else if (g_written.isEmpty())
            keepWrittenRows();
        removeNewMembers();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_Floor(benchmark::State &state)
{
    if (g_written.isEmpty()) {
        state.SkipWithError("the import wrote nothing to compare with");
        return;
    }
    for (auto _ : state) {
        Transaction tr(*g_conn);
        Query savepoint(tr, "SAVEPOINT MEMBER_IMPORT_ROW");
        std::vector<std::unique_ptr<Query>> inserts;
        for (const TableRows &table : g_written) {
            inserts.push_back(std::make_unique<Query>(tr, table.insert));
            inserts.back()->prepare();
        }
        for (const int member : std::as_const(g_members)) {
            savepoint.execute();
            for (qsizetype t = 0; t < g_written.size(); ++t) {
                for (const QVariantList &row : g_written.at(t).rows.value(member)) {
                    inserts[t]->setParams(row);
                    inserts[t]->run();
                }
            }
        }
        tr.commit();
        state.PauseTiming();
        removeNewMembers();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

} // namespace

BENCHMARK(BM_MemberImport)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QTemporaryDir files;
    g_file = files.filePath("members.csv");
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(memberFile());
    f.close();
    Connection *scratch = nullptr;
    const int code = bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), scratch, [](Connection &conn) { enterData(conn); },
        [](bench::BestTimeReporter &times) {
            const double path = times.best["BM_MemberImport"], floor = times.best["BM_Floor"];
            std::printf("import of %d new members from CSV: %.1f ms; the same rows inserted, prepared, one "
                        "transaction: %.1f ms\n",
                        kMembers, path * 1000, floor * 1000);
            if (floor > 0)
                std::printf("ratio member-import: %.2f\n", path / floor);
        });
    g_conn = nullptr;
    g_module.reset();
    return code;
}
