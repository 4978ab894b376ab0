#pragma once
// What "Select" of the competition picker does in its fixture modes, without
// a window: generate (1), re-draw (2), the finals wizard (4), undo (10), add a
// round (11) and delete a round (16). Each asks its questions through the
// dialogs service and the number and pick-list hooks, and hands the work to
// the draw and round routines of the fixtures.
//
// The windows it opens that live elsewhere are reached by name through the
// competition window hooks (CompetitionWindowHooks.h): each says it is not
// available yet until it is installed.

#include "competitions/CompetitionPicker.h"

#include <platform/db/Connection.h>

#include <QList>
#include <functional>

namespace pennant::competitions {

namespace windows {
// args: competition id, the round after which the new round goes, group, caption
inline constexpr const char *RoundEditor = "Round Editor";
// args: competition id
inline constexpr const char *FinalsWizard = "Finals Wizard";
// args: none (the main window's clash resolution)
inline constexpr const char *ClashResolution = "Clash Resolution";
// args: competition id
inline constexpr const char *LadderView = "Ladder View";
// args: competition id, list status (1 current, 2 historical)
inline constexpr const char *LadderAdjustments = "Ladder Adjustments";
// args: competition id, kind ("Player" or "TeamStats"), caption, sport id
inline constexpr const char *StatisticsView = "Statistics";
// args: competition id
inline constexpr const char *RoundStatisticsView = "Round Statistics";
// args: competition id, tag (0 votes, 1 sponsor votes)
inline constexpr const char *VotingTally = "Voting Tally";
// args: match id, competitor kind
inline constexpr const char *MatchEntry = "Full Match Entry";
} // namespace windows

// Reopens the picker's list on the competition and gives its fresh row.
using PickerReopen = std::function<TPickerRow(int compId)>;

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

// The actions by mode; Reopen refreshes the picker's list.
void PickerGenerateFixture(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen);
void PickerRedrawFixture(db::Connection &conn, const TPickerRow &row);
void PickerFinals(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen);
void PickerUndoFixture(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen);
void PickerAddRound(db::Connection &conn, const TPickerRow &row);
void PickerDeleteRound(db::Connection &conn, const TPickerRow &row, const PickerReopen &reopen);

// Runs the action of Mode (1, 2, 4, 10, 11, 16); false for any other mode.
bool RunPickerFixtureAction(db::Connection &conn, int mode, const TPickerRow &row, const PickerReopen &reopen);

} // namespace pennant::competitions
