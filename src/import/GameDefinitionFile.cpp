/*
 * Turns the text of a game file into lines, named sections and typed values. Bytes go through
 * GameFileLines into TGameDefinitionText, whose readSection cuts out the lines between two
 * markers; TSection::parse splits these into columns and records, and ReadFieldValue converts one
 * field by its type letter. ReadGameIdentity and ReadImportStamps are built on that path. Missing
 * or unreadable input ends in a default or an empty result, not in an exception raised here, so
 * callers test isEmpty, hasRecords or the value itself. Reading with removal shortens the line
 * list, which is how repeated sections are walked.
 */
#include "import/GameDefinitionFile.h"

#include "core/TextDecoding.h"

#include <QRegularExpression>

#include <cmath>

namespace pennant::gameimport {

namespace {

QString controlsAsBlanks(QString text)
{
    // One blank replaces each control character, so words parted by a tab or line break stay apart
    // and the length does not change.
    for (QChar &c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text;
}

QString startMarker(const QString &name)
{
    // Upper-cased because the searches compare it with upper-cased lines. The leading hashes keep
    // a search for IMPORT from matching inside GAME_IMPORT.
    return QStringLiteral("###") + name.toUpper() + QStringLiteral("_START###");
}

QString endMarker(const QString &name)
{
    return QStringLiteral("###") + name.toUpper() + QStringLiteral("_END###");
}

// A whole number written as digits with an optional sign.
bool toInteger(const QString &text, int &value)
{
    bool ok = false;
    // toInt yields 0 on failure, so the caller's variable is overwritten even when the result is
    // false.
    value = text.toInt(&ok);
    return ok;
}

bool toNumber(const QString &text, double &value)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

GameFileKind DetectGameFileKind(const QString &text)
{
    if (text.contains(QLatin1String("[TAVRIXGAMERESULTS]"), Qt::CaseInsensitive))
        return GameFileKind::Federation;
    // Definition is also the fallback, so this test matters through its place: a definition file
    // whose notes mention "<webcasting" is still a Definition.
    if (text.contains(QLatin1String("###Game_Definition_START###")))
        return GameFileKind::Definition;
    if (text.contains(QLatin1String("<webcasting")))
        return GameFileKind::BasketballXml;
    if (text.contains(QLatin1String("<bsgame source")))
        return GameFileKind::BaseballXml;
    return GameFileKind::Definition;
}

QStringList GameFileLines(const QByteArray &bytes)
{
    QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Text that ends in LF splits into one extra empty piece: "a\r\nb\r\n" gives "a", "b" and "".
    // Only that piece goes, so blank lines before it stay; empty input gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

double MinutesTextToNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int colon = t.indexOf(QLatin1Char(':'));
    if (t.isEmpty() || colon < 0)
        return 0;
    int minutes = 0;
    if (!toInteger(t.left(colon), minutes))
        minutes = 0;
    const QString after = t.mid(colon + 1);
    // "05" gives "5", "30" gives "30" and "305" gives "30". A lone "0" leaves an empty text, which
    // fails the conversion and so counts as 0 seconds.
    const QString secondsText = after.startsWith(QLatin1Char('0')) ? after.mid(1, 1) : after.left(2);
    int seconds = 0;
    if (!toInteger(secondsText, seconds))
        seconds = 0;
    return minutes + seconds / 60.0;
}

double PlayingTimeValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    double value = 0;
    // The point is tested before the colon, so "12:30.5" is tried as a plain number, fails and
    // gives 0, while "12.5" gives 12.5.
    if (t.contains(QLatin1Char('.')))
        return toNumber(t, value) ? value : 0;
    if (t.contains(QLatin1Char(':')))
        return MinutesTextToNumber(t);
    return toNumber(t, value) ? value : 0;
}

QVariant ReadFieldValue(const QStringList &fields, int index, const QVariant &defaultValue, char type)
{
    // An index of -1, which columnIndex returns for an unknown column, ends here, as does a record
    // with fewer fields than the header.
    if (index < 0 || index >= fields.size())
        return defaultValue;
    const QString raw = fields.at(index);
    const QString trimmed = raw.trimmed();
    switch (type) {
    case 'B':
        if (trimmed.isEmpty())
            return defaultValue;
        return QString((trimmed.at(0).toUpper() == QLatin1Char('T') || trimmed.at(0).toUpper() == QLatin1Char('Y'))
                           ? QStringLiteral("T")
                           : QStringLiteral("F"));
    case 'D': {
        const QDate d = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : defaultValue;
    }
    case 'I': {
        int v = 0;
        return toInteger(trimmed, v) ? QVariant(v) : defaultValue;
    }
    case 'M': {
        // Blanks first, line breaks second: the other way round, the LFs made from "<br>" would be
        // turned into blanks again. Trimming also comes earlier, so a "<br>" at either end
        // survives as LF.
        QString m = controlsAsBlanks(raw).trimmed();
        m.replace(QLatin1String("<br>"), QLatin1String("\n"));
        m.replace(QLatin1String("<BR>"), QLatin1String("\n"));
        return m;
    }
    case 'N': {
        double v = 0;
        return toNumber(trimmed, v) ? QVariant(v) : defaultValue;
    }
    case 'S': {
        QString s = raw;
        // The quotes must be the first and last characters of the untrimmed field, so a blank
        // outside them keeps them in the text. The length test stops a single quote from serving
        // as both ends.
        if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
            s = s.mid(1, s.size() - 2);
        return controlsAsBlanks(s).trimmed();
    }
    case 'T': {
        // Each pattern must fit the whole text, so "9:05:20" fails "h:mm" and is taken by
        // "h:mm:ss".
        for (const char *pattern : {"h:mm", "h:mm:ss", "hh:mm", "hh:mm:ss"}) {
            const QTime t = QTime::fromString(trimmed, QString::fromLatin1(pattern));
            if (t.isValid())
                return t;
        }
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

TSection TSection::parse(const QString &text, QChar separator)
{
    TSection s;
    s.m_separator = separator;
    if (text.isEmpty())
        return s;
    s.m_empty = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QStringList header = lines.first().toUpper().split(separator);
    for (const QString &column : header)
        s.m_columns << column.trimmed();
    // Only empty names at the end go. One in the middle stays, since removing it would shift later
    // columns against their fields.
    while (!s.m_columns.isEmpty() && s.m_columns.last().isEmpty())
        s.m_columns.removeLast();
    // Records are split without comparing their length to the header's; value() copes with short
    // ones. A section with only a header line has no records but is not empty.
    for (int i = 1; i < lines.size(); ++i)
        s.m_records << lines.at(i).split(separator);
    return s;
}

int TSection::columnIndex(const QString &name) const
{
    // Names were upper-cased in parse, so the argument must be too. With a repeated column name
    // the first one wins.
    return int(m_columns.indexOf(name.toUpper()));
}

QVariant TSection::value(int record, const QString &column, const QVariant &defaultValue, char type) const
{
    if (record < 0 || record >= m_records.size())
        return defaultValue;
    return ReadFieldValue(m_records.at(record), columnIndex(column), defaultValue, type);
}

QString TGameDefinitionText::readSection(const QString &name, bool remove)
{
    const QString start = startMarker(name), end = endMarker(name);
    int first = -1;
    for (int i = 0; i < m_lines.size() && first < 0; ++i)
        if (m_lines.at(i).toUpper().contains(start))
            first = i;
    if (first < 0)
        return {};
    int last = -1;
    // The search starts below the start line, so an end marker on the start line itself is not
    // seen.
    for (int i = first + 1; i < m_lines.size() && last < 0; ++i)
        if (m_lines.at(i).toUpper().contains(end))
            last = i;
    if (last < 0)
        return {};
    QStringList kept;
    for (int i = first + 1; i < last; ++i)
        if (!m_lines.at(i).trimmed().isEmpty())
            kept << m_lines.at(i);
    // Both marker lines go as well: a start at index 3 and an end at 7 remove 5 lines. An unclosed
    // section has returned already and leaves the lines untouched.
    if (remove)
        m_lines.remove(first, last - first + 1);
    return kept.join(QLatin1Char('\n'));
}

TSection TGameDefinitionText::section(const QString &name, QChar separator)
{
    return TSection::parse(readSection(name), separator);
}

bool TGameDefinitionText::firstUnclosedSection(TSectionProblem &problem) const
{
    static const QRegularExpression start(QStringLiteral("###(\\w+)_START###"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRegularExpressionMatch m = start.match(m_lines.at(i));
        if (!m.hasMatch())
            continue;
        const QString end = endMarker(m.captured(1));
        bool closed = false;
        // Starts are not paired off with ends: two starts of one name above a single end line both
        // count as closed.
        for (int j = i + 1; j < m_lines.size() && !closed; ++j)
            closed = m_lines.at(j).toUpper().contains(end);
        if (!closed) {
            problem.name = m.captured(1);
            problem.line = i + 1;
            return true;
        }
    }
    return false;
}

TGameIdentity ReadGameIdentity(const TSection &definition)
{
    TGameIdentity id;
    if (!definition.hasRecords())
        return id;
    id.gameId = definition.value(0, QStringLiteral("GAMEID"), 0, 'I').toInt();
    // The has() test keeps NotGiven for an absent column; without it the default of 0 would hide
    // the difference between absent and unreadable.
    const auto key = [&](const char *column, int &into) {
        if (definition.has(QString::fromLatin1(column)))
            into = definition.value(0, QString::fromLatin1(column), 0, 'I').toInt();
    };
    key("TEAM1", id.team1);
    key("TEAM2", id.team2);
    key("COMPID", id.compId);
    id.gameDate = definition.value(0, QStringLiteral("GAMEDATE"), QDate(), 'D').toDate();
    id.team1Name = definition.value(0, QStringLiteral("TEAM1NAME"), QString(), 'S').toString().left(50);
    id.team2Name = definition.value(0, QStringLiteral("TEAM2NAME"), QString(), 'S').toString().left(50);
    id.compName = definition.value(0, QStringLiteral("COMPNAME"), QString(), 'S').toString().left(50);
    return id;
}

QList<TImportStamp> ReadImportStamps(TGameDefinitionText file)
{
    QList<TImportStamp> stamps;
    for (;;) {
        // The file was passed by value, so the removals stay in this copy. They also make the loop
        // end, and let the header-only case below continue without meeting the same section again.
        const TSection s = TSection::parse(file.readSection(QStringLiteral("GAME_IMPORT"), true));
        if (s.isEmpty())
            break;
        if (!s.hasRecords())
            continue;
        TImportStamp stamp;
        stamp.date = s.value(0, QStringLiteral("IMPORTDATE"), QDate(2001, 1, 1), 'D').toDate();
        stamp.time = s.value(0, QStringLiteral("IMPORTTIME"), QTime(0, 0), 'T').toTime();
        stamp.gameId = s.value(0, QStringLiteral("GAMEID"), 0, 'I').toInt();
        stamp.computerName = s.value(0, QStringLiteral("COMPUTERNAME"), QString(), 'S').toString();
        stamp.databaseName = s.value(0, QStringLiteral("DATABASENAME"), QString(), 'S').toString();
        stamps << stamp;
    }
    return stamps;
}

QString ImportStampLine(const TImportStamp &stamp)
{
    // The four texts go in with a single arg call, so a "%1" inside a database or computer name is
    // not replaced in turn. In the date pattern "MM" is the month; "mm" would be minutes.
    return QStringLiteral("Imported at %1 on %2 into database \"%3\"  on computer \"%4\"")
        .arg(stamp.time.toString(QStringLiteral("hh:mm:ss")), stamp.date.toString(QStringLiteral("dd/MM/yyyy")),
             stamp.databaseName, stamp.computerName);
}

} // namespace pennant::gameimport
