/*
 * Turns the update's text formats into values and back, and builds the wording shown to the user.
 * A manifest line is split into fields, its date text can then be parsed, and the result compared
 * with a file's last-write time. Update-list lines are written and read by a matching pair of
 * functions. Client file mapping takes two steps: configSection returns one block of text, which
 * has to be split into lines before mapClientFile can search it. The functions keep no state
 * between calls, and malformed input gives an empty result instead of an exception.
 */
#include "maintenance/UpdateDownloadFormat.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include "core/TextDecoding.h"

#include <cmath>

namespace pennant::maintenance {

std::optional<ManifestLine> splitManifestLine(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < 4)
        return std::nullopt;
    // Fields after the fifth are ignored, and a missing fifth field leaves the language empty. A
    // comma inside a file name would shift every later field.
    ManifestLine m{f[0], f[1], f[2], f[3], f.size() > 4 ? f[4].left(2) : QString()};
    return m;
}

std::optional<QDateTime> parseManifestDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        int hour = m.captured(4).toInt();
        const QString half = m.captured(8).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            // The remainder sends 12 to 0 before the half day is added: 12 AM becomes 0, 12 PM
            // becomes 12 and 1 PM becomes 13. Without AM or PM the hour is taken as a 24-hour
            // value.
            hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
        }
        // The fraction is padded on the right because its digits are decimals: ".5" becomes "500",
        // which is 500 ms, not 5. Missing seconds and fractions count as zero. The pattern checks
        // only digit counts, so a time like 25:00 is rejected by the validity test below.
        time = QTime(hour, m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).leftJustified(3, u'0').toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time, Qt::LocalTime);
}

bool isNewerThanFile(const QDateTime &manifestDate, const QString &path)
{
    return manifestDate > QFileInfo(path).lastModified();
}

QString formatUpdateListLine(const UpdateListLine &line)
{
    // The padding also truncates, so the language field is exactly two characters wide.
    return QStringList{line.action, line.fileName, line.archive, QStringLiteral("Update"), line.language.leftJustified(2, u' ', true)}
               .join(QLatin1Char(','))
        + QLatin1String("\r\n");
}

std::optional<UpdateListLine> parseUpdateListLine(const QString &text)
{
    QString line = text;
    // Only line ends are removed; trimming blanks as well would lose the two blanks that stand for
    // no language.
    while (line.endsWith(u'\r') || line.endsWith(u'\n'))
        line.chop(1);
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < 5 || f.at(f.size() - 2) != QLatin1String("Update"))
        return std::nullopt;
    UpdateListLine u;
    u.action = f.first();
    // Counted from both ends: "A,x,y.txt,z.zip,Update,EN" has six fields, so two are rejoined as
    // "x,y.txt" and the archive is field 3.
    u.fileName = f.mid(1, f.size() - 4).join(QLatin1Char(','));
    u.archive = f.at(f.size() - 3);
    u.language = f.last().left(2);
    return u;
}

QString formatTotalSize(qint64 bytes)
{
    if (bytes < 1000000)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QLatin1String(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 2) + QLatin1String(" MB");
}


QString updatesFoundQuestion(const QString &channel, int count, std::optional<qint64> totalSize)
{
    QString s;
    if (count == 1)
        s = fillPlaces(QStringLiteral("%s updates found. 1 file needs updating."), {channel}) + u'\n';
    else
        s = channel + u' ' + QStringLiteral("Updates found:") + QStringLiteral(". ") + QString::number(count) + u' '
            + QStringLiteral("files need updating") + u'.' + u'\n';
    if (totalSize)
        s += QStringLiteral("The total file size is") + u' ' + formatTotalSize(*totalSize);
    // When no size is given, this line feed leaves a blank line before the question.
    s += u'\n' + QStringLiteral("Do you want to upgrade now?");
    return s;
}

QString configSection(const QString &text, const QString &section)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    const QString start = QStringLiteral("<### ") + section.toUpper();
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).toUpper().contains(start)) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return {};
    // The search starts after the opening line, so an end mark on that line itself does not count.
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String("###>"))) {
            QString out;
            for (qsizetype j = first + 1; j < i; ++j)
                out += lines.at(j) + u'\n';
            return out;
        }
    }
    return {};
}

std::optional<QString> mapClientFile(const QStringList &sectionLines, const QString &manifestName, const QString &programFolder)
{
    const QString *hit = nullptr;
    // There is no break, so a later matching line overrides an earlier one.
    for (const QString &line : sectionLines)
        if (line.startsWith(manifestName, Qt::CaseInsensitive))
            hit = &line;
    if (!hit)
        return std::nullopt;
    // No delimiter is inserted, so the program folder must end with one. In a line without a
    // colon, indexOf gives -1 and the whole line is appended.
    return programFolder + hit->mid(hit->indexOf(u':') + 1);
}

bool isHandedOverFile(const QString &fileName, const QString &interfaceLanguage, const QString &executableName)
{
    const QString lower = fileName.toLower();
    if (lower.contains(QLatin1String("pennantib.exe")))
        return true;
    // An empty language must be excluded, since "pennantib." alone would also match names such as
    // "pennantib.ini".
    if (!interfaceLanguage.isEmpty() && lower.contains(QLatin1String("pennantib.") + interfaceLanguage.toLower()))
        return true;
    return !executableName.isEmpty() && QFileInfo(fileName).fileName().compare(executableName, Qt::CaseInsensitive) == 0;
}

namespace {

QString twoDecimals(double value)
{
    // The fixed locale keeps the output the same whatever the machine's regional settings: 1234.5
    // gives "1,234.50".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

} // namespace

QString downloadRateLine(double bytesPerSecond, qint64 received, qint64 total)
{
    return QStringLiteral("Download rate") + QStringLiteral(": ") + twoDecimals(bytesPerSecond / 1024.0)
        + QStringLiteral(" kb/sec") + QStringLiteral(" (") + twoDecimals(double(received) / 1024.0)
        + QStringLiteral(" kb") + u' ' + QStringLiteral("of") + u' ' + twoDecimals(double(total) / 1024.0)
        + QStringLiteral(" kb") + u' ' + QStringLiteral("copied") + u')';
}

QString timeLeftLine(double secondsLeft, int fileNumber, int fileCount)
{
    // The time is shown in minutes, so 90 seconds reads "1.50".
    return QStringLiteral("Estimated time left this file") + QStringLiteral(": ") + twoDecimals(secondsLeft / 60.0)
        + QStringLiteral(".File: ") + QString::number(fileNumber) + u' ' + QStringLiteral("of") + u' '
        + QString::number(fileCount);
}

QString driveRoot(const QString &drive)
{
    QString d = drive.trimmed();
    if (d.size() == 1 && d.at(0).isLetter())
        return d + u':';
    if (d.size() >= 2 && d.at(1) == u':' && d.at(0).isLetter())
        return d.left(2);
    // The size check keeps a lone "/" from being reduced to an empty string.
    while (d.size() > 1 && (d.endsWith(u'/') || d.endsWith(u'\\')))
        d.chop(1);
    return d;
}

QString driveSourceFolder(const QString &drive, int upgradeVersion)
{
    return driveRoot(drive)
        + (upgradeVersion == 0 ? QStringLiteral("/pub/pennantry/updates/full/pyc_v7/")
                               : QStringLiteral("/pub/pennantry/updates/beta/pyc_v7/"));
}

QString decodeText(const QByteArray &bytes)
{
    return DecodeText(bytes);
}

} // namespace pennant::maintenance
