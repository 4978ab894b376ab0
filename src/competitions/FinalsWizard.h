#pragma once
// The finals wizard's rules without a window: which buttons each page and
// choice allows, the checks of the finalists chosen, the candidate list, and
// the writing of the finalists into group 1001 with the finals draw.
//
// The finalists are gathered in TEMPCOMPETITORS, a global temporary table
// whose rows belong to the connection that wrote them (kept across its
// transactions, gone when it detaches): workstations sharing a database never
// see each other's rows and no DDL runs while others work.

#include "competitions/FixtureGeneration.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pennant::competitions {

inline const QString TempCompetitorsTable = QStringLiteral("TEMPCOMPETITORS");
inline constexpr int FinalsGroupNo = 1001;

// Page numbers.
enum TFinalsPage { fpInformation = 0, fpTemplate = 1, fpCompetitors = 2, fpConfirm = 3 };

struct TFinalsButtons
{
    bool back = true;
    bool next = true;
    bool finish = false;
};

// The competition as the wizard opens it.
struct TFinalsComp
{
    QString name;
    int compStyle = 0;
    int competitorType = 0;
    int numRounds = 0;
    int finalsSystem = 0;
    int finalsType = 2;   // FinalsCompType, 2 when not set
};
// None when the competition does not exist.
std::optional<TFinalsComp> ReadFinalsComp(db::Connection &conn, int compId);

// A draw template the finals may use.
struct TFinalsTemplate
{
    int fixtureId = 0;
    QString name;   // in Language
    int competitorNumber = 0;
    QString method;
};
// The templates of FinalsType (2 knockout, 3 round robin, else both) by
// number of competitors; Language "EN", "FR" or "ES".
QList<TFinalsTemplate> FinalsTemplates(db::Connection &conn, int finalsType, const QString &language);

// Stores the competition's finals system (invalid: none) and finals type.
void SetFinalsSystem(db::Transaction &tr, int compId, const QVariant &finalsSystem, int finalsType);

// The buttons of Page for the finals state and the chosen action (index 0..7).
TFinalsButtons FinalsPageButtons(int page, int finalsState, int action);
// Whether the competitor page is shown (states 2 and 5); otherwise it is skipped.
bool FinalsCompetitorPageShown(int finalsState);
// The page after (Forward) or before Page, skipping the competitor page.
int FinalsNextPage(int page, bool forward, int finalsState);

// The check of N finalists against R required: 0 fine, 1 the warning (too
// few: N < R div 2 + 1), 2 the error (too many).
int FinalistsCheck(int selected, int required);
QString FinalistsWarning(int selected, int required);
QString FinalistsError(int selected, int required);

// The completion options of the confirm page for the finals template's style.
QStringList FinalsCompletionOptions(int templateStyle);

// The candidates for the finals: normal competitions (style 1) by ladder
// position at round Num_Rounds; pool competitions at the highest round of
// each pool, from the first phase (Stage 'I') or the intermediate level ('P'),
// leaving out competitors already in the next stage. Empty when the stage
// has no list. Params gets the values.
QString FinalsCandidatesSql(int compStyle, QChar stage, int numRounds, int compId, QVariantList &params);

// One candidate row: its ladder figures at the round the list is read for
// (empty values for a competitor without such a ladder row).
struct TFinalsCandidate
{
    int competitorId = 0;
    QString teamName;
    int groupNo = 0;
    int posn = 0;
    QVariant roundNo{};
    QVariant groupPosition{};// a pool's position in its group (pools only)
    QVariant won{}, lost{}, drawn{}, percentage{}, points{};
};
QList<TFinalsCandidate> ReadFinalsCandidates(db::Connection &conn, int compId);

// Replaces the connection's temporary finalists with CompetitorIds, numbered
// 1, 2, ... in order (group 1001).
void StoreSelectedCandidates(db::Transaction &tr, int compId, const QList<int> &competitorIds);
void StoreSelectedCandidates(db::Connection &conn, int compId, const QList<int> &competitorIds);
// The connection's temporary finalists: "number/team id" texts by number.
QList<QPair<int, int>> TemporaryFinalists(db::Connection &conn, int compId);
// The connection's temporary finalists that are teams, with the team's name, by number.
struct TFinalistTeam
{
    int competitorNo = 0;
    int competitorId = 0;
    QString teamName;
};
QList<TFinalistTeam> TemporaryFinalistTeams(db::Connection &conn, int compId);
// Clears the connection's temporary finalists (of every competition).
void ClearTemporaryFinalists(db::Transaction &tr);
// Reloads the temporary finalists from the competition's group 1001.
void ReloadTemporaryFinalists(db::Transaction &tr, int compId);
void ReloadTemporaryFinalists(db::Connection &conn, int compId);

// Writes the temporary finalists into COMPETITORS group 1001 (replacing what
// it held); ResetNumbers sets their numbers to 0 (the knockout editor places them).
void WriteFinalists(db::Transaction &tr, int compId, bool resetNumbers);
void WriteFinalists(db::Connection &conn, int compId, bool resetNumbers);
void DeleteFinalists(db::Transaction &tr, int compId);
void DeleteFinalists(db::Connection &conn, int compId);

// Draws the finals (group 1001, draw mode 2) through CreateFixture; a draw
// that fails or is cancelled takes the finalists out again. Returns the
// generator's result (1 drawn).
int DrawFinals(db::Connection &conn, int compId, int competitorType, const TCreateFixture &createFixture);

} // namespace pennant::competitions
