// The reading of the online results file, apart from the download: no
// database and no network, so that the fuzz target builds it alone.
#include "sync/OnlineResults.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <limits>

namespace pennant::sync {

// ------------------------------------------------------------------ reading

QStringList SectionLines(const QStringList &fileLines, const QString &name)
{
    const QString start = QStringLiteral("###") + name + QStringLiteral("_START###");
    const QString end = QStringLiteral("###") + name + QStringLiteral("_END###");
    qsizetype first = -1;
    for (qsizetype i = 0; i < fileLines.size(); ++i)
        if (fileLines.at(i).contains(start)) {
            first = i + 1;
            break;
        }
    if (first < 0)
        return {};
    for (qsizetype i = first; i < fileLines.size(); ++i)
        if (fileLines.at(i).contains(end))
            return fileLines.mid(first, i - first);
    return {};
}

QString ExtractFileSection(const QStringList &fileLines, const QString &name)
{
    QString out;
    // The last line is ended by CR LF too, which lets SplitSectionText return the same lines.
    for (const QString &line : SectionLines(fileLines, name))
        out += line + QStringLiteral("\r\n");
    return out;
}

QStringList SplitSectionText(const QString &text)
{
    QString t = text;
    // CR LF has to go before the lone CR, or each pair would turn into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: "a\n\n" gives "a" and an empty line, and an empty
    // text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

OnlineLine::OnlineLine(const QString &line, Split split)
{
    // Splitting yields at least one piece even for an empty line, so removeLast has something to
    // take. Under TabAfterField "a\tb" keeps only "a".
    fields_ = line.split(QLatin1Char('\t'));
    // Only a field that a TAB follows counts: the text after the last TAB does not.
    if (split == Split::TabAfterField)
        fields_.removeLast();
}

QString OnlineLine::text(int index) const
{
    // An index outside the line reads as an empty text, so the number readers below give 0 for
    // fields that a short line lacks.
    return index >= 0 && index < fields_.size() ? fields_.at(index) : QString();
}

int OnlineLine::whole(int index, bool *ok) const
{
    bool good = false;
    // Parsed in 64 bits and then range-checked: 2147483648 gives 0 with ok false instead of a
    // wrapped value.
    const qlonglong v = text(index).trimmed().toLongLong(&good);
    good = good && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    if (ok)
        *ok = good;
    return good ? int(v) : 0;
}

qint64 OnlineLine::id(int index) const
{
    bool ok = false;
    const qint64 v = text(index).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

double OnlineLine::decimal(int index) const
{
    const QString t = text(index).trimmed();
    bool ok = false;
    // The system's number format goes first and the point format is the fallback, so a text valid
    // in both is read the system's way. Infinity and NaN become 0.
    double v = QLocale::system().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int OnlineProgressPercent(int line, int lines)
{
    if (lines <= 0)
        return 0;
    const qint64 n = qint64(line) * 100;
    qint64 q = n / lines;
    // Rounds halves to the even percent in whole numbers. 1 of 8 is 12 remainder 4, an exact half,
    // and stays 12; 3 of 8 is 37 remainder 4 and becomes 38.
    const qint64 r2 = (n % lines) * 2;
    if (r2 > lines || (r2 == lines && (q % 2) == 1))
        ++q;
    return int(q);
}

namespace {

QString clockText(qint64 ms)
{
    // Part seconds are cut off, and hours run past 24 without wrapping.
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString OnlineSectionProgressText(const QString &section, int line, int lines, qint64 elapsedMs)
{
    // The spacing around the two times differs by section.
    struct Spacing {
        QString before, afterElapsed, between, afterRemaining;
    };
    Spacing s{QStringLiteral(" "), QStringLiteral(": "), QStringLiteral("  "), QStringLiteral(": ")};
    if (section == QLatin1String("SELECTED_PLAYERS"))
        s.between = QStringLiteral(" ");
    else if (section == QLatin1String("DETAILED_PLAYERS") || section == QLatin1String("FINAL_INNING"))
        s.before.clear();
    else if (section == QLatin1String("PLAYER_ROLES")) {
        s.before.clear();
        s.afterElapsed.clear();
    }
    const qint64 remaining = line > 0 ? (qint64(lines) - line) * elapsedMs / line : 0;
    return QStringLiteral("  %1%  %2 of %3").arg(OnlineProgressPercent(line, lines)).arg(line).arg(lines) +
           QStringLiteral("\r\n") + s.before + QStringLiteral("Elapsed Time") + s.afterElapsed +
           clockText(elapsedMs) + s.between + QStringLiteral("Time Remaining") + s.afterRemaining +
           clockText(remaining);
}

// ------------------------------------------------------------------ archive

QString NextProcessedFileName(const QString &folder, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("dd-MM-yyyy"));
    const QDir dir(folder);
    // Takes the lowest free number for the day. Nothing is reserved; the caller creates the file.
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1(%2)OnlineResults.txt").arg(date).arg(n));
        if (!QFile::exists(path))
            return path;
    }
}

} // namespace pennant::sync
