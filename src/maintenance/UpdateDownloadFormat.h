#pragma once

// The texts and small rules of the program update download: the manifest and update-list lines,
// manifest dates, the client FILES section, the size summary and the progress lines.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/sys/MessageText.h"

namespace pennant::maintenance {

// One line of "manifest.txt": action, file name, date, archive and language, separated by commas
// and not trimmed. Only the first two characters of the language count.
struct ManifestLine
{
    QString action;
    QString fileName;
    QString date;
    QString archive;
    QString language;
};

// Nothing when the line has fewer than four fields.
std::optional<ManifestLine> splitManifestLine(const QString &line);

// "dd/mm/yyyy" (one or two digits for day and month, four for the year), optionally followed by a
// time "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz" and "AM"/"PM"; local time, midnight when no time is
// given. Nothing when the text is not such a date.
std::optional<QDateTime> parseManifestDate(const QString &text);

// True when the manifest date is strictly later than the file's last-write time (both local).
bool isNewerThanFile(const QDateTime &manifestDate, const QString &path);

// One line of "updatelist.txt": action, file name, archive, "Update" and the two-character language
// (two blanks when there is none), joined by commas and ended by CR LF.
struct UpdateListLine
{
    QString action;
    QString fileName;
    QString archive;
    QString language; // two characters, blanks when none
};

QString formatUpdateListLine(const UpdateListLine &line);
// Reads a line back. The file name may itself hold commas (a client file's path): the action is the
// first field and archive, "Update" and language the last three. Nothing for a line that is not one.
std::optional<UpdateListLine> parseUpdateListLine(const QString &line);

// Below 1,000,000 bytes: kilobytes with one decimal ("976.6 KB"); else megabytes with two ("0.95 MB").
QString formatTotalSize(qint64 bytes);

// The question asked when updates were found (the channel word is "current release" or
// "development code"); the total size is told only when given (downloads from the Internet).
QString updatesFoundQuestion(const QString &channel, int count, std::optional<qint64> totalSize);

// The lines between the first line containing "<### " + section (without regard to case) and the
// next line containing "###>", each ending with a line feed; empty when either is missing.
QString configSection(const QString &text, const QString &section);

// The client file a manifest name maps to: the last section line that begins with the name (without
// regard to case) gives the program folder followed by the text after its first ":". Nothing when
// no line maps the name.
std::optional<QString> mapClientFile(const QStringList &sectionLines, const QString &manifestName,
                                     const QString &programFolder);

// Whether an "A" file is the running program's own executable or its interface-language file,
// whose archive is handed over to the updater instead of being unpacked.
bool isHandedOverFile(const QString &fileName, const QString &interfaceLanguage, const QString &executableName);

// "Download rate: ... kb/sec (... kb of ... kb copied)" and
// "Estimated time left this file: ....File: n of m"; numbers with two decimals and thousands separators.
QString downloadRateLine(double bytesPerSecond, qint64 received, qint64 total);
QString timeLeftLine(double secondsLeft, int fileNumber, int fileCount);

// The folder a drive letter (or, where there are no drive letters, a mount folder) names, without a
// trailing delimiter: "D" and "D:" give "D:", "/media/cdrom/" gives "/media/cdrom".
QString driveRoot(const QString &drive);
// The update folder of a release channel on a drive (version 0: current release, else development code).
QString driveSourceFolder(const QString &drive, int upgradeVersion);

// Text from outside: UTF-8 when it reads as UTF-8, else Windows-1252
// (the program's one decoder, DecodeText).
QString decodeText(const QByteArray &bytes);

using sys::fillPlaces;

} // namespace pennant::maintenance
