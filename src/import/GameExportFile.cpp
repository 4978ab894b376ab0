/*
 * Reads the bytes of an export file into a TGameExport without touching a database. The text is
 * cut into lines, the layout picks a reader (readMarked for the two layouts with "99" in the third
 * field, readKeyed for the key-carrying one), and shapeOf tells teamLine and playerLine where each
 * value of a line belongs. readValues fills the STAT columns first and the derived ones are worked
 * out from them afterwards. A fault throws ExportFileError, so a caller gets a whole game or none.
 */
#include "import/GameExportFile.h"

#include "platform/text/TextDecodingUtf8.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace pennant::gameimport {

namespace {

// The line number picks the text: below 0 the file could not be read, 0 the whole file is at
// fault, above 0 one line is. The detail in what is dropped in the first case.
QString errorText(const QString &fileName, int line, const QString &what)
{
    if (line < 0)
        return QStringLiteral("The import file %1 does not exist.").arg(fileName);
    if (line == 0)
        return QStringLiteral("The import file %1 is not a valid import file: %2.").arg(fileName, what);
    return QStringLiteral("The import file %1 is not a valid import file: line %2: %3.").arg(fileName).arg(line).arg(what);
}

} // namespace

// The text goes to the base class as a std::string for what() and is kept as a QString as well, so
// that message() needs no conversion back.
ExportFileError::ExportFileError(const QString &fileName, int line, const QString &what)
    : std::runtime_error(errorText(fileName, line, what).toStdString()), fileName_(fileName),
      message_(errorText(fileName, line, what)), line_(line)
{
}

namespace {

// Where the values of a line start and which STAT column each value goes to.
struct ValueMap
{
    int first;           // index (from 0) of the first value field
    QList<int> columns;  // column of value i (0: not stored)
    int timeIndex;       // index of the time-played field among the values (-1: none)
    int minValues;       // values a line must carry
};

// Values 1..25 of the box-score layouts: 1-14 -> STAT1-14, 15 and 16 not
// stored, 17-21 -> STAT15-19, 22-25 not stored; value 26 is the time played.
QList<int> boxScoreColumns()
{
    // Entry i belongs to value i + 1: value 17 sits at index 16 and goes to STAT15 (17 - 2). The
    // zeros for 15, 16 and 22-25 hold their places, or the values after them would be read from
    // the wrong fields.
    QList<int> c;
    for (int v = 1; v <= 25; ++v)
        c << (v <= 14 ? v : v <= 16 ? 0 : v <= 21 ? v - 2 : 0);
    return c;
}

// Positions 0..24 of the live-statistics layout; 25 is the time played.
QList<int> liveStatisticsColumns(bool team)
{
    QList<int> c;
    for (int p = 0; p <= 24; ++p) {
        // Positions 7, 19 and 20, and for players also 21 to 23, match no branch and keep 0. STAT8
        // is therefore absent from a live row and counts 0 where deriveFull subtracts it.
        int col = 0;
        if (p <= 6)
            col = p + 1;
        else if (p >= 8 && p <= 13)
            col = p + 1;
        else if (p == 14)
            col = 23;
        else if (p == 15)
            col = 22;
        else if (p >= 16 && p <= 18)
            col = p - 1;
        else if (team && p == 21)
            col = 34;
        else if (team && p == 22)
            col = 33;
        else if (team && p == 23)
            col = 32;
        else if (p == 24)
            col = 19;
        c << col;
    }
    return c;
}

class Reader
{
public:
    Reader(const QString &fileName, const QStringList &lines) : file_(fileName), lines_(lines) {}

    // Takes an index from 0 and reports the line from 1. This stays right because the readers drop
    // blank lines only at the end of the file.
    [[noreturn]] void fail(int index, const QString &what) const { throw ExportFileError(file_, index + 1, what); }

    // Every comma separates; there is no quoting. Empty fields are kept, so "0,1,,x" gives four
    // fields and the positions after a gap hold.
    QStringList fields(int index) const { return lines_.at(index).split(QLatin1Char(',')); }

    // Unlike number(), an empty field is an error here, since a pass, key or score has no sensible
    // default.
    int wholeNumber(int index, const QString &text, const QString &what) const
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok)
            fail(index, QStringLiteral("the %1 \"%2\" is not a whole number").arg(what, text));
        return v;
    }

    // A value: a number, or empty (0).
    double number(int index, const QString &text, int valueNo) const
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(index, QStringLiteral("value %1 \"%2\" is not a number").arg(valueNo).arg(text));
        // No statistic of one game comes near this; beyond it sums would overflow.
        if (std::fabs(v) > 1e6)
            fail(index, QStringLiteral("value %1 \"%2\" is out of range").arg(valueNo).arg(text));
        return v;
    }

    // Minutes, a colon and seconds, both whole numbers; empty counts 0.
    double timePlayed(int index, const QString &text) const
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return 0;
        const int colon = t.indexOf(QLatin1Char(':'));
        bool okMinutes = false, okSeconds = false;
        // "12:30" gives 12 + 30 / 60 = 12.5. With no colon neither part is parsed and the check
        // below fails the line; ":30" fails too, as its minutes are empty.
        const int minutes = colon < 0 ? 0 : t.left(colon).toInt(&okMinutes);
        const int seconds = colon < 0 ? 0 : t.mid(colon + 1).toInt(&okSeconds);
        if (colon < 0 || !okMinutes || !okSeconds || minutes < 0 || seconds < 0)
            fail(index, QStringLiteral("the time played \"%1\" is not minutes:seconds").arg(text));
        return minutes + seconds / 60.0;
    }

    const QString &file() const { return file_; }
    const QStringList &lines() const { return lines_; }

private:
    QString file_;
    QStringList lines_;
};

// No attempts gives 0 instead of a division by zero; 8 of 20 gives 40.
double pct(double part, double whole)
{
    return whole == 0 ? 0 : part / whole * 100;
}

// Cuts towards zero (7.9 gives 7), and a column absent from the map counts 0. The limit in
// number() keeps the value well inside an int.
int whole(const TStatValues &s, int col)
{
    return int(std::trunc(s.value(col)));
}

// The derived columns of the name-keyed and live-statistics rows. Sums and
// percentages take the stored values as whole numbers.
void deriveFull(TStatValues &s, double &stat28Base, bool fileHas2223)
{
    // Both lambdas look into s at the time of the call, so the order below matters: a column
    // derived from another derived one must come after it.
    const auto w = [&](int c) { return whole(s, c); };
    // With STAT16 = 5, STAT2 = 8 and STAT5 = 4 this is 5 + 16 + 12 = 33.
    s[21] = w(16) + 2 * w(2) + 3 * w(5);
    s[24] = w(13) + w(14);
    s[25] = w(1) + w(4);
    s[26] = w(2) + w(5);
    // Needs STAT25 and STAT26 from the lines above: 12 made of 30 gives 40. The three percentages
    // below replace whatever the file carried in STAT3, STAT6 and STAT17.
    s[27] = pct(w(26), w(25));
    s[3] = pct(w(2), w(1));
    s[6] = pct(w(5), w(4));
    s[17] = pct(w(16), w(15));
    const auto d = [&](int c) { return s.value(c); };
    // Adds the credits and takes off the missed shots and the other debits, with fractions kept.
    // With STAT21 = 33, STAT9-11 = 4, 3, 5 and STAT24 = 10 the credits are 55; misses of 6 and 12,
    // STAT12 = 2, STAT7 = 3 and STAT8 = 0 make 23, so the base is 32.
    stat28Base = (d(21) + d(9) + d(10) + d(11) + d(24)) - ((d(4) - d(5)) + (d(1) - d(2)) + d(12) + d(7) + d(8));
    // Without both columns in the file STAT28 stays out of the map. The row is then written
    // without it, and the caller has to complete it from stat28Base.
    if (fileHas2223) {
        s[28] = stat28Base + d(22) - d(23);
    }
}

struct LineShape
{
    // The name is the last of these fields, at index lead - 1, and lead equals the first index of
    // both value maps. A line that has lead fields can therefore be read up to its name.
    int lead;             // fields before the values (pass, side, [key,] 99/no, name)
    ValueMap team, player;
    bool keyed;
    bool live;
};

LineShape shapeOf(ExportLayout layout)
{
    // The box-score layouts demand 25 values of a team and 26 of a player, the last being the
    // time, so a name-keyed player line needs 30 fields and a keyed one 31. Live lines have a
    // minimum of 0 and may end early.
    switch (layout) {
    case ExportLayout::NameKeyed:
        return {4, {4, boxScoreColumns(), -1, 25}, {4, boxScoreColumns(), 25, 26}, false, false};
    case ExportLayout::KeyCarrying:
        return {5, {5, boxScoreColumns(), -1, 25}, {5, boxScoreColumns(), 25, 26}, true, false};
    case ExportLayout::LiveStatistics:
        break;
    }
    return {4, {4, liveStatisticsColumns(true), 25, 0}, {4, liveStatisticsColumns(false), 25, 0}, false, true};
}

void readValues(const Reader &r, int index, const QStringList &f, const ValueMap &map, TStatValues &stats,
                bool wholeNumbers, double *time)
{
    // The demand is on the number of fields, not on their content: an empty field counts as
    // present and is read as 0.
    const int available = int(f.size()) - map.first;
    if (available < map.minValues)
        r.fail(index, QStringLiteral("the line has %1 values where %2 are needed").arg(qMax(available, 0)).arg(map.minValues));
    for (int i = 0; i < map.columns.size(); ++i) {
        if (map.first + i >= f.size())
            break;  // a missing value counts 0 (live statistics)
        // Parsed before the column is looked at, so bad text fails the line even in a field that
        // is not stored.
        const double v = r.number(index, f.at(map.first + i), i + 1);
        if (map.columns.at(i) == 0)
            continue;
        // With wholeNumbers a value that has a fraction is stored as 0, not cut: 12 stays 12, 12.5
        // becomes 0.
        stats[map.columns.at(i)] = wholeNumbers ? (v == std::trunc(v) ? v : 0) : v;
    }
    // Puts in the columns a short live line did not reach. Only columns in the map are written, so
    // without this an old value in the row would survive a new import.
    for (int c : map.columns)
        if (c != 0 && !stats.contains(c))
            stats[c] = 0;
    // The time field is at first + timeIndex, index 29 in the three layouts' unkeyed player lines
    // and 30 in keyed ones. A line that ends before it counts as no time played.
    if (time && map.timeIndex >= 0)
        *time = map.first + map.timeIndex < f.size() ? r.timePlayed(index, f.at(map.first + map.timeIndex)) : 0;
}

void splitName(const QString &name, bool trimParts, QString &first, QString &surname)
{
    // Only the first blank divides: "Anna Maria Lee" gives "Anna" and "Maria Lee". A name without
    // a blank is all surname, with an empty first name.
    const int blank = name.indexOf(QLatin1Char(' '));
    first = blank < 0 ? QString() : name.left(blank);
    surname = blank < 0 ? name : name.mid(blank + 1);
    if (trimParts) {
        first = first.trimmed();
        surname = surname.trimmed();
    }
}

TExportTeamLine teamLine(const Reader &r, const LineShape &shape, int index, int side)
{
    // The side comes from the caller, which counts blocks; the side field in the line itself is
    // not read. The length check must come first, as the fields up to the name are then taken by
    // index.
    const QStringList f = r.fields(index);
    if (f.size() < shape.lead)
        r.fail(index, QStringLiteral("a team line needs at least %1 fields").arg(shape.lead));
    TExportTeamLine t;
    t.line = index + 1;
    t.side = side;
    t.pass = r.wholeNumber(index, f.at(0), QStringLiteral("pass"));
    if (t.pass < 0)
        r.fail(index, QStringLiteral("the pass %1 is negative").arg(t.pass));
    if (shape.keyed)
        t.key = r.wholeNumber(index, f.at(2), QStringLiteral("team key"));
    t.name = f.at(shape.lead - 1).trimmed();
    double time = 0;
    // Name-keyed team rows take whole numbers; the key-carrying and
    // live-statistics rows take the numbers as they are.
    readValues(r, index, f, shape.team, t.stats, !shape.keyed && !shape.live, shape.live ? &time : nullptr);
    // The same sum deriveFull puts into STAT21, kept as an int because it is used as the match
    // score.
    t.points = whole(t.stats, 16) + 2 * whole(t.stats, 2) + 3 * whole(t.stats, 5);
    // Keyed rows get just these derived columns. Their percentages in STAT3, STAT6 and STAT17 stay
    // as the file gave them, and STAT24 and STAT28 are not in the map at all.
    if (shape.keyed) {
        t.stats[21] = t.points;
        t.stats[25] = whole(t.stats, 1) + whole(t.stats, 4);
        t.stats[26] = whole(t.stats, 2) + whole(t.stats, 5);
        t.stats[27] = pct(whole(t.stats, 26), whole(t.stats, 25));
    } else {
        // Live team lines carry a time; box-score team rows leave STAT20 out.
        if (shape.live)
            t.stats[20] = time;
        deriveFull(t.stats, t.stat28Base, shape.live);
    }
    return t;
}

TExportPlayerLine playerLine(const Reader &r, const LineShape &shape, int index, int side)
{
    const QStringList f = r.fields(index);
    if (f.size() < shape.lead)
        r.fail(index, QStringLiteral("a player line needs at least %1 fields").arg(shape.lead));
    TExportPlayerLine p;
    p.line = index + 1;
    p.side = side;
    // Checked only to reject a malformed line; the number is not kept, because the callers pass in
    // players of the whole game alone.
    r.wholeNumber(index, f.at(0), QStringLiteral("pass"));
    // Walks on from the field after the side: key, number, name at 2, 3, 4 in a keyed line, or
    // number and name at 2 and 3.
    int at = 2;
    if (shape.keyed)
        p.key = r.wholeNumber(index, f.at(at++), QStringLiteral("player key"));
    p.playNo = f.at(at++).trimmed();
    p.fullName = f.at(at).trimmed();
    // Live names are trimmed before and after the split, so two blanks between the parts leave
    // none on the surname. In the other layouts the parts keep the blanks of the file.
    splitName(shape.live ? f.at(at).trimmed() : f.at(at), shape.live, p.firstName, p.surname);
    readValues(r, index, f, shape.player, p.stats, false, &p.minutes);
    // Set for each layout, as no value list maps to STAT20.
    p.stats[20] = p.minutes;
    if (shape.keyed) {
        p.stats[21] = whole(p.stats, 16) + 2 * whole(p.stats, 2) + 3 * whole(p.stats, 5);
    } else {
        deriveFull(p.stats, p.stat28Base, shape.live);
    }
    return p;
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

// The name-keyed and live-statistics layouts: a team line has "99" as its
// third field; every team line opens a block of that team's players; two
// blocks make a pass.
TGameExport readMarked(ExportLayout layout, const QString &fileName, const QStringList &input)
{
    // Works on a copy, since trailing blank lines are dropped. A blank line left after this lies
    // between others and is an error in this layout.
    QStringList lines = input;
    while (!lines.isEmpty() && isBlank(lines.last()))
        lines.removeLast();
    const Reader r(fileName, lines);
    if (lines.isEmpty())
        throw ExportFileError(fileName, 0, QStringLiteral("it holds no lines"));
    const LineShape shape = shapeOf(layout);
    const auto isTeamLine = [&](int i) {
        const QStringList f = r.fields(i);
        bool ok = false;
        return f.size() > 2 && f.at(2).trimmed().toInt(&ok) == 99 && ok;
    };
    // Guarantees that a block is open before the first player line, so block is at least 1 when a
    // player is read.
    if (!isTeamLine(0))
        r.fail(0, QStringLiteral("the first line is not a team line"));

    TGameExport g;
    g.fileName = fileName;
    g.layout = layout;
    // Counts the team lines seen so far. Before a team line is read, block 0 means side 1 of the
    // first pass, 1 its side 2, and 2 side 1 of the next pass.
    int block = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlank(lines.at(i)))
            r.fail(i, QStringLiteral("the line is empty"));
        const int side = block % 2 + 1;
        if (isTeamLine(i)) {
            TExportTeamLine t = teamLine(r, shape, i, side);
            const int pass = block / 2;
            // At side 2 the last team stored is its partner in the same pass, so there is one to
            // compare with.
            if (side == 2 && t.pass != g.teams.last().pass)
                r.fail(i, QStringLiteral("the second team's pass %1 differs from the first team's %2")
                              .arg(t.pass)
                              .arg(g.teams.last().pass));
            // A new pass must bring a new pass number. The pass > 0 test also keeps last() off the
            // empty list at the first line.
            if (side == 1 && pass > 0 && t.pass == g.teams.last().pass)
                r.fail(i, QStringLiteral("a third team line in pass %1").arg(t.pass));
            g.teams << t;
            ++block;
        } else if (block <= 2) {
            // Player lines of pass 0; those of periods are not read.
            g.players << playerLine(r, shape, i, block);
        }
    }
    if (g.teams.size() < 2)
        throw ExportFileError(fileName, lines.size(), QStringLiteral("no second team line follows line 1"));
    if (g.teams.size() % 2 != 0)
        throw ExportFileError(fileName, g.teams.last().line,
                              QStringLiteral("the team line of pass %1 has no second team").arg(g.teams.last().pass));
    // team(1) and team(2) take the first two entries as the whole game, so a file that begins with
    // a period would give a period's points as the result.
    if (g.teams.first().pass != 0)
        r.fail(0, QStringLiteral("the first pass is %1, not 0").arg(g.teams.first().pass));
    return g;
}

// The key-carrying layout: blocks ended by empty lines, then two closing lines.
TGameExport readKeyed(const QString &fileName, const QStringList &input)
{
    QStringList lines = input;
    while (!lines.isEmpty() && isBlank(lines.last()))
        lines.removeLast();
    const Reader r(fileName, lines);
    if (lines.isEmpty())
        throw ExportFileError(fileName, 0, QStringLiteral("it holds no lines"));
    const LineShape shape = shapeOf(ExportLayout::KeyCarrying);

    // Blocks of non-empty lines (first and last index).
    QList<QPair<int, int>> blocks;
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlank(lines.at(i)))
            continue;
        int j = i;
        while (j + 1 < lines.size() && !isBlank(lines.at(j + 1)))
            ++j;
        blocks.append({i, j});
        i = j;
    }
    if (blocks.first().first != 0)
        r.fail(0, QStringLiteral("the file starts with an empty line"));
    // The last block has to be the closing lines. Taking it off the list leaves team blocks only,
    // which the count checks below rely on.
    const QPair<int, int> closing = blocks.takeLast();
    if (closing.second - closing.first != 1 || blocks.isEmpty())
        throw ExportFileError(fileName, closing.first + 1,
                              blocks.isEmpty() ? QStringLiteral("no second team block follows the first")
                                               : QStringLiteral("the file does not end with the two closing lines"));
    if (blocks.size() < 2)
        throw ExportFileError(fileName, blocks.first().second + 2, QStringLiteral("no second team block follows the first"));
    if (blocks.size() % 2 != 0)
        throw ExportFileError(fileName, blocks.last().first + 1,
                              QStringLiteral("the team block of line %1 has no second team").arg(blocks.last().first + 1));

    TGameExport g;
    g.fileName = fileName;
    g.layout = ExportLayout::KeyCarrying;
    for (int b = 0; b < blocks.size(); ++b) {
        const int side = b % 2 + 1;
        const int first = blocks.at(b).first;
        const QStringList f = r.fields(first);
        // The key takes the third field here, which moves the "99" one field on. It is compared as
        // text.
        if (f.size() < 4 || f.at(3).trimmed() != QLatin1String("99"))
            r.fail(first, QStringLiteral("a team line with \"99\" as its fourth field is expected"));
        TExportTeamLine t = teamLine(r, shape, first, side);
        if (side == 2 && t.pass != g.teams.last().pass)
            r.fail(first, QStringLiteral("the second team's pass %1 differs from the first team's %2")
                              .arg(t.pass)
                              .arg(g.teams.last().pass));
        g.teams << t;
        // Players are read from the two blocks of the first pass; lines of later blocks are
        // skipped without being checked.
        if (b < 2)
            for (int i = first + 1; i <= blocks.at(b).second; ++i)
                g.players << playerLine(r, shape, i, side);
    }
    if (g.teams.first().pass != 0)
        r.fail(0, QStringLiteral("the first pass is %1, not 0").arg(g.teams.first().pass));
    // The closing lines must come in the order of side 1, side 2, so that index s of both arrays
    // belongs to side s + 1. The third field is not read.
    for (int s = 0; s < 2; ++s) {
        const int index = closing.first + s;
        const QStringList f = r.fields(index);
        if (f.size() < 4)
            r.fail(index, QStringLiteral("a closing line needs 4 fields"));
        const int side = r.wholeNumber(index, f.at(0), QStringLiteral("side"));
        if (side != s + 1)
            r.fail(index, QStringLiteral("the closing line of side %1 is expected").arg(s + 1));
        g.closingKey[s] = r.wholeNumber(index, f.at(1), QStringLiteral("team key"));
        g.closingScore[s] = r.wholeNumber(index, f.at(3), QStringLiteral("final score"));
    }
    return g;
}

} // namespace

QStringList ExportFileLines(const QByteArray &bytes)
{
    const std::string text = DecodeTextUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QString s = QString::fromStdString(text);
    // CR LF has to go first. Replacing the lone CR before it would turn each CR LF into two
    // breaks, and the empty lines between would end blocks in the key-carrying layout.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = s.split(QLatin1Char('\n'));
    // A text ending in a line break leaves one empty piece after the split. An empty file leaves
    // just that piece, so the result is an empty list, which the readers reject.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TGameExport ReadNameKeyedExport(const QString &fileName, const QStringList &lines)
{
    return readMarked(ExportLayout::NameKeyed, fileName, lines);
}

TGameExport ReadKeyCarryingExport(const QString &fileName, const QStringList &lines)
{
    return readKeyed(fileName, lines);
}

TGameExport ReadLiveStatisticsExport(const QString &fileName, const QStringList &lines)
{
    return readMarked(ExportLayout::LiveStatistics, fileName, lines);
}

TGameExport ReadGameExport(ExportLayout layout, const QString &fileName, const QStringList &lines)
{
    switch (layout) {
    case ExportLayout::NameKeyed:
        return ReadNameKeyedExport(fileName, lines);
    case ExportLayout::KeyCarrying:
        return ReadKeyCarryingExport(fileName, lines);
    case ExportLayout::LiveStatistics:
        break;
    }
    return ReadLiveStatisticsExport(fileName, lines);
}

TGameExport ReadGameExportFile(ExportLayout layout, const QString &fileName)
{
    QFile file(fileName);
    // A directory, a missing file and one that cannot be opened all give the same error, with line
    // -1.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw ExportFileError(fileName, -1, {});
    return ReadGameExport(layout, fileName, ExportFileLines(file.readAll()));
}

int MatchNumberInFileName(const QString &fileName)
{
    // The name up to its last dot: "PTXG123.exp" gives "ptxg123" and then 123, while
    // "ptxg12.3.exp" leaves "12.3", which is no whole number and gives -100.
    QString base = QFileInfo(fileName).completeBaseName().toLower();
    base.remove(QLatin1String("ptxg"));
    bool ok = false;
    const int n = base.toInt(&ok);
    return ok ? n : -100;
}

} // namespace pennant::gameimport
