// A 20,000-member list exported as CSV through the report engine, beside the
// floor of that work: selecting the same rows and writing the same lines
// directly. The PDF export of the same list is timed too. Ends with
// "ratio report-csv: <engine / direct>".
//
// Then 5,000 of those members grouped by their 50 clubs (a heading per club,
// a count under each club and in all) to PDF through the engine, beside its
// floor: the same select, and the same texts drawn on A4 pages by QPainter
// into a PDF without the engine (no template, formulas, summaries or page
// model). Ends with "ratio report-grouped-pdf: <engine / direct>".

#include "BestTimeReporter.h"
#include "ScratchDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;

namespace {

constexpr int kMembers = 20000;
// The grouped report covers members 1 to kGrouped. Both kGroupedTemplate and the select in
// BM_DirectGroupedPdf spell the bound out as 5000, so a change here has to be made there too.
constexpr int kGrouped = 5000;
constexpr int kClubs = 50;
// Set by main just for the time the benchmarks run, and null before and after.
db::Connection *g_conn = nullptr;
// The temporary folder that holds the two templates and receives the exported files.
QString g_folder;

// The order of the detail objects and their heading values have to agree with the header and
// columns BM_DirectCsv writes, because main compares the two CSV files byte for byte.
const char *kTemplate = R"([report]
title = Member List
table = PLAYRAW p
from = PLAYRAW p
where = p.PLAYER_ID > 0
order = {Playraw.Player_ID}
[section Head]
type = pageheader
height = 24
[object Title]
kind = 1
field = 4
source = ReportTitle
width = 400
height = 20
font = Sans, 14, bold
[section Lines]
type = details
height = 12
[object PlayerID]
kind = 1
field = 1
source = {Playraw.Player_ID}
heading = Member
left = 0
width = 50
height = 12
[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
heading = Surname
left = 60
width = 120
height = 12
[object FirstName]
kind = 1
field = 1
source = {Playraw.First_Name}
heading = First Name
left = 190
width = 120
height = 12
[object Born]
kind = 1
field = 1
source = {Playraw.Date_Of_Birth}
heading = Born
left = 320
width = 80
height = 12
)";

// BM_DirectGroupedPdf repeats this layout by hand: the section heights 24, 16, 12, 14 and 14, the
// left edges and widths, and the fixed texts. An edit here without the same edit there makes the
// two PDFs different work.
const char *kGroupedTemplate = R"([report]
title = Members by Club
table = PLAYRAW p
table = CLUBS cl
from = PLAYRAW p join CLUBS cl on cl.CLUB_ID = p.CLUB_ID
where = p.PLAYER_ID between 1 and 5000
order = {Playraw.Surname}, {Playraw.Player_ID}
[group Club]
on = {Clubs.Name}
[section Head]
type = pageheader
height = 24
[object Title]
kind = 1
field = 4
source = ReportTitle
width = 400
height = 20
font = Sans, 14, bold
[section ClubHead]
type = groupheader
group = Club
height = 16
[object ClubName]
kind = 1
field = 5
source = Club
width = 300
height = 16
font = Sans, 10, bold
[section Lines]
type = details
height = 12
[object PlayerID]
kind = 1
field = 1
source = {Playraw.Player_ID}
left = 0
width = 50
height = 12
[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
left = 60
width = 120
height = 12
[object FirstName]
kind = 1
field = 1
source = {Playraw.First_Name}
left = 190
width = 120
height = 12
[object Born]
kind = 1
field = 1
source = {Playraw.Date_Of_Birth}
left = 320
width = 80
height = 12
[section ClubFoot]
type = groupfooter
group = Club
height = 14
[object ClubLabel]
kind = 2
text = Members of the club:
left = 190
width = 120
height = 14
[object ClubCount]
kind = 1
field = 3
source = count
left = 320
width = 80
height = 14
[section Foot]
type = reportfooter
height = 14
[object TotalLabel]
kind = 2
text = Members in all:
left = 190
width = 120
height = 14
[object TotalCount]
kind = 1
field = 3
source = count
left = 320
width = 80
height = 14
)";

void seed(db::Connection &conn)
{
    db::Transaction tr(conn);
    db::Query q(tr, QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, DATE_OF_BIRTH) "
                                   "values (:ID, :S, :F, :B)"));
    q.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        // Surnames repeat every 997 members (1 and 998 are both Surname1), which is why the
        // grouped order adds the id after the surname. Birth dates run from 1 January 1960, which
        // member 15000 gets, to 14,999 days later.
        q.setParams({i, QStringLiteral("Surname%1").arg(i % 997), QStringLiteral("Name%1").arg(i),
                     QDate(1960, 1, 1).addDays(i % 15000)});
        q.run();
    }
    db::Query club(tr, QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (:ID, :N)"));
    club.prepare();
    for (int c = 1; c <= kClubs; ++c) {
        // Padded to two digits so that the names sort as text in number order; without it "Club
        // 10" would come before "Club 2".
        club.setParams({c, QStringLiteral("Club %1").arg(c, 2, 10, QLatin1Char('0'))});
        club.run();
    }
    // Deals the first kGrouped members out evenly, 100 to a club: member 1 goes to club 2, member
    // 49 to club 50 and member 50 to club 1.
    db::Query member(tr, QStringLiteral("update PLAYRAW set CLUB_ID = mod(PLAYER_ID, :N) + 1 where PLAYER_ID <= :G"));
    member.setParams({kClubs, kGrouped});
    member.run();
    tr.commit();
}

// One export of a template of the folder through the engine, per iteration.
void engineExport(benchmark::State &state, const QString &templateName, report::ExportFormat format,
                  const QString &fileName, int rows)
{
    // Built once, outside the timed loop. The report itself is opened anew in each iteration, so
    // opening the template is part of the time measured.
    report::Application engine;
    for (auto _ : state) {
        auto r = engine.openReport(g_folder + u'/' + templateName);
        r->logOn(g_conn);
        r->exportOptions().formatType = format;
        r->exportOptions().diskFileName = g_folder + u'/' + fileName;
        r->exportReport();
    }
    // Only feeds the items-per-second figure; rows is the caller's count and isn't checked against
    // what was exported.
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ReportCsv(benchmark::State &state)
{
    engineExport(state, QStringLiteral("Members.rpt"), report::efCsv, QStringLiteral("engine.csv"), kMembers);
}
BENCHMARK(BM_ReportCsv)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The floor: the same select, the same lines, one file written whole.
void BM_DirectCsv(benchmark::State &state)
{
    for (auto _ : state) {
        db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("SELECT p.PLAYER_ID, p.SURNAME, p.FIRST_NAME, p.DATE_OF_BIRTH FROM PLAYRAW p "
                                       "WHERE p.PLAYER_ID > 0 ORDER BY p.PLAYER_ID"));
        // Encloses a value in quotes and doubles the quotes inside it, so that a value such as 5"
        // becomes "5""".
        const auto quote = [](const QString &s) {
            QString t = s;
            t.replace(u'"', QStringLiteral("\"\""));
            return u'"' + t + u'"';
        };
        QString out = QStringLiteral("\"Member\",\"Surname\",\"First Name\",\"Born\"\n");
        // Numbers and dates are quoted like texts. Member 1 gives
        // "1","Surname1","Name1","02/01/1960".
        for (q.open(); !q.eof(); q.next())
            out += quote(QString::number(q.asInt(0))) + u',' + quote(q.asString(1)) + u',' + quote(q.asString(2)) +
                   u',' + quote(q.asDate(3).toString(QStringLiteral("dd/MM/yyyy"))) + u'\n';
        tr.commit();
        // QSaveFile writes to a temporary file and puts it under its final name only on commit, so
        // without that call there would be no direct.csv for main to compare.
        QSaveFile f(g_folder + QStringLiteral("/direct.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(out.toUtf8());
        f.commit();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_DirectCsv)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ReportPdf(benchmark::State &state)
{
    engineExport(state, QStringLiteral("Members.rpt"), report::efPdf, QStringLiteral("members.pdf"), kMembers);
}
// Two repetitions are enough here, as this time is printed but enters no ratio.
BENCHMARK(BM_ReportPdf)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ReportGroupedPdf(benchmark::State &state)
{
    engineExport(state, QStringLiteral("Grouped.rpt"), report::efPdf, QStringLiteral("grouped.pdf"), kGrouped);
}
BENCHMARK(BM_ReportGroupedPdf)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The floor: the same select, and the same texts at the same places on A4
// pages (title at the top of each page, a club's heading, its members, its
// count; the count of all at the end), drawn straight into a PDF.
void BM_DirectGroupedPdf(benchmark::State &state)
{
    for (auto _ : state) {
        db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("SELECT cl.NAME, p.PLAYER_ID, p.SURNAME, p.FIRST_NAME, p.DATE_OF_BIRTH FROM "
                                       "PLAYRAW p join CLUBS cl on cl.CLUB_ID = p.CLUB_ID WHERE p.PLAYER_ID between 1 "
                                       "and 5000 ORDER BY cl.NAME, p.SURNAME, p.PLAYER_ID"));
        QPdfWriter writer(g_folder + QStringLiteral("/direct-grouped.pdf"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // Declared after the writer and so destroyed before it, at the end of each iteration. That
        // ends the painting and completes the PDF inside the timed loop.
        QPainter p(&writer);
        // Device dots per point. After the scaling one unit is 1/72 inch, the unit in which all
        // positions below are given.
        const qreal k = writer.logicalDpiX() / 72.0;
        p.scale(k, k);
        // The page margins were set to zero, so height() is the whole page. An A4 page is about
        // 842 units high, which puts bottom at about 814.
        const qreal margin = 28, bottom = writer.height() / k - margin;
        QFont title(QStringLiteral("Sans")), heading(QStringLiteral("Sans")), plain(QStringLiteral("Sans"));
        // Pixel sizes count in the painter's scaled units, so 14 here comes out as 14 points. A
        // point size would be scaled by k a second time.
        title.setPixelSize(14);
        title.setBold(true);
        heading.setPixelSize(10);
        heading.setBold(true);
        plain.setPixelSize(9);
        qreal y = 0;
        // Draws at the current y, captured by reference, without moving it; the caller adds the
        // row height afterwards. The text is inset by 2 units on either side, so a width of 50
        // leaves 46.
        const auto text = [&](qreal left, qreal width, qreal height, const QString &s) {
            p.drawText(QRectF(margin + left + 2, y, width - 4, height), Qt::AlignLeft | Qt::AlignVCenter, s);
        };
        // Makes sure that height units are free below y, starting a page with its title if not.
        // With bottom at 814, a 12-unit row at y = 804 would end at 816 and moves to the next
        // page. A new page leaves the title font set and y at 28 + 24 = 52, so callers choose
        // their font after this call and not before.
        const auto room = [&](qreal height) {
            if (y > 0 && y + height <= bottom)
                return;
            // y is 0 only before the first page is begun. The writer already has that page, and
            // newPage() here would leave an empty one in front.
            if (y > 0)
                writer.newPage();
            y = margin;
            p.setFont(title);
            text(0, 400, 20, QStringLiteral("Members by Club"));
            y += 24;
        };
        QString club;
        int inClub = 0, all = 0;
        // Prints inClub as it stands, so it has to run before the count is reset for the next
        // club.
        const auto clubFoot = [&] {
            room(14);
            p.setFont(plain);
            text(190, 120, 14, QStringLiteral("Members of the club:"));
            text(320, 80, 14, QString::number(inClub));
            y += 14;
        };
        for (q.open(); !q.eof(); q.next()) {
            const QString name = q.asString(0);
            // The rows arrive sorted by club name, so a changed name marks a new group. The test
            // on all opens the first group even if its name were empty and thus equal to the
            // initial club.
            if (name != club || all == 0) {
                // Nothing precedes the first club, so there is no count to close.
                if (all > 0)
                    clubFoot();
                club = name;
                inClub = 0;
                room(16);
                p.setFont(heading);
                text(0, 300, 16, club);
                y += 16;
            }
            room(12);
            p.setFont(plain);
            text(0, 50, 12, QString::number(q.asInt(1)));
            text(60, 120, 12, q.asString(2));
            text(190, 120, 12, q.asString(3));
            text(320, 80, 12, q.asDate(4).toString(QStringLiteral("dd/MM/yyyy")));
            y += 12;
            ++inClub;
            ++all;
        }
        tr.commit();
        // The loop writes a club's count only when the next club begins, which leaves the last
        // club to be closed here.
        clubFoot();
        room(14);
        text(190, 120, 14, QStringLiteral("Members in all:"));
        text(320, 80, 14, QString::number(all));
    }
    state.SetItemsProcessed(state.iterations() * kGrouped);
}
BENCHMARK(BM_DirectGroupedPdf)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QGuiApplication, which picks its platform plugin when constructed. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared outside the try block so that it outlives the connection: the database in it is
    // closed before the folder is removed.
    QTemporaryDir dir;
    g_folder = dir.path();
    try {
        const QString path = bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
        if (path.isEmpty())
            return 1;
        db::Connection conn;
        conn.open({path, QStringLiteral("SYSDBA"), {}, {}, 15});
        seed(conn);
        QFile t(dir.filePath(QStringLiteral("Members.rpt")));
        t.open(QIODevice::WriteOnly);
        t.write(kTemplate);
        t.close();
        QFile g(dir.filePath(QStringLiteral("Grouped.rpt")));
        g.open(QIODevice::WriteOnly);
        g.write(kGroupedTemplate);
        g.close();
        // conn lives only in this block, so the pointer is cleared again once the rounds are done.
        g_conn = &conn;
        bench::BestTimeReporter reporter;
        pennant::bench::RunInRounds(&reporter);
        g_conn = nullptr;
        QFile engineCsv(dir.filePath(QStringLiteral("engine.csv"))), directCsv(dir.filePath(QStringLiteral("direct.csv")));
        engineCsv.open(QIODevice::ReadOnly);
        directCsv.open(QIODevice::ReadOnly);
        // Compares the files left by the last export of each kind, to show that engine and floor
        // produced the same output. A difference changes the printed line but not the exit code.
        const bool same = engineCsv.readAll() == directCsv.readAll();
        // The keys are the benchmark function names, so renaming a function means changing its key
        // here. The values are seconds.
        const double engine = reporter.best["BM_ReportCsv"];
        const double direct = reporter.best["BM_DirectCsv"];
        const double pdf = reporter.best["BM_ReportPdf"];
        std::printf("report engine, CSV:   %.1f ms for %d members\n", engine * 1000, kMembers);
        std::printf("direct select + CSV:  %.1f ms for %d members (%s)\n", direct * 1000, kMembers,
                    same ? "the same file" : "FILES DIFFER");
        std::printf("report engine, PDF:   %.1f ms for %d members\n", pdf * 1000, kMembers);
        const double grouped = reporter.best["BM_ReportGroupedPdf"];
        const double groupedFloor = reporter.best["BM_DirectGroupedPdf"];
        std::printf("report engine, grouped PDF: %.1f ms for %d members in %d clubs\n", grouped * 1000, kGrouped,
                    kClubs);
        std::printf("direct select + QPainter:   %.1f ms for the same texts\n", groupedFloor * 1000);
        if (direct > 0)
            std::printf("ratio report-csv: %.2f\n", engine / direct);
        if (groupedFloor > 0)
            std::printf("ratio report-grouped-pdf: %.2f\n", grouped / groupedFloor);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
