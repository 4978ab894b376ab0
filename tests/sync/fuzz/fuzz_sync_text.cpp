// libFuzzer entry: any bytes as a reply of the online service and as a
// downloaded change file. Reading values and taking sections out may refuse a
// file (SyncFileRefused); anything else (a crash, a sanitizer report, another
// exception) is a finding. A section taken out leaves the file shorter by its
// lines and markers.

#include "sync/SyncText.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::sync;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = ReplyLines(text);
    for (const char *key : {"Auth", "DuplicateURL", "Message", "CurrentSeasonID", "NewSyncNum"})
        for (char kind : {'I', 'R', 'L', 'S'})
            (void)ReadReplyValue(lines, QString::fromLatin1(key), QLatin1Char(kind));
    (void)IsSyncReply(text);
    (void)ReplyHasChanges(text);
    for (const QString &line : lines)
        (void)FormatColumns(line);

    QStringList file = lines;
    const qsizetype before = file.size();
    const QStringList section = ExtractSection(file, QStringLiteral("Members"));
    if (!section.isEmpty() && file.size() > before - section.size() - 2)
        std::abort();
    try {
        (void)PlanSyncFile(lines, {{1, QStringLiteral("Members")}, {2, QStringLiteral("Clubs")},
                                   {16, QStringLiteral("Competitors")}});
    } catch (const SyncFileRefused &) {
    }
    return 0;
}
