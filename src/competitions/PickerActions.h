#pragma once
// What "Select" of the competition picker does in its fixture modes, without
// a window: generate (1), re-draw (2), undo (10), add a round (11) and delete
// a round (16). Each asks its questions through the dialogs service and the
// number and pick-list hooks, and hands the work to the draw and round
// routines of the fixtures.
//
// The competition form is handed in by the picker's window; the windows of
// higher floors (the round editor, clash resolution) are the program's
// competition outer windows (CompetitionOuterWindows.h).

#include "competitions/CompetitionPicker.h"
#include "competitions/FixtureGeneration.h"
#include "fixtures/CompetitionDialogs.h"

#include <platform/db/Connection.h>

#include <QList>
#include <functional>

namespace pennant::competitions {

// Reopens the picker's list on the competition and gives its fresh row.
using PickerReopen = std::function<TPickerRow(int compId)>;
// The competition form on competition CompID of CompStyle, its fixture
// expected.
using PickerCompetitionForm = std::function<void(int compId, int compStyle)>;

// The rounds offered when a round is added (ForDeletion false) or deleted:
//   normal competition: Last_Round_Played .. Num_Rounds without 0 when
//     adding; only the rounds after the last played one when deleting;
//   pool (GroupNo): its COMPGROUPS LastRoundPlayed .. NumRounds, 0 included.
QList<int> PickerRoundNumbers(db::Connection &conn, const TPickerRow &row, int groupNo, bool forDeletion);

// The started first-phase pools of a pool competition a round can be added to.
QList<int> PickerPoolNumbers(db::Connection &conn, int compId);

// The select of the pools and rounds a round may be deleted from: rounds
// outside the finals of which no current match is played (one parameter:
// the competition id).
QString DeletablePoolRoundsSql();

// The windows the actions open, handed by the picker's window: the draw of a
// competition of rounds (the fixture wizard; 1 when a draw was made), the
// number picker and the pick list.
struct PickerWindows {
    TCreateFixture draw;
    std::function<TPickNumberResult(const TPickNumberRequest &)> pickNumber;
    std::function<TPickListResult(const TPickListRequest &)> pickFromList;
};

// The actions by mode; Reopen refreshes the picker's list. Generating opens
// CompetitionForm where the competition needs its teams or its draw there.
void PickerGenerateFixture(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen,
                           const PickerCompetitionForm &competitionForm, const PickerWindows &windows);
void PickerRedrawFixture(db::Connection &conn, const TPickerRow &row, const PickerWindows &windows);
void PickerUndoFixture(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen);
void PickerAddRound(db::Connection &conn, const TPickerRow &row, const PickerWindows &windows);
void PickerDeleteRound(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen,
                       const PickerWindows &windows);

// Runs the action of Mode (1, 2, 10, 11, 16); false for any other mode. A
// missing right raises the refusal (EPYCException) before anything is written.
bool RunPickerFixtureAction(db::Connection &conn, int mode, const TPickerRow &row, const PickerReopen &reopen,
                            const PickerCompetitionForm &competitionForm, const PickerWindows &windows);

} // namespace pennant::competitions
