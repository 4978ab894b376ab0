/*
 * Prepares the analyses of one competition, or of several for the double-ups, and runs a few
 * commands on it. The analyses do not query anything here: each request function joins a
 * statement, its parameters and its captions into a TPickListRequest, which the caller shows.
 * Captions follow the order of the selected columns, so the two must be changed together. The
 * commands that write check the user's right before they touch the database.
 */
#include "competitions/PickerAnalyses.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "fixtures/DrawReset.h"
#include "fixtures/CompetitionName.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/FixtureRepair.h"
#include "reports/ReportSupport.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QFileInfo>

namespace pennant::competitions {

// Counts with one subquery per column, so a team without matches still appears with zeros. A match
// of team 12 against 15 counts as home for 12 and away for 15; against a negative number it is a
// bye for 12, whichever side 12 is on; against 0 it adds to no column.
QString HomeAwayAnalysisSql()
{
    return QStringLiteral(
        "Select t.Name,(Select Count(*) from matches m where m.Recstatus=1 and m.Team_1=c1.competitorid and "
        "m.Team_2>0 and m.comp_id=c1.CompID and m.GroupNo=c1.GroupNo) as HomeMatches,(Select Count(*) from matches m "
        "where m.Recstatus=1 and  m.Team_2=c1.competitorid and m.Team_1>0 and m.comp_id=c1.CompID and "
        "m.GroupNo=c1.GroupNo) as AwayMatches,(Select Count(*) from matches m where m.Recstatus=1 and "
        "((m.Team_1=c1.competitorid and m.Team_2<0) or (m.Team_2=c1.competitorid and m.Team_1<0))  and "
        "m.comp_id=c1.CompID and m.GroupNo=c1.GroupNo) as Byes from competitors c1 join Comp c2  on "
        "c1.CompID=c2.comp_id join Teams t on c1.CompetitorID=t.team_id where c1.groupno=-1 and c1.RecStatus=1 and "
        "c1.CompID=?");
}

QString TimeSlotAnalysisFileName() { return QStringLiteral("TimeSlot Analysis_O.rpt"); }

QString TimeSlotAnalysisSelection(int compId) { return QStringLiteral("{Comp.Comp_ID}=%1").arg(compId); }

void ShowTimeSlotAnalysis(const TPickerRow &row)
{
    // The file name is appended directly, so ReportFolder has to return a path that ends in a
    // separator.
    const QString file = ReportFolder(false, Globals().InterfaceLanguage) + TimeSlotAnalysisFileName();
    // Tested before the report is opened so the user gets a readable message; a folder of that
    // name does not count as the report.
    if (!QFileInfo(file).isFile())
        throw EPYCException(ui::applyTerminology(QStringLiteral(
            "The time slot analysis report is not present, please contact Kestrelby support for assistance")));
    ShowReportWithFilter(file, ui::applyTerminology(QStringLiteral("Time Slot Analysis")),
                         TimeSlotAnalysisSelection(row.compId), true);
}

// The statement and its values grow side by side and must stay in step, as the markers are filled
// by position. Rounds 2, start 5 and competition 7 give the values 2, 5, 7; competition 0 drops
// the last marker together with its value. Values are appended to params, so the caller has to
// pass an empty list.
QString DoubleUpSql(int rounds, int startRound, int compId, bool includeByes, QVariantList &params)
{
    QString sql = QStringLiteral("Select CompName,RoundNo,Team1Name,Team2Name,MatchDate,MatchTime,VenueName,MatchID "
                                 "from GetReplayGames(?) where RoundNo>=?");
    params << rounds << startRound;
    if (compId > 0) {
        sql += QStringLiteral(" and CompID=?");
        params << compId;
    }
    // A bye has a side that is not above 0, so requiring both teams above 0 removes it; this needs
    // no further value.
    if (!includeByes)
        sql += QStringLiteral(" and (Team1>0 and Team2>0)");
    return sql;
}

QString FairPlaySql()
{
    return QStringLiteral("Select Teamname,Yellows,DoubleYellows,Reds,TotalPts from GetFairPlayPts(?)");
}

TPickListRequest HomeAwayAnalysisRequest(const TPickerRow &row)
{
    TPickListRequest r;
    r.Sql = HomeAwayAnalysisSql();
    r.Params = {row.compId};
    r.SortColumn = QStringLiteral("1");
    r.ColumnCaptions = {QStringLiteral("Team Name"), QStringLiteral("Home Matches"), QStringLiteral("Away Matches"),
                        QStringLiteral("Byes")};
    // The terminology is applied before the name is filled in, so a competition name containing a
    // replaced word keeps its spelling.
    r.Caption = ui::applyTerminology(QStringLiteral("Home/Away Analysis for %1")).arg(row.name);
    r.ShowCancel = false;
    return r;
}

TPickListRequest DoubleUpsRequest(int rounds, int startRound, int compId, bool includeByes)
{
    TPickListRequest r;
    // The call fills r.Params while it returns the text, which keeps both from the same set of
    // options.
    r.Sql = DoubleUpSql(rounds, startRound, compId, includeByes, r.Params);
    r.SortColumn = QStringLiteral("0");
    r.ColumnCaptions = {QStringLiteral("Competition"), QStringLiteral("Round"),      QStringLiteral("Team 1"),
                        QStringLiteral("Team 2"),      QStringLiteral("Match Date"), QStringLiteral("Time"),
                        QStringLiteral("Venue"),       QStringLiteral("Match ID")};
    r.Caption = ui::applyTerminology(QStringLiteral("Double Ups"));
    return r;
}

TPickListRequest FairPlayTableRequest(const TPickerRow &row)
{
    TPickListRequest r;
    r.Sql = FairPlaySql();
    r.Params = {row.compId};
    // Columns count from 1 here, so 5 sorts by TotalPts, the last one selected.
    r.SortColumn = QStringLiteral("5");
    r.ColumnCaptions = {QStringLiteral("Team"), QStringLiteral("Yellow"), QStringLiteral("Double Yellow"),
                        QStringLiteral("Red"), QStringLiteral("Total")};
    r.Caption = ui::applyTerminology(QStringLiteral("Fair Play Points for %1")).arg(row.name);
    return r;
}

int SaveFixtureAsTemplate(db::Connection &conn, const TPickerRow &row)
{
    // A new fixture template is an addition: the add right is checked first.
    CheckWrite(NoArea, wkAdd);
    return fixtures::SaveDrawAsFixtureTemplate(conn, row.compId);
}

// A missing right leaves as an exception before any number changes, and the message comes only
// after RenumberMatches has returned. There is no path that returns false.
bool RenumberCompetitionMatches(db::Connection &conn, const TPickerRow &row)
{
    CheckWrite(NoArea, wkEdit);
    RenumberMatches(conn, row.compId);
    ui::dialogs().message(ui::applyTerminology(QStringLiteral("Matches have been renumbered successfully.")));
    return true;
}

// Id 0 stands for all competitions, in line with DoubleUpSql, which adds no competition filter for
// it. The name is joined on after the terminology step and so is shown as stored.
QString DoubleUpLabel(db::Connection &conn, int compId)
{
    if (compId == 0)
        return ui::applyTerminology(QStringLiteral("Showing All Competitions"));
    return ui::applyTerminology(QStringLiteral("Showing Competition")) + QStringLiteral(": ")
        + fixtures::CompetitionName(conn, compId);
}

} // namespace pennant::competitions
