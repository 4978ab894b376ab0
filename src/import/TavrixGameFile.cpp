/*
 * Reads and writes a semicolon-separated game file guarded by a checksum, and reads a roster file
 * built from the same kind of lines. Reading a game splits the raw bytes, checks the trailer, and
 * only then decodes the text, finds four headers and takes values by their distance from a header
 * and their field number. The writer puts values in those same positions and joins lines with the
 * function the checksum uses, so reader and writer must change together. A game file that fails is
 * refused by an exception, while the roster reader collects notes on what it passed over.
 */
#include "import/TavrixGameFile.h"

#include "core/DateHelpers.h"
#include "core/TextDecoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pennant::import {

TavrixFileError::TavrixFileError(const QString &message, int line)
    : std::runtime_error(message.toStdString()), message_(message), line_(line)
{
}

// ------------------------------------------------------------------ lines and fields

namespace {

// Shared by the byte and the text overload so that both break lines alike and a line number means
// the same in either. "a\r\n\r\nb" gives "a", "" and "b": empty lines are kept, since they end
// sections.
template<typename Text, typename Char>
QList<Text> splitLines(const Text &text, Char cr, Char lf)
{
    QList<Text> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Char c = text.at(i);
        if (c != cr && c != lf)
            continue;
        lines.append(text.mid(start, i - start));
        // Takes CR LF as one break; without this step the LF would add an empty line after each
        // line and end every section at its header.
        if (c == cr && i + 1 < n && text.at(i + 1) == lf)
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// The fields of a line: split at ";", separators at the end giving none.
QStringList fields(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1) == QLatin1Char(';'))
        --end;
    // Splitting an empty string would give one empty field, so a line of nothing but separators
    // returns early to count as zero fields.
    if (end == 0)
        return {};
    return line.left(end).split(QLatin1Char(';'));
}

// Spaces and tabs alone count as blank, but a line of separators such as ";;" does not, so it does
// not end a section.
bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

// The first line equal to Header in any letter case (not trimmed); -1 when none.
int findHeader(const QStringList &lines, const QString &header)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).compare(header, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString numberText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Whole values lose any decimal part or exponent, so 81.0 becomes "81", while 12.5 or text
    // that is no number goes through as it stands. The bound keeps the cast to qint64 in range and
    // exact.
    if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return value.toString();
}

// Null, non-numeric and non-finite values all become 0, so callers can add or round the result
// without checking it first.
double numberValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

} // namespace

QList<QByteArray> SplitGameFileLines(const QByteArray &bytes)
{
    return splitLines<QByteArray, char>(bytes, '\r', '\n');
}

QStringList SplitGameFileLines(const QString &text)
{
    return splitLines<QString, QChar>(text, QLatin1Char('\r'), QLatin1Char('\n'));
}

quint16 Crc16Arc(const QByteArray &bytes)
{
    // Built once, on the first call. Entry n is what eight single-bit steps make of n, so the loop
    // below needs one lookup per byte. For n = 128 seven shifts leave 1 and the eighth gives
    // 0xA001.
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int n = 0; n < 256; ++n) {
            quint16 c = quint16(n);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
            t[n] = c;
        }
        return t;
    }();
    quint16 crc = 0;
    for (char ch : bytes)
        crc = quint16((crc >> 8) ^ table[(crc ^ quint8(ch)) & 0xFF]);
    return crc;
}

QByteArray JoinGameFileLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// The join puts CR LF after each line whatever break the file had, so a copy saved with lone LFs
// still matches its trailer. No lines at all give "0".
QString GameFileChecksum(const QList<QByteArray> &lines)
{
    return QString::number(Crc16Arc(JoinGameFileLines(lines)));
}

// On failure the caller's value is left untouched. Spaces are refused, as is a sign with no digits
// after it.
bool ReadWholeNumber(const QString &text, int &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
        // Lets the magnitude reach 2147483648, needed for the smallest int, and stops there so
        // that a long run of digits cannot overflow v. The check after the sign is applied then
        // refuses +2147483648.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = int(v);
    return true;
}

QVariant GetGameFileField(const QString &line, int fieldNo, GameFileFieldKind kind)
{
    const QStringList f = fields(line);
    // An empty field between separators is present: in "5;;X" field 2 reads as "" in text, while
    // field 4 reads as "Error". A number below 1 counts as missing too.
    const bool present = fieldNo >= 1 && fieldNo <= f.size();
    if (kind == GameFileFieldKind::Text)
        return present ? f.at(fieldNo - 1) : QStringLiteral("Error");
    int value = 0;
    if (!present || !ReadWholeNumber(f.at(fieldNo - 1), value))
        value = 0;
    return value;
}

int GameFileNumber(const QString &line, int fieldNo)
{
    return GetGameFileField(line, fieldNo, GameFileFieldKind::WholeNumber).toInt();
}

QString GameFileText(const QString &line, int fieldNo)
{
    return GetGameFileField(line, fieldNo, GameFileFieldKind::Text).toString();
}

int GameFileFieldCount(const QString &line)
{
    return int(fields(line).size());
}

qint64 RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The limits lie below 2^53, where a double still holds every whole number, so the cast
    // neither overflows nor loses digits. 2.5 gives 2 and 3.5 gives 4.
    const double clamped = std::clamp(value, -9.0e15, 9.0e15);
    return qint64(std::nearbyint(clamped)); // the default rounding mode: to nearest, ties to even
}

QString StatFieldText(const QVariant &value, const QString &defaultText)
{
    if (value.isNull() || !value.isValid() || value.toString().isEmpty())
        return defaultText;
    const QString text = QString::number(RoundHalfEven(numberValue(value)));
    // Compared after rounding, so 0.5, which rounds to 0, gives the default text just as 0 or a
    // non-numeric value does.
    return text == QLatin1String("0") ? defaultText : text;
}

// ------------------------------------------------------------------ the game file

TavrixStats WithDerivedTavrixStats(TavrixStats s)
{
    // Reads s by reference, so later lines see figures stored by earlier ones. The order matters:
    // Stat25 and Stat26 must be set before Stat27, and Stat21 and Stat24 before Stat28. A missing
    // column reads as 0.
    const auto v = [&s](int column) { return s.value(column); };
    const auto percent = [](double made, double attempted) { return attempted == 0 ? 0.0 : made * 100 / attempted; };
    s[3] = percent(v(2), v(1));
    s[6] = percent(v(5), v(4));
    s[17] = percent(v(16), v(15));
    // With Stat2 = 4, Stat5 = 2 and Stat16 = 3 this gives 8 + 6 + 3 = 17.
    s[21] = 2 * v(2) + 3 * v(5) + v(16);
    s[24] = v(13) + v(14);
    s[25] = v(1) + v(4);
    s[26] = v(2) + v(5);
    s[27] = percent(v(26), v(25));
    // Adding the made shots and subtracting the attempts costs one for each miss among Stat1 and
    // Stat4; Stat15 has no part in it, so missed free throws do not lower the result.
    s[28] = v(2) + v(5) + v(21) + v(9) + v(10) + v(11) + v(24) - v(4) - v(1) - v(7) - v(12);
    return s;
}

namespace {

TavrixStatLine readStatLine(const QString &text, int line, bool teamB)
{
    TavrixStatLine s;
    s.line = line;
    s.identifier = GameFileNumber(text, 1);
    s.teamTotal = s.identifier == TavrixTeamTotalId;
    // A line that ends before a text field has none (the field's "Error"
    // would not fit the column).
    const int fieldCount = GameFileFieldCount(text);
    const auto textField = [&](int n) { return fieldCount >= n ? GameFileText(text, n) : QString(); };
    s.playNoText = textField(2);
    // A playing number "07" stays "07" for team A and becomes "7" for team B, where an empty or
    // non-numeric one becomes "0". playNoText keeps the original for both.
    s.playNo = teamB ? QString::number(GameFileNumber(text, 2)) : s.playNoText;
    s.surname = textField(3).left(50);
    s.firstName = textField(4).left(50);
    TavrixStats counted;
    // The position in TavrixStatColumns decides the field: index 0 is field 5 and index 13 is
    // field 18. Fields missing at the end of the line are stored as 0, so all the counted columns
    // get a key.
    for (int i = 0; i < int(TavrixStatColumns.size()); ++i)
        counted[TavrixStatColumns[i]] = GameFileNumber(text, 5 + i);
    s.started = counted.value(20) > 0;
    s.stats = WithDerivedTavrixStats(counted);
    return s;
}

// Only a blank line or the end of the text ends a section; another header is not looked for.
// Indexes start at 0 and reported line numbers at 1, hence i + 1.
QList<TavrixStatLine> readStatSection(const QStringList &lines, int header, bool teamB)
{
    QList<TavrixStatLine> out;
    for (int i = header + 1; i < lines.size() && !isBlank(lines.at(i)); ++i)
        out.append(readStatLine(lines.at(i), i + 1, teamB));
    return out;
}

QString teamIdentifier(const QString &line)
{
    const qsizetype semi = line.indexOf(QLatin1Char(';'));
    return semi < 0 ? QString() : line.left(semi).trimmed();
}

} // namespace

TavrixGame ReadTavrixGameFile(const QByteArray &bytes)
{
    QList<QByteArray> raw = SplitGameFileLines(bytes);
    if (raw.isEmpty())
        throw TavrixFileError(QStringLiteral("Invalid Checksum, file cannot be imported"), 0);
    // A line break after the trailer does no harm, as the split adds no line for it, but an extra
    // blank line would be taken as the trailer and refused.
    const QByteArray trailer = raw.takeLast();
    // Compared as text, so leading zeros or spaces fail. The trailer has already left raw, which
    // makes its line number raw.size() + 1.
    if (QString::fromLatin1(trailer) != GameFileChecksum(raw))
        throw TavrixFileError(QStringLiteral("Invalid Checksum, file cannot be imported"), int(raw.size()) + 1);

    // The lines as text: the whole file decoded once (UTF-8 or Windows-1252).
    QStringList lines = SplitGameFileLines(DecodeText(JoinGameFileLines(raw)));
    while (lines.size() < raw.size())
        lines.append(QString());

    // The order fixes which missing section is reported first and also the meaning of at[]: 0
    // results, 1 team A, 2 team B, 3 context. The sections may stand in any order in the file.
    const struct
    {
        const char *header;
        const char *name;
    } sections[] = {{TavrixGameResultsHeader, "TavrixGameResults"},
                    {TavrixTeamAHeader, "TavrixStatisticTeamA"},
                    {TavrixTeamBHeader, "TavrixStatisticTeamB"},
                    {TavrixGameContextHeader, "TavrixGameContext"}};
    int at[4] = {};
    for (int i = 0; i < 4; ++i) {
        at[i] = findHeader(lines, QLatin1String(sections[i].header));
        if (at[i] < 0)
            throw TavrixFileError(
                QStringLiteral("Invalid file, missing %1 section").arg(QLatin1String(sections[i].name)), 0);
    }
    // A header may be the last line, so positions past the end read as an empty line and its
    // fields as 0 or empty.
    const auto lineAt = [&lines](int index) { return index < lines.size() ? lines.at(index) : QString(); };

    TavrixGame g;
    const int context = at[3];
    g.dateLine = context + 2;
    g.dateText = lineAt(context + 1);
    g.date = ParseDateText(g.dateText, QStringLiteral("yyyy/mm/dd"));
    g.teamALine = context + 3;
    g.teamA = teamIdentifier(lineAt(context + 2));
    g.teamBLine = context + 4;
    g.teamB = teamIdentifier(lineAt(context + 3));

    const int results = at[0];
    g.resultsLine = results + 2;
    const QString r = lineAt(results + 1);
    g.resultsFields = GameFileFieldCount(r);
    g.scoreA = GameFileNumber(r, 1);
    g.scoreB = GameFileNumber(r, 2);
    g.extraPeriods = GameFileNumber(r, 11);
    g.attendance = GameFileNumber(r, 18);
    // A count outside the range leaves periodPoints empty instead of driving the loop;
    // TavrixResultsProblem reports it.
    if (g.extraPeriods >= 0 && g.extraPeriods <= 4) {
        for (int p = 1; p <= 4 + g.extraPeriods; ++p) {
            // Field 11 holds the number of extra periods, which moves later periods up by one:
            // period 4 is in fields 9 and 10, period 5 in 12 and 13, period 7 in 16 and 17.
            if (p <= 4)
                g.periodPoints.append({GameFileNumber(r, 2 * p + 1), GameFileNumber(r, 2 * p + 2)});
            else if (p <= 7)
                g.periodPoints.append({GameFileNumber(r, 2 * p + 2), GameFileNumber(r, 2 * p + 3)});
            else
                g.periodPoints.append({0, 0}); // no fields of its own: field 18 is the attendance
        }
    }
    g.teamALines = readStatSection(lines, at[1], false);
    g.teamBLines = readStatSection(lines, at[2], true);
    return g;
}

// ReadTavrixGameFile does not call this and returns such games normally, so a caller has to ask
// before using the results.
QString TavrixResultsProblem(const TavrixGame &game)
{
    if (game.scoreA == -999 || game.scoreB == -999)
        return QStringLiteral("Valid team scores are not present for this game");
    if (game.extraPeriods < 0 || game.extraPeriods > 4)
        return QStringLiteral("Invalid number of extra periods.");
    return {};
}

// ------------------------------------------------------------------ writing

namespace {

QString contextTeamLine(const QString &id, const QString &name)
{
    return id + QLatin1Char(';') + name;
}

// Takes the rows by value because it sorts them; the caller's list keeps its order.
void addStatSection(QStringList &lines, const char *header, QList<TavrixExportRow> rows)
{
    lines << QLatin1String(header);
    // By the playing number as a whole number (none, or not a number, counts as 0).
    const auto key = [](const TavrixExportRow &row) {
        int n = 0;
        return ReadWholeNumber(row.playNo.trimmed(), n) ? n : 0;
    };
    // Stable, so rows with equal keys, such as an empty number and "0", stay in the order the
    // caller gave.
    std::stable_sort(rows.begin(), rows.end(),
                     [&key](const TavrixExportRow &a, const TavrixExportRow &b) { return key(a) < key(b); });
    for (const TavrixExportRow &row : rows) {
        QStringList f{row.identifier, row.playNo, row.surname, row.firstName};
        for (int column : TavrixStatColumns) {
            // Stat7 = 3 and Stat8 = 1 are written as "4". The reader puts that whole sum in Stat7,
            // so the split between the two does not survive a round trip.
            if (column == 7)
                f << StatFieldText(numberValue(row.stats.value(7)) + numberValue(row.stats.value(8)));
            else
                f << StatFieldText(row.stats.value(column));
        }
        // Eighteen fields always give 17 separators, so even a row without values is not blank and
        // cannot end the section early.
        lines << f.join(QLatin1Char(';'));
    }
    lines << QString();
}

} // namespace

QStringList TavrixGameFileLines(const TavrixExportGame &g)
{
    QStringList lines;
    lines << QLatin1String(TavrixGameContextHeader);
    // An invalid date still takes up its line, because the reader finds both team lines by their
    // distance from the header.
    lines << (g.date.isValid() ? g.date.toString(QStringLiteral("yyyy/MM/dd")) : QString());
    lines << contextTeamLine(g.teamAId, g.teamAName);
    lines << contextTeamLine(g.teamBId, g.teamBName);
    lines << QString();
    lines << QLatin1String(TavrixGameResultsHeader);

    // Scores go through numberText so that 0 is written as "0"; period points use StatFieldText,
    // which leaves 0 empty.
    QString results = numberText(g.scoreA) + QLatin1Char(';') + numberText(g.scoreB);
    const auto points = [](const QMap<int, QVariant> &periods, int p) {
        return periods.contains(p) ? StatFieldText(periods.value(p)) : QString();
    };
    // Writes all seven periods however many were played, which keeps attendance at field 18. The
    // extra-period count goes in ahead of period 5, after 2 scores and 8 period values, and so
    // becomes field 11.
    for (int p = 1; p <= 7; ++p) {
        if (p == 5)
            results += QLatin1Char(';') + QString::number(g.extraPeriods);
        results += QLatin1Char(';') + points(g.periodPointsA, p) + QLatin1Char(';') + points(g.periodPointsB, p);
    }
    const QString attendance = numberText(g.attendance);
    // The "0" keeps field 18 from being empty; the reader drops empty fields at the end, so it
    // would otherwise count fewer than 18. The two closing separators add no fields.
    results += QLatin1Char(';') + (attendance.isEmpty() ? QStringLiteral("0") : attendance) + QStringLiteral(";;");
    lines << results;
    lines << QString();

    addStatSection(lines, TavrixTeamAHeader, g.rowsA);
    // addStatSection has already ended the section with one empty line; this is the second one the
    // format has.
    lines << QString();
    addStatSection(lines, TavrixTeamBHeader, g.rowsB);
    lines << QString();
    return lines;
}

QByteArray WriteTavrixGameFile(const TavrixExportGame &game)
{
    QList<QByteArray> raw;
    for (const QString &line : TavrixGameFileLines(game))
        raw << line.toUtf8();
    QByteArray out = JoinGameFileLines(raw);
    // Computed from the same UTF-8 bytes that are written, since the reader checks bytes before
    // decoding them.
    out += GameFileChecksum(raw).toLatin1();
    return out;
}

// ------------------------------------------------------------------ the roster file

TavrixRoster ReadTavrixRoster(const QByteArray &bytes)
{
    TavrixRoster r;
    const QStringList lines = SplitGameFileLines(DecodeText(bytes));
    const int n = int(lines.size());

    const int context = findHeader(lines, QStringLiteral("[TavrixCompetitionContext]"));
    if (context >= 0) {
        r.hasContext = true;
        r.contextLine = context + 2;
        r.contextText = context + 1 < n ? lines.at(context + 1) : QString();
        // Cuts at the first ";" without trimming, so any further ";" stays in the abbreviation.
        const qsizetype semi = r.contextText.indexOf(QLatin1Char(';'));
        if (semi >= 0) {
            r.season = r.contextText.left(semi);
            r.abbreviation = r.contextText.mid(semi + 1);
            r.contextValid = !r.season.isEmpty() && !r.abbreviation.isEmpty();
        }
    }

    const auto afterEquals = [](const QString &line) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq < 0 ? line : line.mid(eq + 1);
    };
    // Where the next search begins. Each pass either moves it beyond the header just found or
    // leaves the loop, so the loop ends.
    int start = 0;
    for (;;) {
        int header = -1;
        // Unlike findHeader this accepts the header anywhere within a line, but only in this
        // letter case.
        for (int i = start; i < n && header < 0; ++i)
            if (lines.at(i).contains(QLatin1String("[TavrixClub]")))
                header = i;
        if (header < 0)
            break;
        const int first = header + 1;
        if (first >= n) {
            r.skipped << QStringLiteral("Line %1: a team section header with nothing after it was skipped")
                             .arg(header + 1);
            break;
        }
        if (isBlank(lines.at(first))) {
            r.skipped << QStringLiteral("Line %1: a team section header followed by a blank line was skipped")
                             .arg(header + 1);
            start = first;
            continue;
        }
        int last = first;
        // Everything up to the next blank line belongs to this team, so a second club header
        // inside the block is read as one of its lines and starts no new team.
        while (last + 1 < n && !isBlank(lines.at(last + 1)))
            ++last;
        start = last + 1;
        // A single line is the code alone. Two lines are enough for a team, which then has no
        // players.
        if (last == first) {
            r.skipped << QStringLiteral("Line %1: a team section without a team name line was skipped")
                             .arg(header + 1);
            continue;
        }
        TavrixRosterTeam team;
        team.headerLine = header + 1;
        team.code = afterEquals(lines.at(first));
        team.name = afterEquals(lines.at(first + 1)).left(50);
        for (int i = first + 2; i <= last; ++i) {
            const QString &line = lines.at(i);
            // Separators at the end do not count, so "7;x;y;" has three fields and is skipped.
            // Past this check the four text reads below cannot return the "Error" of a missing
            // field.
            if (GameFileFieldCount(line) < 4) {
                team.skipped << QStringLiteral("Line %1: a player line with fewer than four fields was skipped (%2)")
                                 .arg(i + 1)
                                 .arg(line);
                continue;
            }
            team.players.append({i + 1, GameFileText(line, 1), GameFileText(line, 2), GameFileText(line, 3),
                                 GameFileText(line, 4)});
        }
        r.teams.append(team);
    }
    return r;
}

} // namespace pennant::import
