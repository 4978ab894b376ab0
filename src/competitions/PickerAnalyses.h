#pragma once
// The analyses the competition picker offers on a drawn competition (home
// and away games, double-ups, the fair-play table) as statements for the
// pick-list dialog, and the commands of its pop-up menu that hand the
// competition on. Values travel as parameters.

#include "competitions/CompetitionPicker.h"
#include "fixtures/CompetitionDialogs.h"

#include <platform/db/Connection.h>

#include <QString>
#include <QVariantList>

namespace pennant::competitions {

// Every team of group -1 with its home matches (it is Team_1 against a real
// team), away matches (Team_2 against a real team) and byes (the other side a
// placeholder); current matches only; an undecided side counts nowhere. One
// parameter: the competition id.
QString HomeAwayAnalysisSql();

// The double-up search of "Double Up Options": Rounds as the procedure's
// argument, from StartRound on, of one competition (CompId above 0) or all,
// without byes unless IncludeByes. Params gets the values in order.
QString DoubleUpSql(int rounds, int startRound, int compId, bool includeByes, QVariantList &params);

// The fair-play table of a competition (one parameter: its id).
QString FairPlaySql();

// The pick-list dialogs of the analyses: what each shows, with its captions.
TPickListRequest HomeAwayAnalysisRequest(const TPickerRow &row);
TPickListRequest DoubleUpsRequest(int rounds, int startRound, int compId, bool includeByes);
TPickListRequest FairPlayTableRequest(const TPickerRow &row);

// "Time Slot Analysis": the report "TimeSlot Analysis_O.rpt" of the report
// folder for the row's competition (its own selection kept); when the folder
// lacks it, EPYCException says so (the picker shows it) and nothing else happens.
QString TimeSlotAnalysisFileName();
QString TimeSlotAnalysisSelection(int compId);
void ShowTimeSlotAnalysis(const TPickerRow &row);

// "&Save Fixture as Template": needs the add right (EPYCException otherwise).
int SaveFixtureAsTemplate(db::Connection &conn, const TPickerRow &row);

// "Renumber Match Numbers": needs the edit right; tells
// "Matches have been renumbered successfully." when done.
[[nodiscard]] bool RenumberCompetitionMatches(db::Connection &conn, const TPickerRow &row);

// The label of "Double Up Options": "Showing All Competitions" for 0, else
// "Showing Competition: " and the competition's name.
QString DoubleUpLabel(db::Connection &conn, int compId);

} // namespace pennant::competitions
