#pragma once
// The competition picker's rules without a window: the statement of its list
// (select part, the where clause of each mode with the day, status and season
// filters, the order), what each tag shows, and the current row as the
// picker's commands read it.
//
// The where clauses are fixed texts; the only value from outside, the season,
// travels as a parameter of the statement.

#include <platform/db/Connection.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace pennant::competitions {

// The highest picker mode.
inline constexpr int PickerModeCount = 20;

// The where clause of Mode (0..19) before the other filters; empty for any
// other mode.
QString PickModeWhere(int mode);

// The day condition of the "Filter by Day" menu: 0 "All Days" (empty), 1..7
// Sunday to Saturday ("Sunday='T'", ...).
QString PickDayFilter(int dayIndex);

// The picker's filters.
struct TPickFilters
{
    int dayIndex = 0;         // 0 all days, 1..7 Sunday..Saturday
    bool historical = false;  // "Historical": RecStatus 0, else 1
    int seasonId = -1;        // -1 or 0: no season filter
};

// The statement of the list: its text and its parameters.
struct TPickStatement
{
    QString sql;
    QVariantList params;
};

// The select list and joins; StyleWords are the shown texts of "Normal",
// "Knockout", "Round Robin" and "No ladder type" (quoted as SQL literals).
QString PickSelectPart(const QStringList &styleWords);
QString PickSelectPart();  // the words through the terminology
inline const QString PickOrderPart = QStringLiteral(" order by DisplayOrder ASC");

// The where part of Mode with the filters: the mode's clause, then
// " and " + day + " " + status (or " " + status), then the season condition
// " and (Season_ID_New=?)". Params gets the season id when there is one.
QString PickWherePart(int mode, const TPickFilters &filters, QVariantList &params);
// The whole statement: select part, where part and order.
TPickStatement PickListStatement(int mode, const TPickFilters &filters);
TPickStatement PickListStatement(int mode, const TPickFilters &filters, const QStringList &styleWords);

// The columns of the list's current row that the commands read.
struct TPickerRow
{
    int compId = 0;
    QString name;
    QString ladderName;
    int compStyle = 1;
    int competitorType = 1;
    bool started = false;
    int numTeams = 0;
    int teamsRegistered = 0;
    int numRounds = 0;
    int lastRoundPlayed = 0;
    bool finalsDrawnUp = false;
    int sportId = 0;
    QString singlesOrDoubles;
    int ladderId = 0;
    int finalsCompStyle = 0;  // style of the finals template; 0 none
};

// The row of Comp_ID as the list reads it (a default row when there is none).
TPickerRow ReadPickerRow(db::Connection &conn, int compId);

// Whether the bracket button shows for the row in Mode: modes 0 and 8, for a
// knockout, or a pool competition whose finals are drawn with a knockout
// template (style 2 or 4).
bool PickerShowsBracket(int mode, const TPickerRow &row);

// What SetupForTag makes of the form for a tag.
struct TPickerTagSetup
{
    QString caption;            // empty: the caption stays
    bool ladderOptions = false; // "&Ladder Options" menu
    bool statsOptions = false;  // "&Statistics Options" menu
    bool showRebuild = false, showBuildAll = false, showAdjust = false, showPrint = false;
    bool printMenu = false;     // the print options drop down from btnPrint
    bool multiSelect = false;   // several rows may be selected; "selected" label shown
    QString rebuildHint, buildAllHint, printHint;
    bool statisticType = false; // "Statistic Type" group shown
    int statisticIndex = -1;    // its choice, -1 unchanged
};
// IncludeAllRounds chooses the ladder rebuild hints.
TPickerTagSetup PickerSetupForTag(int tag, bool includeAllRounds);

// The ladder rebuild hints (with or without "&Include all Rounds").
QString LadderRebuildHint(bool includeAllRounds);
QString LadderBuildAllHint(bool includeAllRounds);

// The help topic and page of the Help button for Mode and Tag.
struct TPickerHelp
{
    int topic = 0;
    QString page;
};
TPickerHelp PickerHelp(int mode, int tag);

// "<n> competitions" and "<n> selected".
QString PickerCountText(int count);
QString PickerSelectedText(int count);

// A choice of the season filter.
struct TPickerSeason
{
    int seasonId = -1;   // -1: no season filter
    QString name;
};

// The live seasons and, first in the name order, the choice of no filter
// (-1) named NoFilterText.
QList<TPickerSeason> PickerSeasons(db::Connection &conn, const QString &noFilterText);

// Whether career statistics are kept (IDCtrl.DoCareer 'T'); false when it cannot be read.
bool CareerStatsKept(db::Connection &conn);

} // namespace pennant::competitions
