#pragma once
// The statements of the competition form (TCompsForm): the selects of its data
// sets and lookups, the single values it reads, and the knockout grid's
// position and seed changes. Values go in as parameters; only the language
// code ("EN", "FR" or "ES") is part of a statement's text.
//
// The reads run in a read-only transaction of their own; the writes take the
// caller's transaction, so that one action of the form is one transaction.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace pennant::competitions {

// --- data sets ---------------------------------------------------------------------
QString CompRecordStatement();      // :CompID
QString CompLevelStatement();       // :CompID, :LevelNo
QString CompPoolsStatement();       // :CompID
QString CompPoolStatement();        // :CompID, :GroupNo

// The lookups of the form's fields (Language "EN", "FR" or "ES").
struct TCompFormLookups
{
    QString compTypes, compLevels, venueLevels, sponsors, grades, votingSystems, leagues, sports, profiles,
        resultTemplates, ageGroups, gameFixtures, finalsSystems, fixtures;
    QString seasons;       // :OwnSeason, the competition's own season even when locked
    QString seedSystems;   // :N, the number of competitors
    QString ladderTypes;   // :SportID
    QString statProfiles;  // :SportID
    QString standards;     // :Rep
};
TCompFormLookups CompFormLookupStatements(const QString &language);

// A select and the values of its parameters (by name).
struct TCompFormStatement
{
    QString sql;
    QVariantMap params;
};

// The online groups in use and the competition's own (:CurrentGroup); a group
// not yet given shows as ' '.
QString OnlineGroupChoicesStatement();

// The competitors of a stage (Members: singles of members, else teams; Pools:
// in pool order, with the pool's name).
TCompFormStatement CompetitorListStatement(int compId, bool members, QChar stage, int level, bool pools);

// The members not yet in the competition; Sex "Men" or "Women" limits them.
TCompFormStatement AvailableMembersStatement(int compId, const QString &sex);

struct TAvailableTeamsFilter
{
    bool inactiveToo = false;   // the competition is not current: inactive teams are offered too
    bool playerTeams = false;   // the competition's competitors are players (CompetitorType 2)
    bool doubles = false;       // ... in pairs
    QString sex;                // "Men", "Women", "Mixed" or empty (any)
};
// The teams not yet in the competition.
TCompFormStatement AvailableTeamsStatement(int compId, const TAvailableTeamsFilter &filter, const QString &language);

// The candidates for promotion into a stage: the source stage's ladder at its
// last round, less those already in the target stage.
TCompFormStatement PromotionCandidatesStatement(int compId, int compStyle, bool finals, int intermediateLevels,
                                                int viewLevel);

// The competitions a team plays in (its own rows, with the competition's Name
// and Start_Date), current and not yet archived.
struct TTeamCompetition
{
    QString name;
    QDate startDate;
};
QList<TTeamCompetition> TeamCompetitions(db::Connection &conn, int teamId);

// The current competitors of a knockout group in draw order.
struct TKnockoutEntry
{
    int competitorId = 0, position = 0, seed = 0;
    QString name;   // with the club's abbreviation in brackets, when it has one
};
QList<TKnockoutEntry> KnockoutEntries(db::Connection &conn, int compId, int group, bool members);
// Draw position -> seed of a seeding system.
QMap<int, int> SeedPositions(db::Connection &conn, int seedId);

// --- single values -----------------------------------------------------------------
// The site runs 3x3 tournaments (Idctrl.Enable3x3).
bool ThreeByThreeEnabled(db::Connection &conn);
// A competition the team plays in now (invalid when none).
QVariant CompetitionOfTeam(db::Connection &conn, int teamId);
// The competitor's seed (0: unseeded) and draw position in a group.
int CompetitorSeed(db::Connection &conn, int compId, int group, int competitorId);
int CompetitorPosition(db::Connection &conn, int compId, int group, int competitorId);
int CompGroupCount(db::Connection &conn, int compId);
// Matches of the pool stage (groups 101..999).
int PoolStageMatchCount(db::Connection &conn, int compId);

struct TGroupRounds
{
    int lastRoundPlayed = 0;
    int numRounds = 0;
};
TGroupRounds ReadGroupRounds(db::Connection &conn, int compId, int group);

// What a fixture (draw template or finals system) gives the competition;
// invalid values where the fixture or its value is missing.
struct TFixtureFacts
{
    QVariant competitorNumber, compStyle, roundInc;
};
TFixtureFacts ReadFixtureFacts(db::Connection &conn, const QVariant &fixtureId);

// The code (CodeID) of a code row (UniqueID); invalid when none.
QVariant CodeOfUniqueId(db::Connection &conn, const QVariant &uniqueId);
QDate FirstRoundDate(db::Connection &conn, int compId);
int LevelTeamsToProgress(db::Connection &conn, int compId, int level);

// --- knockout positions ------------------------------------------------------------
// A current competitor holds the position.
bool PositionTaken(db::Connection &conn, int compId, int group, int position);
// The current competitor at the position (invalid when free).
QVariant PositionHolder(db::Connection &conn, int compId, int group, int position);
// The first free position 1..DrawSize, 0 when none.
int FirstVacantPosition(db::Connection &conn, int compId, int group, int drawSize);
// The draw position the seeding system gives a seed (0: none).
int SeedDrawPosition(db::Connection &conn, int seedId, int seed);

void PlaceCompetitor(db::Transaction &tr, int compId, int group, int competitorId, int position);
// Frees the position held by a current competitor.
void ClearPosition(db::Transaction &tr, int compId, int group, int position);
void ClearCompetitorPosition(db::Transaction &tr, int compId, int group, const QVariant &competitorId);
// Seed: a number, or an invalid QVariant to remove the seed.
void SetCompetitorSeed(db::Transaction &tr, int compId, int group, int competitorId, const QVariant &seed);

} // namespace pennant::competitions
