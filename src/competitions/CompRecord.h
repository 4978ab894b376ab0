#pragma once
// The competition record (COMP) as the competition form saves it: the
// abbreviation made unique, the checks of a save in their order, and what
// every post of the record does first (pool sizes, finals eligibility).

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QString>
#include <optional>

namespace pennant::competitions {

// The first three characters of Name; while a competition holds that
// abbreviation (compared in upper case), the three characters followed by
// 1, 2, 3 and so on.
QString MakeUniqueAbbreviation(db::Transaction &tr, const QString &name);

// What the form knew when it opened the record.
struct TCompSaveContext
{
    int roundsAtLoad = 0;
    int teamsAtLoad = 0;
    bool roundDatesOpen = false;
    QDate firstRoundDate;   // the first round date (invalid: none)
};

// Why a save stops. ErrorBox: shown as an error box (else a refusal);
// Translate: the message passed through the terminology.
struct TSaveRefusal
{
    QString message;
    bool errorBox = false;
};

// The checks and fills of a save on the record being edited (Comp in Edit
// state), in order: start date (the first round date when there is one), name,
// ladder name, abbreviation; for normal competitions the drawn fixture's
// rounds and teams (put back to their values at load), ladder type, number of
// teams and age level. A refusal leaves the record in edit, unposted.
std::optional<TSaveRefusal> PrepareCompForSave(db::DataSet &comp, const TCompSaveContext &context);

// What every post of the record does first, in the record's own transaction:
// a pool competition's NUM_TEAMS raised to NUMGROUPS*TEAMSPERGROUP when
// smaller; a changed FINALS_QUALS re-flags the competition's registrations
// (REGPLAY.Finals). FinalsQualsAtLoad: the value the registrations follow.
void CompBeforePost(db::DataSet &comp, int finalsQualsAtLoad);

} // namespace pennant::competitions
