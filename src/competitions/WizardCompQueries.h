#pragma once
// The statements of the competition wizard (TWizardComp): the selects of its
// data sets and lists, the single values it reads, and the removal of the vote
// statistics. Values go in as parameters; only the language code ("EN", "FR"
// or "ES") is part of a statement's text.

#include "fixtures/CompetitorNumbers.h"
#include "fixtures/DrawGenerator.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant::competitions {

// The competition's row (:ParamCompID), written back to COMP by COMP_ID. (Its
// level rows: CompLevelStatement.)
QString WizardCompStatement();
// The other competitions of a record status (:CurrentComp, between :r1 and :r2).
QString OtherCompetitionsStatement();

// The lists of the wizard's fields (Language "EN", "FR" or "ES").
struct TWizardLookups
{
    QString sports, leagues, finalsSystems, compLevels, venueLevels, votingSystems, matchFixtures, seasons,
        knockoutSizes;
    QString ladderTypes;   // :SportID
    QString compTypes;     // :SportID, the sport's types and those kept without a sport
    QString statProfiles;  // :SportID
};
TWizardLookups WizardLookupStatements(const QString &language);

// The draw templates offered for a competition style (1 normal, 2 knockout,
// 3 round robin), the number of competitors between :Low and :High.
QString WizardFixtureTemplatesStatement(int compStyle, const QString &language);
// The finals systems for at most :High competitors.
QString WizardFinalsSystemsStatement(const QString &language);
// The templates of a finals stage of Style (2 knockout, 3 round robin), the
// number of competitors between :Low and :High; empty for any other style.
QString WizardFinalsFixturesStatement(int style, const QString &language);

// --- sizes -------------------------------------------------------------------------

// The largest competition the wizard sets up, so that its draw stays one a
// season can play: rounds within two years of weekly rounds, teams within the
// competitor numbers a draw places, pools within the group numbers of the
// first stage (1 to 99).
inline constexpr int kMaxCompRounds = fixtures::kMaxDrawRounds;
inline constexpr int kMaxCompTeams = fixtures::kMaxCompetitorNumber;
inline constexpr int kMaxCompPools = 99;

enum class CompSize { Teams, Rounds, Pools };

// The refusal of a number above its limit, saying the limit and what was
// entered; empty when the number is within it. (Numbers below one are the
// pages' own "Please enter ..." refusals.)
QString CompSizeRefusal(CompSize size, int value);

// --- single values -----------------------------------------------------------------
// The competitions other than CompID.
int OtherCompetitionCount(db::Connection &conn, int compId);
// The site flags home grounds (IDCtrl.Home_Ground_Flag 'T', any case).
bool HomeGroundFlagSet(db::Connection &conn);
// The competition's active statistics.
int ActiveStatCount(db::Connection &conn, int compId);
// The competition's style (0 when it does not exist).
int CompStyleOf(db::Connection &conn, int compId);

// Removes the vote statistics of a sport whose votes are kept secure from the
// competition's active statistics (nothing for other sports).
void RemoveVoteStats(db::Transaction &tr, int compId, int sport);

} // namespace pennant::competitions
