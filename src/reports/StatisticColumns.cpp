/*
 * Turns the placeholder objects of a report template into one field per recorded statistic, and
 * narrows the report's rows to one sport. ReadReportStatistics queries the codes into plain
 * records; AddStatisticColumns then lays them out in a template definition in memory, without
 * touching the database. The functions that build SQL or conditions around a table name first pass
 * it through StatisticKindOfTable, which knows two names. StatisticColumnsTable finds its answer
 * in the mark that AddStatisticColumns removes, so it has to be asked first.
 */
#include "reports/StatisticColumns.h"

#include "core/Language.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace pennant {

namespace {

// Decides how many cells share a line, not how wide they are drawn: the final width comes from
// dividing the mark's area.
constexpr int CellWidth = 34; // points: "BLKR" and "100.0" in 7 points

using report::ReportObject;
using report::Section;
using report::SectionType;

// The object named Name in a section of type Type: its section and index, -1 when none.
std::pair<int, int> findMark(const report::TemplateDef &def, SectionType type, const QString &name)
{
    // The first match in section order wins; a second object of the same name stays in the
    // template untouched.
    for (int s = 0; s < int(def.sections.size()); ++s) {
        if (def.sections[s].type != type)
            continue;
        const QList<ReportObject> &objects = def.sections[s].objects;
        for (int o = 0; o < int(objects.size()); ++o)
            if (objects[o].name.compare(name, Qt::CaseInsensitive) == 0)
                return {s, o};
    }
    return {-1, -1};
}

QString numberFormat(const TReportStatistic &s)
{
    // The first letter of the type decides, in either case, and a blank type counts as a number. A
    // number with 2 decimals gives "0.00"; 8 decimals are capped at six. Types other than number
    // and date get no format.
    const QChar kind = s.DataType.trimmed().isEmpty() ? QLatin1Char('N') : s.DataType.trimmed().at(0).toUpper();
    if (kind == QLatin1Char('D'))
        return QStringLiteral("dd/MM/yyyy");
    if (kind == QLatin1Char('N'))
        return s.FieldSize > 0 ? QStringLiteral("0.") + QString(std::min(s.FieldSize, 6), QLatin1Char('0'))
                               : QStringLiteral("0");
    return {};
}

} // namespace

int StatisticKindOfTable(const QString &table)
{
    const QString t = table.trimmed().toUpper();
    if (t == QLatin1String("SEASONSTATS"))
        return -7;
    if (t == QLatin1String("TEAMSEASONSTATS"))
        return -8;
    return 0;
}

QList<TReportStatistic> ReadReportStatistics(db::Transaction &tr, int sportId, int kind, const QString &language)
{
    // Column names cannot be bound as parameters, so the language suffix is put into the query
    // text; sport and kind are bound. "order by 6" means SHOWN_AT by its position, so a column
    // added before it would change the sorting.
    const QString sfx = LanguageCode(language);
    db::Query q(tr, QStringLiteral("select c.STATID, coalesce(c.ABBREV_%1, c.ABBREV) as CAPTION, "
                                   "coalesce(c.NAME_%1, c.NAME) as FULLNAME, c.DATATYPE, c.FIELDSIZE, "
                                   "(select min(a.DISPLAYORDER) from ACTIVESTATS a join COMP m on m.COMP_ID = a.COMPID "
                                   "where a.UNIQUEID = c.UNIQUEID and m.SPORT_ID = c.SPORTID) as SHOWN_AT "
                                   "from STATCODES c where c.SPORTID = ? and c.CODETYPE = ? "
                                   "and c.STATID between 1 and 50 and coalesce(c.IS_ACTIVE, 'T') = 'T' "
                                   "and exists (select 1 from ACTIVESTATS a join COMP m on m.COMP_ID = a.COMPID "
                                   "where a.UNIQUEID = c.UNIQUEID and m.SPORT_ID = c.SPORTID) "
                                   "order by 6, c.CODEID, c.STATID")
                        .arg(sfx));
    q.setParams({sportId, kind});
    QList<TReportStatistic> out;
    QList<int> seen;
    for (q.open(); !q.eof(); q.next()) {
        TReportStatistic s;
        s.StatID = q.asInt("STATID");
        // Several codes may share one season column. The rows come in display order, so of two
        // codes for STAT7 shown at 3 and 9 the one at 3 is kept.
        if (seen.contains(s.StatID))
            continue; // one column per season column
        seen << s.StatID;
        s.Caption = q.asString("CAPTION").trimmed();
        s.Name = q.asString("FULLNAME").trimmed();
        // The caption is settled first and may borrow the name; the name then borrows the caption.
        // With both blank, statistic 7 gets "Stat 7" for both, so neither is left empty.
        if (s.Caption.isEmpty())
            s.Caption = s.Name.isEmpty() ? QStringLiteral("Stat %1").arg(s.StatID) : s.Name;
        if (s.Name.isEmpty())
            s.Name = s.Caption;
        s.DataType = q.asString("DATATYPE");
        s.FieldSize = q.isNull("FIELDSIZE") ? 0 : q.asInt("FIELDSIZE");
        out << s;
    }
    return out;
}

QList<QPair<int, QString>> ReportStatisticSports(db::Transaction &tr, const QString &table)
{
    QList<QPair<int, QString>> sports;
    if (StatisticKindOfTable(table) == 0)
        return sports;
    // Table is one of the two statistics tables: never text from outside.
    db::Query q(tr, QStringLiteral("select coalesce(c.SPORT_ID, 0), max(s.NAME) from COMP c "
                                   "left join SPORTS s on s.ID = coalesce(c.SPORT_ID, 0) "
                                   "where exists (select 1 from %1 x where x.COMPID = c.COMP_ID) "
                                   "group by 1 order by 2, 1")
                        .arg(table.trimmed().toUpper()));
    for (q.open(); !q.eof(); q.next()) {
        // The left join keeps competitions without a sport; they are grouped under id 0 and, when
        // no name is found, listed as "Sport 0".
        const QString name = q.asString(1).trimmed();
        sports.append({q.asInt(0), name.isEmpty() ? QStringLiteral("Sport %1").arg(q.asInt(0)) : name});
    }
    return sports;
}

bool RestrictStatisticRowsToSport(report::TemplateDef &def, const QString &table, int sportId)
{
    const QString name = table.trimmed().toUpper();
    if (StatisticKindOfTable(name) == 0)
        return false;
    for (const report::TableDef &t : def.tables) {
        if (t.name.trimmed().toUpper() != name)
            continue;
        const QString alias = t.alias.trimmed().isEmpty() ? name : t.alias.trimmed();
        // A missing sport counts as 0 here as in ReportStatisticSports, so an id from that list
        // selects the same competitions.
        const QString condition =
            QStringLiteral("%1.COMPID in (select COMP_ID from COMP where coalesce(SPORT_ID, 0) = %2)").arg(alias).arg(sportId);
        // The brackets keep an "or" in the template's own condition from bypassing the sport. Both
        // texts go in with one arg call, so a "%2" inside the template's condition is not taken
        // for a placeholder. A second call adds a further condition and does not replace the
        // first.
        def.where = def.where.trimmed().isEmpty() ? condition
                                                  : QStringLiteral("(%1) and %2").arg(def.where.trimmed(), condition);
        return true;
    }
    return false;
}

QString StatisticColumnsTable(const report::TemplateDef &def)
{
    const auto [s, o] = findMark(def, SectionType::Details, QStringLiteral("Statistics"));
    return s < 0 ? QString() : def.sections[s].objects[o].text.trimmed().toUpper();
}

QString AddStatisticColumns(report::TemplateDef &def, const QList<TReportStatistic> &statistics)
{
    const auto [detailsAt, markAt] = findMark(def, SectionType::Details, QStringLiteral("Statistics"));
    if (detailsAt < 0)
        return {};
    // Copied, because the object is removed from its list below while its position and font are
    // still needed.
    const ReportObject mark = def.sections[detailsAt].objects[markAt];
    const QString table = mark.text.trimmed().toUpper();
    def.sections[detailsAt].objects.removeAt(markAt);
    std::optional<ReportObject> headingMark;
    int headerAt = -1;
    if (const auto [s, o] = findMark(def, SectionType::PageHeader, QStringLiteral("StatisticHeadings")); s >= 0) {
        headingMark = def.sections[s].objects[o];
        def.sections[s].objects.removeAt(o);
        headerAt = s;
    }
    // The marks are gone by now, so a report without statistics does not print the placeholders.
    if (statistics.isEmpty())
        return table;

    // An area 340 wide holds 10 cells a line, so 23 statistics need (23 + 9) / 10 = 3 lines of
    // cells 34 wide, while 4 statistics share one line in cells of 85. The lower limit of 1 keeps
    // an area narrower than a cell from causing a division by zero.
    const int perLine = std::max(1, mark.width / CellWidth);
    const int lines = (int(statistics.size()) + perLine - 1) / perLine;
    const int cell = mark.width / std::min<int>(perLine, int(statistics.size()));
    const int lineHeight = std::max(mark.height, 1);
    // The lines after the first: details sections of their own under it, so
    // that data exports take the columns line after line.
    for (int line = 1; line < lines; ++line) {
        Section more;
        more.name = def.sections[detailsAt].name + QStringLiteral("Statistics%1").arg(line + 1);
        more.type = SectionType::Details;
        more.height = lineHeight;
        more.backColor = def.sections[detailsAt].backColor;
        def.sections.insert(detailsAt + line, more);
    }
    // The new sections went in right after the details section, so a page header standing behind
    // it has moved by as many places.
    if (headerAt > detailsAt)
        headerAt += lines - 1;
    for (int i = 0; i < int(statistics.size()); ++i) {
        const TReportStatistic &s = statistics[i];
        const int line = i / perLine, at = i % perLine;
        ReportObject field;
        field.name = QStringLiteral("Stat%1").arg(s.StatID);
        field.kind = report::okField;
        field.fieldKind = report::fkDatabase;
        field.source = QStringLiteral("{%1.STAT%2}").arg(table).arg(s.StatID);
        field.heading = s.Name;
        field.format = numberFormat(s);
        field.left = mark.left + at * cell;
        // Further lines have a section of their own and start at its top; only the first keeps the
        // mark's offset.
        field.top = line == 0 ? mark.top : 0;
        field.width = cell;
        field.height = mark.height;
        field.font = mark.font;
        field.align = 2;
        def.sections[detailsAt + line].objects.append(field);
        if (headingMark) {
            ReportObject caption;
            caption.name = QStringLiteral("HeadingStat%1").arg(s.StatID);
            caption.kind = report::okText;
            caption.text = s.Caption;
            caption.left = field.left;
            caption.top = headingMark->top + line * headingMark->height;
            caption.width = cell;
            caption.height = headingMark->height;
            caption.font = headingMark->font;
            caption.align = 2;
            def.sections[headerAt].objects.append(caption);
        }
    }
    if (headingMark && lines > 1) {
        // The header grows by the further heading lines; what stands below the first moves down.
        const int extra = (lines - 1) * headingMark->height;
        Section &header = def.sections[headerAt];
        header.height += extra;
        // With a heading at top 20, height 10 and three lines, extra is 20 and an object at 30
        // moves to 50. The new captions are left out by their name, as they already stand on their
        // final lines.
        for (ReportObject &o : header.objects)
            if (o.top >= headingMark->top + headingMark->height && !o.name.startsWith(QLatin1String("HeadingStat")))
                o.top += extra;
    }
    return table;
}

} // namespace pennant
