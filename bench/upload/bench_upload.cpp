// The competition upload's generation against the floor of its work, in one
// process on one database: a real 20-team soccer season (every round played,
// the ladder rebuilt) on profile 1, whose upload items are the shipped query
// items and the ladder item.
//
//   BM_Generate  CreateAttachment: the items read, each query exported as a
//                section file and appended to the list file, one "Ladder"
//                section per ladder design, the list file zipped, the
//                generation date written.
//   BM_Floor     the same selects in one read-only transaction, every row
//                written as a line of TAB-separated values to one file, and
//                that file zipped.
//
// Prints both times and "ratio upload-generate: <generate / floor>".

#include "BenchMain.h"
#include "SeasonData.h"

#include <core/GlobalState.h>
#include <ladders/LadderSQL.h>
#include <ladders/StatsModule.h>
#include <platform/archive/Zip.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/settings/SettingsStore.h>
#include <sync/CompetitionUpload.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;

namespace {

constexpr int kComp = 1;
constexpr int kProfile = 1;
db::Connection *g_conn = nullptr;
QString g_folder; // the export folder, ending in '/'
int g_teams = 0, g_matches = 0;

class SilentSink : public sync::UploaderStatusSink {
public:
    void AddStatusLine(bool, bool, const QString &, int) override {}
};

void enterSeason(db::Connection &conn)
{
    const testing::Season season =
        testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
    g_teams = season.teamIds.size();
    g_matches = season.matches.size();
    testing::enterSeason(conn, season, kComp);
    {
        db::Transaction tr(conn);
        for (const char *sql :
             {"update COMP set PROFILEID=1, UPLOADTOWEB='T', IS_LADDER_PRINTED='T', START_DATE='2014-08-16' where COMP_ID=1",
              "update TEAMS set COMP_ID=1, RECSTATUS=1",
              // The shipped query items and the ladder item.
              "delete from KBYUPLOADER where PROFILEID=1 and COMPONENTTYPE='R' and CODEID<>12"}) {
            db::Query q(tr, QString::fromLatin1(sql));
            q.execute();
        }
        tr.commit();
    }
    TStatsModule stats(conn);
    stats.RebuildLadderRounds(kComp, season.rounds, -1);
}

void BM_Generate(benchmark::State &state)
{
    SilentSink sink;
    for (auto _ : state) {
        sync::UploadRunState run;
        run.AutoRun = true;
        const sync::GenerationResult result = sync::CreateAttachment(*g_conn, sink, kProfile, run);
        if (!result.Succeeded)
            state.SkipWithError(qPrintable(result.Message));
    }
}

// The selects of the items, as the generation runs them.
QStringList itemSelects(db::Transaction &tr)
{
    QStringList selects;
    db::Query items(tr, "select CODEID, SQLTEXT from KBYUPLOADER where PROFILEID=1 and IS_ACTIVE='T' order by CODEID");
    for (items.open(); !items.eof(); items.next()) {
        if (items.asInt(0) != sync::LadderItemCode) {
            selects << items.asString(1);
            continue;
        }
        db::Query ladders(tr, "select distinct LADDER_ID from COMP where PROFILEID=1 and LADDER_ID is not null and "
                              "RECSTATUS=1 order by LADDER_ID");
        for (ladders.open(); !ladders.eof(); ladders.next()) {
            QStringList lines;
            BuildLadderSQL(tr, ladders.asInt(0), lines, true, kProfile);
            selects << lines.join(QLatin1Char('\n'));
        }
    }
    return selects;
}

void floor()
{
    QByteArray text;
    {
        db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
        for (const QString &sql : itemSelects(tr)) {
            db::Query q(tr, sql);
            for (q.open(); !q.eof(); q.next()) {
                QStringList values;
                for (int c = 0; c < q.fieldCount(); ++c)
                    values << q.asString(c);
                text += values.join(QLatin1Char('\t')).toUtf8() + "\r\n";
            }
            text += "\r\n";
        }
        tr.commit();
    }
    const QString list = g_folder + QStringLiteral("floor.txt");
    QSaveFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error("cannot write the floor's list file");
    archive::ZipWriter zip;
    archive::ZipError error;
    if (!zip.create(g_folder + QStringLiteral("floor.zip"), &error) || !zip.addFile("floor.txt", list, &error) ||
        !zip.commit(&error))
        throw std::runtime_error(error.text().toStdString());
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state)
        floor();
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Generate)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Settings the generation writes go to a scratch folder; its files to another.
    QTemporaryDir settingsDir, exportDir;
    settings::setMachineFolder(settingsDir.filePath(QStringLiteral("machine")));
    settings::setUserFolder(settingsDir.filePath(QStringLiteral("user")));
    g_folder = exportDir.path() + QLatin1Char('/');
    Globals().ExportFolder = g_folder;
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterSeason, [](bench::BestTimeReporter &c) {
            const double generate = c.best["BM_Generate"], floorTime = c.best["BM_Floor"];
            std::printf("generation of the upload of a %d-team season (%d matches): %.2f ms\n", g_teams, g_matches,
                        generate * 1000);
            std::printf("the same selects written as TAB lines and zipped: %.2f ms\n", floorTime * 1000);
            std::printf("ratio upload-generate: %.2f\n", floorTime > 0 ? generate / floorTime : 0.0);
        });
}
