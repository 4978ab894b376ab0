#pragma once
// The season statistics reports show the statistics the sport records, one
// column each, as the statistics view does. Their templates mark where: a
// suppressed text object named "Statistics" in the details section (its text
// the table, SEASONSTATS or TEAMSEASONSTATS; its left, width, top, height and
// font the area of the columns) and one named "StatisticHeadings" in the page
// header (where their captions go). At preparation the marks give way to one
// field per statistic, right-aligned in cells of equal width; when more
// statistics than fit one line are recorded, further lines follow in details
// sections of their own under the first (and their captions in further
// heading lines, the page header growing by as much).
//
//   AddStatisticColumns(report.definition(), ReadReportStatistics(tr, sport, -7, "EN"));

#include <platform/report/ReportTemplate.h>

#include <QList>
#include <QPair>
#include <QString>

namespace pennant {

namespace db {
class Transaction;
}

struct TReportStatistic {
    int StatID = 0;     // the season column STAT<n>
    QString Caption;    // the abbreviation, as the statistics view heads its column
    QString Name;       // the full name: the column's heading in data exports
    QString DataType;   // 'N' number, 'A' text, 'D' date, 'B' yes/no, 'T' time
    int FieldSize = 0;  // decimals of a number
};

// The kind (-7 players, -8 teams) a table's statistics are; 0 for any other table.
int StatisticKindOfTable(const QString &table);

// The sport's statistics of Kind that its competitions record (an active row
// in ACTIVESTATS of a competition of the sport), in their display order, with
// captions and names in Language ("EN", "FR", "ES"; else the plain columns).
QList<TReportStatistic> ReadReportStatistics(db::Transaction &tr, int sportId, int kind, const QString &language);

// The sports (id and name, by name) of the competitions that have rows in
// Table (SEASONSTATS or TEAMSEASONSTATS; none for any other table). Each
// sport records its own statistics in the same columns, so a report shows
// the rows of one sport under that sport's headings.
QList<QPair<int, QString>> ReportStatisticSports(db::Transaction &tr, const QString &table);
// Narrows the template's rows to the competitions of the sport: a condition
// on the competition of Table (its alias in the template) joins the
// template's own. False when the template does not read Table.
bool RestrictStatisticRowsToSport(report::TemplateDef &def, const QString &table, int sportId);

// Replaces the marks of a template by the statistics' columns (see above).
// Returns the table the mark names ("" when the template has no mark, which
// is left as it is).
QString AddStatisticColumns(report::TemplateDef &def, const QList<TReportStatistic> &statistics);
// The table the template's "Statistics" mark names ("" when none).
QString StatisticColumnsTable(const report::TemplateDef &def);

} // namespace pennant
