/*
 * Turns the raw texts of the synchronisation into usable pieces. A reply is first cut by
 * ReplyLines, and the typed readers then search those lines for a key through ReadReplyValue. For
 * a change file, PlanSyncFile calls ExtractSection repeatedly on one shrinking list of lines, so a
 * section that has been taken cannot be found again. The order of the plan therefore comes from
 * the code and the given areas, not from the file.
 */
#include "sync/SyncText.h"

namespace pennant::sync {

QStringList ReplyLines(const QString &replyText)
{
    QStringList lines = replyText.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // The piece after a final line break is empty and is no line: "a\r\nb\r\n" gives "a" and "b",
    // and an empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QVariant ReadReplyValue(const QStringList &reply, const QString &key, QChar kind)
{
    const bool asText = kind == QLatin1Char('S');
    for (QString line : reply) {
        // Just the first colon becomes the separator, so a text value keeps its later ones: "Time:
        // 10:30" turns into "Time= 10:30" and then "Time=10:30".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            line[colon] = QLatin1Char('=');
        if (asText) {
            line.replace(QLatin1String(" ="), QLatin1String("="));
            line.replace(QLatin1String("= "), QLatin1String("="));
        } else {
            // Blanks inside a number vanish as well: "Count: 1 200" becomes "COUNT=1200" and reads
            // as 1200.
            line.remove(QLatin1Char(' '));
            line = line.toUpper();
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // The first line with the key decides. A number that cannot be parsed or does not fit its
        // type gives 0 here, and later lines are not tried.
        const QString value = line.mid(eq + 1);
        bool ok = false;
        switch (kind.toUpper().unicode()) {
        case 'S': return value;
        case 'L': {
            const qint64 n = value.toLongLong(&ok);
            return ok ? n : qint64(0);
        }
        default: {
            const int n = value.toInt(&ok);
            return ok ? n : 0;
        }
        }
    }
    switch (kind.toUpper().unicode()) {
    case 'S': return QString();
    case 'L': return qint64(0);
    default: return 0;
    }
}

int ReadReplyInt(const QStringList &reply, const QString &key)
{
    return ReadReplyValue(reply, key, QLatin1Char('I')).toInt();
}

qint64 ReadReplyInt64(const QStringList &reply, const QString &key)
{
    return ReadReplyValue(reply, key, QLatin1Char('L')).toLongLong();
}

QString ReadReplyText(const QStringList &reply, const QString &key)
{
    return ReadReplyValue(reply, key, QLatin1Char('S')).toString();
}

bool IsSyncReply(const QString &replyText)
{
    return replyText.contains(SyncEndMarker, Qt::CaseSensitive);
}

bool ReplyHasChanges(const QString &replyText)
{
    return replyText.contains(QLatin1String("###CHANGES"), Qt::CaseInsensitive);
}

QStringList ExtractSection(QStringList &fileLines, const QString &name)
{
    const QString start = QStringLiteral("###") + name + QStringLiteral("_START###");
    const QString end = QStringLiteral("###") + name + QStringLiteral("_END###");
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < fileLines.size(); ++i) {
        const QString line = fileLines[i].trimmed();
        if (first < 0 && line.compare(start, Qt::CaseInsensitive) == 0)
            first = i;
        if (last < 0 && line.compare(end, Qt::CaseInsensitive) == 0)
            last = i;
    }
    // An end marker found before the start marker makes the difference negative, so nothing is
    // taken. With the start at index 0 and the end at 2, one line lies between and three leave the
    // list.
    if (first < 0 || last < 2 || last - first < 2)
        return {};
    QStringList section;
    for (qsizetype i = first + 1; i < last; ++i)
        if (!fileLines[i].trimmed().isEmpty())
            section << fileLines[i];
    fileLines.remove(first, last - first + 1);
    return section;
}

QStringList FormatColumns(const QString &formatLine)
{
    QString line = formatLine;
    line.remove(QLatin1Char(' '));
    line.remove(QLatin1String("##Format:"), Qt::CaseInsensitive);
    line = line.trimmed();
    // Splitting an empty text would give one empty name, which PlanSyncFile would count as a
    // column.
    if (line.isEmpty())
        return {};
    return line.split(QLatin1Char(','));
}

QList<PlannedSection> PlanSyncFile(QStringList fileLines, const QList<SyncArea> &areas)
{
    QList<PlannedSection> plan;
    const std::pair<int, const char *> configuration[] = {
        {0, "Changes"}, {102, "NatConfig"}, {100, "NatConfigDefCodes"}, {101, "NatConfigCompulsory"}};
    for (const auto &[id, name] : configuration) {
        QStringList lines = ExtractSection(fileLines, QString::fromLatin1(name));
        if (!lines.isEmpty())
            plan.append({id, QString::fromLatin1(name), lines});
    }
    for (const SyncArea &area : areas) {
        if (IsConfigurationArea(area.areaId) || area.name.isEmpty())
            continue;
        // Each pass removes the section it found, so repeated sections come out one by one until
        // none is left.
        for (;;) {
            QStringList lines = ExtractSection(fileLines, area.name);
            if (lines.isEmpty())
                break;
            // Lines ahead of the first format line are not counted, hence -1; another format line
            // inside the section sets a new limit for the lines after it.
            qsizetype columns = -1;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].contains(QLatin1String("##Format:"))) {
                    columns = FormatColumns(lines[i]).size();
                } else if (columns >= 0) {
                    // Two tabs mean three values, which a format of two columns refuses; fewer
                    // values than columns pass. The throw leaves before any plan is returned.
                    const qsizetype values = lines[i].count(QLatin1Char('\t')) + 1;
                    if (values > columns)
                        throw SyncFileRefused(
                            QStringLiteral("The synchronisation file cannot be applied: line %1 of section %2 holds "
                                           "%3 values, but its format names %4 columns.")
                                .arg(i + 1)
                                .arg(area.name)
                                .arg(values)
                                .arg(columns));
                }
            }
            plan.append({area.areaId, area.name, lines});
        }
    }
    return plan;
}

} // namespace pennant::sync
