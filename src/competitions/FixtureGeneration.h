#pragma once
// Drawing a competition's fixture from the competition form: which fixture
// and finals templates fit the competition, which group or pools get a
// fixture and in which draw mode, the checks on the competitors first, the
// undo of a drawn stage, and when the generate and undo buttons make sense.
//
// The draw itself is the fixture generator's (TStatsModule::CreateFixture):
// it is handed in as a function so that the competition routines stay free of
// windows. Every question goes through the dialogs service.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

#include <QChar>
#include <QString>
#include <QVariantList>

#include <functional>

namespace pennant::competitions {

// A select with its values.
struct TTemplateList
{
    QString sql;
    QVariantList params;
};

// The fixture templates for "Fixture Template" / "Pool Fixture Template".
// CompStyle 1 normal, 2 knockout, 3 pools; PoolStyle 'M' all pools together,
// else one pool at a time. CompNo is the number of competitors the list is
// for (see FixtureTemplateCompNo); knockouts take none.
TTemplateList FixtureTemplates(int compStyle, QChar poolStyle, int compNo, const QString &language);
// Opens a template choice (key FIXTUREID, shown DISPLAYNAME) on List.
void ApplyTemplateList(db::DataSet &choices, const TTemplateList &list);
// The CompNo the competition's own values give: NUM_TEAMS for normal
// competitions, NUM_TEAMS - 4 for all pools together, TEAMSPERGROUP for one
// pool at a time.
int FixtureTemplateCompNo(int compStyle, QChar poolStyle, int numTeams, int teamsPerGroup);

// The finals templates for "Finals Fixture": FinalsType below 3 knockout
// finals (those for at least Progressing competitors when TeamsToProgressSet),
// 3 round robin (exactly Progressing, every one when Progressing <= 0).
TTemplateList FinalsTemplates(int finalsType, int progressing, bool teamsToProgressSet, const QString &language);
// The number progressing into the finals: TEAMSTOPROGRESS of the last level
// when the competition has levels, else of the competition.
int FinalsProgressing(db::Connection &conn, int compId);

// The generator: (competition, group, draw mode, competitor type) -> 1
// created, 2 cancelled or failed, 0 nothing done.
using TCreateFixture = std::function<int(int compId, int groupNo, int mode, int competitorType)>;

struct TGenerateOutcome
{
    bool created = false;         // at least one group was drawn
    bool setGenerated = false;    // FixtureGenerated is to be set to Generated
    bool generated = false;
    bool openMatchPicker = false; // show the drawn matches (all rounds)
};

// Draws the stage Stage (level Level for 'P') of the competition, whose
// record the caller has committed. Asks, refuses and reports as the
// competition's style and stage need; nothing is drawn after a refusal.
TGenerateOutcome GenerateFixture(db::Connection &conn, int compId, QChar stage, int level,
                                 const TCreateFixture &createFixture);

// "Are you sure you wish to undo this fixture?"; on Yes BeforeUndo runs (the
// caller commits its record; false stops) and the stage's draw is undone
// (fixtures::UndoDraw), then the user is told whether it was. True when
// undone.
bool UndoFixture(db::Connection &conn, int compId, QChar stage, int level, const std::function<bool()> &beforeUndo);

struct TFixtureButtons
{
    bool generate = false;
    bool undo = false;
};
// The generate and undo buttons for the stage the form shows.
TFixtureButtons FixtureButtonStates(db::Connection &conn, int compId, QChar stage, int level);

} // namespace pennant::competitions
