// libFuzzer target over the federation's game-file and roster readers.
// Whatever the bytes: the game reader ends in a game or a TavrixFileError
// with a message and a line inside the file; a game that was read has the
// period points its extra periods ask for and team B's playing numbers as
// number texts; written again from what was read it reads back to the same
// results and line-ups (also the input's own lines given a genuine
// trailer, so that the sections are reached). The roster reader never throws, and every player it
// keeps comes from a line of its team's section.
#include "import/TavrixGameFile.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::import;

namespace {

TavrixExportRow exportRow(const TavrixStatLine &line)
{
    TavrixExportRow row;
    row.identifier = QString::number(line.identifier);
    row.playNo = line.playNo;
    for (int column : TavrixStatColumns)
        row.stats.insert(column, line.stats.value(column));
    return row;
}

double points(const QList<TavrixStatLine> &lines)
{
    double sum = 0;
    for (const TavrixStatLine &l : lines)
        sum += l.stats.value(21);
    return sum;
}

void readGame(const QByteArray &bytes)
{
    const qsizetype lineCount = SplitGameFileLines(bytes).size();
    try {
        const TavrixGame g = ReadTavrixGameFile(bytes);
        const bool periodsRead = g.extraPeriods >= 0 && g.extraPeriods <= 4;
        if (g.scoreA != -999 && g.scoreB != -999 && TavrixResultsProblem(g).isEmpty() != periodsRead)
            std::abort();
        if (g.periodPoints.size() != (periodsRead ? 4 + g.extraPeriods : 0))
            std::abort();
        for (const TavrixStatLine &l : g.teamBLines) {
            int n = 0;
            if (!ReadWholeNumber(l.playNo, n))
                std::abort();
        }
        if (periodsRead && g.extraPeriods < 4) {
            TavrixExportGame e;
            e.teamAId = g.teamA;
            e.teamBId = g.teamB;
            e.scoreA = g.scoreA;
            e.scoreB = g.scoreB;
            e.extraPeriods = g.extraPeriods;
            for (int p = 0; p < g.periodPoints.size(); ++p) {
                e.periodPointsA.insert(p + 1, g.periodPoints.at(p)[0]);
                e.periodPointsB.insert(p + 1, g.periodPoints.at(p)[1]);
            }
            e.attendance = g.attendance;
            for (const TavrixStatLine &l : g.teamALines)
                e.rowsA << exportRow(l);
            for (const TavrixStatLine &l : g.teamBLines)
                e.rowsB << exportRow(l);
            const TavrixGame back = ReadTavrixGameFile(WriteTavrixGameFile(e));
            if (back.scoreA != g.scoreA || back.scoreB != g.scoreB || back.extraPeriods != g.extraPeriods ||
                back.periodPoints != g.periodPoints || back.attendance != g.attendance ||
                back.teamA != g.teamA || back.teamB != g.teamB || back.teamALines.size() != g.teamALines.size() ||
                back.teamBLines.size() != g.teamBLines.size() || points(back.teamALines) != points(g.teamALines) ||
                points(back.teamBLines) != points(g.teamBLines))
                std::abort();
        }
    } catch (const TavrixFileError &e) {
        if (e.message().isEmpty() || e.line() < 0 || e.line() > lineCount)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineCount = SplitGameFileLines(bytes).size();
    readGame(bytes);
    // The same lines with a genuine trailer, so that the sections are read.
    const QList<QByteArray> lines = SplitGameFileLines(bytes);
    readGame(JoinGameFileLines(lines) + GameFileChecksum(lines).toLatin1());

    const TavrixRoster r = ReadTavrixRoster(bytes);
    for (const TavrixRosterTeam &t : r.teams) {
        if (t.name.size() > 50)
            std::abort();
        for (const TavrixRosterPlayer &p : t.players)
            if (p.line <= t.headerLine + 2 || p.line > lineCount)
                std::abort();
    }
    return 0;
}
