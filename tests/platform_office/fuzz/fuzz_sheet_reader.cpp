// libFuzzer entry: any bytes through the spreadsheet reader. The first byte
// picks how the rest is read: as comma-separated text in memory, or written to
// a file read as ".csv", ".xls" or ".xlsx". A refusal is a SheetError naming
// the file; anything else (a crash, a sanitizer report, an exception) is a
// finding.

#include "platform/office/SheetReader.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

using namespace pennant::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    SheetRows rows;
    SheetError error;
    const int how = data[0] % 4;
    if (how == 0) {
        if (!ParseCsv(bytes, QStringLiteral("fuzz.csv"), &rows, &error) && (!error || !rows.isEmpty()))
            std::abort();
        return 0;
    }
    static const char *const suffixes[] = {"", "csv", "xls", "xlsx"};
    const QString path = QDir::temp().filePath(QStringLiteral("fuzz-sheet-%1.%2").arg(::getpid()).arg(QLatin1String(suffixes[how])));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    const bool ok = ReadSheet(path, &rows, &error);
    QFile::remove(path);
    if (!ok && (!error || error.file != path || !rows.isEmpty()))
        std::abort();
    return 0;
}
