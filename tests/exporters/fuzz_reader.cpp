// libFuzzer target over the game-file reader of both revisions. Whatever the
// bytes, reading ends in a document or a GameFileError; a document that was read
// is written again, read again and written to the same bytes, and replayed into
// every export without failing.
#include "ExportFiles.h"
#include "GameFileIO.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::exporters;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (GameRevision revision : {GameRevision::Current, GameRevision::Older}) {
        CCourthistDoc doc(revision);
        try {
            ReadGame({data, size}, doc, {});
        } catch (const GameFileError &) {
            continue;
        }
        const auto written = WriteGame(doc);
        CCourthistDoc again(revision);
        try {
            ReadGame(written, again, {});
        } catch (const GameFileError &) {
            std::abort(); // what the writer writes must read
        }
        if (WriteGame(again) != written)
            std::abort();
        const Notifier ignore = [](const std::string &) {};
        BoxScoreText(doc, ignore);
        ReducedBoxScoreText(doc, ignore);
        HistoryText(doc);
    }
    return 0;
}
