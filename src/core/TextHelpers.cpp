/*
 * Does small text, number and file jobs with free functions that keep no state between calls. A
 * search that finds nothing returns a sentinel (-1 for an index, 0 for a position counted from 1),
 * and text that does not read as a number gives the caller's default. File trouble raises
 * EInOutError, and an old destination file stays until the new content is complete. Masks and
 * number parsing follow the default QLocale, so their results change with it.
 */
#include "core/TextHelpers.h"

#include "platform/sys/Errors.h"
#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <cmath>

namespace pennant {

int IndexInList(const QStringList &list, const QString &s) { return int(list.indexOf(s)); }

int IndexInListNoCase(const QStringList &list, const QString &s)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (QString::compare(list.at(i), s, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int PosOfOccurrence(int n, const QString &sub, const QString &s)
{
    // An empty Sub would match at index 0 without shortening the text, so it is turned away here.
    if (n < 1 || sub.isEmpty())
        return 0;
    QString rest = s;
    // Characters cut so far, added back to turn an index in the shortened text into a position in
    // S. For the 2nd "ab" in "xabyab", the first match at index 1 is cut, leaving "xyab" with
    // removed 2; the next, at index 2, gives 2 + 1 + 2 = 5.
    int removed = 0;
    for (int i = 1;; ++i) {
        const qsizetype at = rest.indexOf(sub);
        if (at < 0)
            return 0;
        if (i == n)
            return int(at) + 1 + removed;
        rest.remove(at, sub.size());
        removed += int(sub.size());
    }
}

QString TrimCRLF(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // The begin < end test stops the scan on a text of nothing but blanks, which then comes out
    // empty.
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

QString AlphaNumericOnly(const QString &s)
{
    // Upper-casing comes first so that lower-case letters pass the A to Z test: "ab-12" gives
    // "AB12".
    const QString upper = s.toUpper();
    QString out;
    out.reserve(upper.size());
    for (QChar c : upper)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            out += c;
    return out;
}

QString ReplaceFileNameChars(const QString &text, const QString &replacement)
{
    QString out;
    for (QChar c : text) {
        if (QStringLiteral("\"'*/:<>?\\").contains(c))
            out += replacement;
        else
            out += c;
    }
    return out;
}

QString ClearanceStatusText(int status, const QString &unchanged)
{
    switch (status) {
    case 0: return QStringLiteral("Pending");
    case 1: return QStringLiteral("Approved");
    case 2: return QStringLiteral("Refused");
    case 3: return QStringLiteral("Automatic");
    default: return unchanged;
    }
}

QString DecimalFormatMask(int decimals)
{
    if (decimals <= 0)
        return QStringLiteral("0");
    // With 2 decimals this is "0.00", or "0,00" where the locale writes a comma.
    return QStringLiteral("0") + QLocale().decimalPoint() + QString(decimals, QLatin1Char('0'));
}

double ParseFloatDef(const QString &text, double defaultValue)
{
    const QLocale locale;
    QString t = text;
    // With "," as the separator, "1,234.5" becomes "1234.5" and reads as 1234.5. Empty text fails
    // the conversion and gives the default.
    t.remove(locale.groupSeparator());
    bool ok = false;
    const double v = locale.toDouble(t.trimmed(), &ok);
    return ok ? v : defaultValue;
}

double RoundHalfUp(int digits, double value)
{
    if (!std::isfinite(value))
        return value;
    // The sign is set aside so that adding 1 to q moves away from zero on both sides.
    const bool negative = value < 0;
    // One digit more than asked is kept to decide the rounding. For 1.235 and 2 digits the scale
    // is 1000, v is 1235 and its last digit 5, so q goes from 123 to 124 and the result is 1.24.
    const long double scale = std::pow(10.0L, digits + 1);
    long double x = std::fabs(static_cast<long double>(value)) * scale;
    // A value meant to end in 5 may be stored a hair below it (1.235 is held
    // as 1.23499999...); a relative nudge far below any real difference keeps
    // it on its half.
    x += x * 1e-9L;
    const long double v = std::trunc(x);
    const long double lastDigit = std::fmod(v, 10.0L);
    long double q = std::trunc(v / 10.0L);
    if (lastDigit >= 5)
        q += 1;
    const double result = static_cast<double>(q / std::pow(10.0L, digits));
    return negative ? -result : result;
}

void Base64EncodeFile(const QString &source, const QString &dest)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot read the file %1: %2").arg(QDir::toNativeSeparators(source), in.errorString()));
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(dest), out.errorString()));
    // A multiple of 3, so a full block encodes without "=" padding in mid-file, and of 57, so it
    // fills whole lines: 2736 bytes give 3648 characters.
    constexpr qint64 BlockSize = 2736; // 48 lines of 57 bytes
    constexpr int LineLength = 76;
    bool first = true;
    auto fail = [&](const QString &why) {
        out.cancelWriting();
        throw EInOutError(why);
    };
    while (true) {
        const QByteArray block = in.read(BlockSize);
        // Empty means the end of the file or a read error, which error() tells apart. An empty
        // source commits an empty file.
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                fail(QStringLiteral("Cannot read the file %1: %2").arg(QDir::toNativeSeparators(source), in.errorString()));
            break;
        }
        const QByteArray encoded = block.toBase64();
        for (qsizetype at = 0; at < encoded.size(); at += LineLength) {
            // The break goes before a line, and the flag outlives the block, so lines join across
            // blocks and the last has no break after it.
            if (!first && out.write("\r\n", 2) != 2)
                fail(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(dest), out.errorString()));
            first = false;
            const QByteArray line = encoded.mid(at, LineLength);
            if (out.write(line) != line.size())
                fail(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(dest), out.errorString()));
        }
        if (block.size() < BlockSize)
            break;
    }
    if (!out.commit())
        throw EInOutError(QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(dest), out.errorString()));
}

void ArchiveCompetitionList(const QStringList &lines, const QString &mode, CompetitionArchiver &archiver)
{
    if (lines.isEmpty())
        return;
    const bool archive = mode == QLatin1String("Archive");
    // A failure raises from the archiver; then "complete" is not said.
    bool done = true;
    if (lines.size() == 1) {
        // "12,Seniors" gives 12; a first field that is no number gives 0.
        const int id = lines.first().section(QLatin1Char(','), 0, 0).trimmed().toInt();
        if (archive)
            done = archiver.ArchiveCompetition(id, QString(), false);
        else
            done = archiver.UnarchiveCompetition(id, QString());
    } else {
        QStringList ids;
        for (const QString &line : lines)
            ids << line.section(QLatin1Char(','), 0, 0).trimmed();
        const QString joined = ids.join(QLatin1Char('\n'));
        if (archive)
            done = archiver.ArchiveCompetition(0, joined, false);
        else
            done = archiver.UnarchiveCompetition(0, joined);
    }
    if (!done)
        return;
    ui::dialogs().message(archive ? QStringLiteral("Archiving complete") : QStringLiteral("Unarchiving complete"),
                          ui::Icon::Information);
}

} // namespace pennant
